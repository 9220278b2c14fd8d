#pragma once
// The study program's start: the command line, the program controller with
// its settings, the main window and its run, and the save at the end. The
// end of the desktop session and the signals SIGTERM, SIGINT and SIGHUP take
// the main window's close path, so an ended session saves like a close.
#include <QStringList>

class CStudyApp
{
public:
    // `arguments` as the program received them, the program first.
    explicit CStudyApp(const QStringList &arguments);
    ~CStudyApp();

    // Runs the whole program inside the QApplication that exists; gives the
    // process's exit code: 0 after a normal close, non-zero when start-up
    // could not go on.
    int InitInstance();

private:
    QStringList m_arguments;
};
