/*
 * Shows one page in a browser view that fills the dialog. The constructor builds the frame and the
 * view from the options; OnInitDialog then places and shows the window and loads the page, so it
 * must run once before the event loop is entered. Navigate sorts the page into web address, Flash
 * movie or anything else, and the first two get a small HTML page built here.
 */
#include "player/DlgFlickview.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/Guard.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace {

bool isFlashMovie(const QString &page)
{
    const QUrl url(page);
    const QString path = url.isLocalFile() ? url.toLocalFile() : platform::Shell::localPath(page);
    return QFileInfo(path).suffix().compare(QLatin1String("swf"), Qt::CaseInsensitive) == 0;
}

} // namespace

DlgFlickview::DlgFlickview(const FlickviewOptions &options, QWidget *parent)
    : QDialog(parent), m_options(options), m_browser(new platform::CExplorer1(this))
{
    setObjectName(QStringLiteral("DlgFlickview"));
    setWindowTitle(QStringLiteral("Flickview"));
    // The flags are settled before the window is first shown, because Qt hides a visible window
    // when they change.
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (!m_options.titleBar)
        setWindowFlag(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser->Create(QStringLiteral("Browser"), rect(), this, kBrowserId);
    layout->addWidget(m_browser);
    m_browser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_browser, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        platform::guarded(kDialogId, [&] {
            QMenu *menu = ContextMenu();
            // A scroll area reports the menu position in its viewport's coordinates, so the
            // viewport does the mapping. The call returns once the menu is closed, after any
            // chosen action has run, so the menu can be deleted next.
            menu->exec(m_browser->viewport()->mapToGlobal(at));
            delete menu;
        });
    });
}

DlgFlickview::~DlgFlickview() = default;

void DlgFlickview::OnInitDialog()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const FlickviewPlacement placement = placementFor(m_options, work.size());
    if (!m_options.title.isEmpty())
        setWindowTitle(m_options.title);
    // A maximised placement carries an empty rectangle, which must not be used as a size.
    if (placement.maximised) {
        showMaximized();
    } else {
        resize(placement.rect.size());
        move(placement.rect.topLeft());
        show();
    }
    Navigate(m_options.url);
}

QMenu *DlgFlickview::ContextMenu()
{
    // The menu is new on each call and the caller deletes it.
    QMenu *menu = m_browser->createStandardContextMenu();
    menu->addSeparator();
    QAction *about = menu->addAction(QStringLiteral("&About Flickview..."));
    connect(about, &QAction::triggered, this, [this] { platform::guarded(kDialogId, [&] { onAbout(); }); });
    return menu;
}

void DlgFlickview::onAbout()
{
    platform::ui().messageBox(aboutText(), QStringLiteral("About Flickview"));
}

QString DlgFlickview::aboutText()
{
    return QStringLiteral("Flickview Version 1.0\n\nShows the tutorial and help pages of Quillarbor.");
}

QString DlgFlickview::flashPage(const QString &path)
{
    // Escaped because a file name may hold characters such as < or &, which would be read as
    // markup.
    return QStringLiteral("<h2>This tutorial cannot be played here</h2>"
                          "<p>\"%1\" is a Flash movie, and Flash movies cannot be played on Linux.</p>"
                          "<p>The Quillarbor tutorial pages show the same lessons.</p>")
        .arg(path.toHtmlEscaped());
}

QString DlgFlickview::webPage(const QString &address)
{
    const QString url = platform::Shell::urlFor(address).toString(QUrl::FullyEncoded);
    // Both values go into one arg call, which fills the markers in a single pass. With chained
    // calls, an encoded "%2F" in the first value would be taken for the marker %2.
    return QStringLiteral("<h2>The page opens in your web browser</h2>"
                          "<p>If it did not open, follow this link:</p><p><a href=\"%1\">%2</a></p>")
        .arg(url.toHtmlEscaped(), address.toHtmlEscaped());
}

void DlgFlickview::Navigate(const QString &page)
{
    // Tested before the suffix, so a web address ending in .swf goes to the browser too. The link
    // page is set last and is what the window keeps showing.
    if (platform::Shell::isAddress(page)) {
        m_browser->Navigate(page);
        m_browser->ShowHtml(webPage(page));
    } else if (isFlashMovie(page)) {
        m_browser->ShowHtml(flashPage(page));
    } else {
        m_browser->Navigate(page);
    }
}
