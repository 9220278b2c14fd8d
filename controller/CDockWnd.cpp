/*
 * Points the base host at a dialog it does not own, or at nothing.
 */
#include "controller/CDockWnd.h"

CDockWnd::CDockWnd(QObject *parent) : DockHost(parent) {}

CDockWnd::~CDockWnd() = default;

bool CDockWnd::AttachDialog(QWidget *dialog)
{
    setHostedWindow(dialog);
    return true;
}

bool CDockWnd::DetachDialog()
{
    setHostedWindow(nullptr);
    return true;
}
