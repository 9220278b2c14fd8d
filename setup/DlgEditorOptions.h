#pragma once
// The editor options dialog, opened by the request dispatcher: it offers to
// start an example chapter, which it asks the main window for.
#include "setup/RequestSender.h"

#include <QDialog>

class DlgEditorOptions : public QDialog
{
    Q_OBJECT
public:
    explicit DlgEditorOptions(RequestSender sendRequest, QWidget *parent = nullptr);

    void OnStartExampleChapter();

private:
    RequestSender m_sendRequest;
};
