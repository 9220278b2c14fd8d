#pragma once
// The tutorial player's one window: an HTML view filling it, showing the
// page it was started on. A web address goes to the desktop's browser and
// the window keeps a short page with its link; a Flash movie, which Linux
// cannot play, gets a page of our own that says so.
#include "player/FlickviewOptions.h"

#include <QDialog>

namespace platform {
class CExplorer1;
}

class DlgFlickview : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 102;
    static constexpr int kBrowserId = 1000;

    explicit DlgFlickview(const FlickviewOptions &options, QWidget *parent = nullptr);
    ~DlgFlickview() override;

    // Places the window on the work area of its screen and shows the page.
    void OnInitDialog();

    platform::CExplorer1 *Browser() const { return m_browser; }
    // The context menu of the view, with the About item last.
    QMenu *ContextMenu();
    void onAbout();

    static QString aboutText();
    static QString flashPage(const QString &path);
    static QString webPage(const QString &address);

private:
    void Navigate(const QString &page);

    FlickviewOptions m_options;
    platform::CExplorer1 *m_browser = nullptr;
};
