#pragma once
// The Memory Toolbox: buttons that open pages about memory techniques, real
// learning tasks and exercises in the tutorial player, a link to the maker's
// memory page and a way back to the study tips.
#include "setup/RequestSender.h"

#include <QDialog>

class DlgMemoryToolbox : public QDialog
{
    Q_OBJECT
public:
    struct PageButton
    {
        int id;
        const char *caption; // as the dialog has it; "\r\n" breaks the line
        const char *page;
        bool prepare; // one of the pages that came packed
    };
    static const QList<PageButton> &pageButtons();

    // `sendRequest` queues a request for the main window.
    explicit DlgMemoryToolbox(RequestSender sendRequest, QWidget *parent = nullptr);

    // The folder the pages are in (the bundled pages unless set).
    void setPageFolder(const QString &folder) { m_pageFolder = folder; }
    QString pageFolder() const { return m_pageFolder; }
    QString playerPath() const { return m_playerPath; }

    // Opens the page of button `id` in the tutorial player.
    void OpenPage(int id);
    void OnWebsite();
    void OnStudyTips();
    // True when the pages may be opened.
    bool PrepareToolboxFiles();

private:
    RequestSender m_sendRequest;
    QString m_playerPath;
    QString m_pageFolder;
};
