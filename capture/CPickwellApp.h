#pragma once
// The capture tool's application: its start-up names the chapter the
// gathered cards are for (the command line's, or one the learner chooses)
// and runs the capture window until it closes.
#include <QStringList>

class CPickwellApp
{
public:
    // `arguments` without the program itself, as the study program passes
    // them. Runs the window; the exit code, 0 when the learner named no
    // chapter. Needs a QApplication.
    int InitInstance(const QStringList &arguments);
};
