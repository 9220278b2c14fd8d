#pragma once
// The HTML view of the program's information windows and of the tutorial
// player: local pages and texts shown in a QTextBrowser. Links to the web
// and mail addresses open in the desktop's browser; local pages are shown in
// place. Flash content cannot be shown on Linux and says so.
#include <QRect>
#include <QTextBrowser>
#include <QUrl>

namespace platform {

class CExplorer1 : public QTextBrowser
{
    Q_OBJECT
public:
    // Pages larger than this are not loaded.
    static constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

    explicit CExplorer1(QWidget *parent = nullptr);
    ~CExplorer1() override;

    // Places the view at `rect` in `parent` under the window name and id.
    bool Create(const QString &windowName, const QRect &rect, QWidget *parent, int id);
    int ControlId() const { return m_id; }

    // Shows a local page (a path or a file: URL) in place; hands a web or
    // mail address to the desktop. A page that is missing, not a regular
    // file, too large or a Flash movie shows why instead. False when the page
    // was not shown here.
    bool Navigate(const QString &target);
    // Shows an HTML text; relative links resolve against `base`.
    void ShowHtml(const QString &html, const QUrl &base = QUrl());

private:
    void showProblem(const QString &text);
    void followLink(const QUrl &url);

    int m_id = 0;
};

} // namespace platform
