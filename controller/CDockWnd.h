#pragma once
// The host of one of the program's docked dialogs (the Knowledge Tree, the
// Revision and Testing window, the template windows) in a tool window of the
// docking frame. It only points at the dialog: the main window owns it.
#include "platform/docking/DockHost.h"

class CDockWnd : public platform::DockHost
{
    Q_OBJECT
public:
    explicit CDockWnd(QObject *parent = nullptr);
    ~CDockWnd() override;

    // Remembers `dialog` and shows it in the panes that host this object.
    // Always true.
    bool AttachDialog(QWidget *dialog);
    // Forgets the dialog; the panes show nothing and give the dialog back.
    // Always true.
    bool DetachDialog();
    QWidget *Dialog() const { return hWnd(); }
};
