#pragma once
// The closing row of the program's dialogs: a stretch, then the dialog's
// forward button (the default one) and Cancel, under the control ids the
// program and its tests find them by (Cancel is always 2).
#include <QHBoxLayout>
#include <QPushButton>

namespace platform {

struct DialogButtons
{
    QHBoxLayout *row;
    QPushButton *forward;
    QPushButton *cancel;
};

// Makes both buttons as children of `owner`, the forward one first so that
// the tab order runs from it to Cancel, and the row that holds them, which
// the caller puts into its layout. Nothing is connected.
DialogButtons dialogButtons(QWidget &owner, const QString &forwardText, const QString &forwardId);

} // namespace platform
