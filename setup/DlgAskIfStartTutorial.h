#pragma once
// Shown at start-up after an install or upgrade in place of the tip of the
// day: explains the tutorials and offers the Flash tutorial, the hands-on
// tutorial chapter, or skipping both. The choice goes to the main window as
// a request.
#include "setup/RequestSender.h"

#include <QDialog>

class QTextBrowser;

class DlgAskIfStartTutorial : public QDialog
{
    Q_OBJECT
public:
    explicit DlgAskIfStartTutorial(RequestSender sendRequest, QWidget *parent = nullptr);

    // The explanation page, one line of HTML.
    static QString pageText();
    // Where the page is written: "mess.htm" in the program folder.
    static QString pagePath();
    // Writes the page (UTF-16 code units, no byte-order mark, replacing the
    // file); false when it cannot be written.
    static bool WritePage(const QString &path);

    void OnFlashTutorial();
    void OnHandsOnTutorial();

private:
    RequestSender m_sendRequest;
    QTextBrowser *m_browser = nullptr;
};
