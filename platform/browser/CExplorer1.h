#pragma once
// The HTML view of the program's information windows and of the tutorial
// player: local pages and texts shown in a QTextBrowser. Links to the web
// and mail addresses open in the desktop's browser; local pages are shown in
// place. Flash content cannot be shown on Linux and says so. Everything the
// view reads from the disk goes through its PageResourceLoader, so a page
// and all it refers to are bounded, and nothing it names can block it.
#include "platform/browser/PageResourceLoader.h"

#include <QRect>
#include <QTextBrowser>
#include <QUrl>

namespace platform {

class CExplorer1 : public QTextBrowser
{
    Q_OBJECT
public:
    explicit CExplorer1(QWidget *parent = nullptr);
    ~CExplorer1() override;

    // Places the view at `rect` in `parent` under the window name and id.
    bool Create(const QString &windowName, const QRect &rect, QWidget *parent, int id);
    int ControlId() const { return m_id; }

    // Shows a local page (a path or a file: URL) in place; hands a web or
    // mail address to the desktop. A page that is missing, not a regular
    // file, too large, nested too deeply or a Flash movie shows why instead;
    // one of more table cells than the view lays out in good time is shown
    // cut, with a line saying so. False when the page was not shown here.
    bool Navigate(const QString &target);
    // Shows an HTML text; relative links and pictures resolve against
    // `base`. A text nested too deeply shows why instead; one of too many
    // table cells is shown cut.
    void ShowHtml(const QString &html, const QUrl &base = QUrl());

    // What the current page took in.
    const PageResourceLoader &pageResources() const { return m_resources; }

    // The one way the view and its document read a page, picture or style
    // sheet: through the bounded loader, never Qt's own unbounded read.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void showProblem(const QString &text);
    void followLink(const QUrl &url);

    int m_id = 0;
    PageResourceLoader m_resources;
    PageResourceLoader::Refusal m_pageRefusal = PageResourceLoader::Refusal::None;
};

} // namespace platform
