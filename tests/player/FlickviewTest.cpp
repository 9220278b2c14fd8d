/*
 * Follows the player's input from command line to window: switch texts are parsed into options,
 * options and a work-area size give a placement, and a dialog built from the options shows its
 * page once OnInitDialog has run. The first tests need no window, because parsing and placement
 * are plain functions. The dialog tests that watch for openings or boxes set up the recorders
 * before the dialog, then compare the dialog's state with what was recorded.
 */
#include "player/CFlickviewApp.h"
#include "player/DlgFlickview.h"
#include "player/FlickviewOptions.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/AppPaths.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

FlickviewOptions read(const QStringList &arguments) { return FlickviewOptions::fromArguments(arguments); }

// Folder and name are joined as they stand, so the folder must end with a separator. The local
// QFile closes on return, so the bytes are on disk before a caller loads the page.
QString writePage(const QString &folder, const QString &name, const QByteArray &html)
{
    const QString path = folder + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html);
    return path;
}

} // namespace

TEST(FlickviewOptions, SwitchesFillTheFieldsInTheirOrder)
{
    const FlickviewOptions plain = read({u"-URL:/a b/page.htm"_qs});
    EXPECT_EQ(plain.url, u"/a b/page.htm"_qs);
    EXPECT_EQ(plain.title, u"Quillarbor Flickview"_qs);
    EXPECT_TRUE(plain.defaultPlacement);
    EXPECT_TRUE(plain.titleBar);

    // Width and Height add to the edges known by then, whatever order the
    // command line gives them in.
    const FlickviewOptions placed = read({u"-Width:800"_qs, u"/url:x.htm"_qs, u"-Left:100"_qs, u"-Title:Demo"_qs});
    EXPECT_EQ(placed.title, u"Demo"_qs);
    // Left 100 plus Width 800 puts the right edge at 900, though Width came first. No vertical
    // switch was given, so top and bottom keep 0 and 768.
    EXPECT_EQ(std::tie(placed.left, placed.top, placed.right, placed.bottom), std::tuple(100, 0, 900, 768));
    EXPECT_FALSE(placed.defaultPlacement);

    // A value that is no number reads as 0. Top is already the largest 32-bit int, so adding
    // Height 10 would overflow a plain sum.
    const FlickviewOptions junk = read({u"-URL:x"_qs, u"-Left:abc"_qs, u"-Top:2147483647"_qs, u"-Height:10"_qs});
    EXPECT_EQ(junk.left, 0);
    EXPECT_EQ(junk.bottom, 2147483647); // held in range, not wrapped
}

TEST(FlickviewOptions, TitleBarHidesOnlyForFalseOrZero)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"false", false}, {"FALSE", false}, {"0", false}, {"no", true}, {"1", true}, {"", true}};
    for (const auto &[value, shown] : cases)
        EXPECT_EQ(read({u"-URL:x"_qs, u"-TitleBar:"_qs + QLatin1String(value)}).titleBar, shown) << value;
}

TEST(FlickviewOptions, PlacementIsAPureFunctionOfTheWorkArea)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        QSize work;
        bool maximised;
        QRect rect;
    };
    // A work area of exactly 1024 by 768 already counts as small, while 1600 by 1000 leaves room
    // for the default rectangle. In the backwards case Left 500 and Width -200 give a right edge
    // of 300; the edges are swapped, so the result starts at 300 and is 200 wide.
    const QList<Case> cases = {
        {"left and width given", {u"-URL:x"_qs, u"-Left:100"_qs, u"-Width:800"_qs}, {1024, 768}, false,
         QRect(100, 0, 800, 768)},
        {"small work area, no placement", {u"-URL:x"_qs}, {1024, 768}, true, QRect()},
        {"large work area, no placement", {u"-URL:x"_qs}, {1600, 1000}, false, QRect(0, 0, 1024, 768)},
        {"empty rectangle given", {u"-URL:x"_qs, u"-Width:0"_qs}, {800, 600}, true, QRect()},
        {"rectangle given backwards", {u"-URL:x"_qs, u"-Left:500"_qs, u"-Width:-200"_qs}, {1024, 768}, false,
         QRect(300, 0, 200, 768)},
    };
    for (const Case &c : cases) {
        const FlickviewPlacement placement = placementFor(read(c.arguments), c.work);
        EXPECT_EQ(placement.maximised, c.maximised) << c.name;
        // The rectangle matters only for a window that is not maximised, so the empty ones in the
        // table are not compared.
        if (!c.maximised) {
            EXPECT_EQ(placement.rect, c.rect) << c.name;
        }
    }
}

// Started on its own, or with switches but no page, the player shows the
// tutorial's start page (the shipped one), under the title and placement
// the switches give; no box, no address that leads nowhere.
TEST(FlickviewApp, WithoutAPageShowsTheTutorialsStartPage)
{
    platform::ScopedRecordingUi ui;
    platform::ScopedRecordingShell shell;
    const QString start = platform::AppPaths::resourceFolder() + u"Quillarbor_Tutorial.htm"_qs;
    ASSERT_TRUE(QFileInfo(start).isFile());
    EXPECT_EQ(FlickviewOptions::defaultPage(), start);
    // One round has no switches at all, the other has switches but no URL; both must fall back to
    // the same page.
    for (const QStringList &arguments : {QStringList{}, QStringList{u"-Title:Demo"_qs, u"-Left:100"_qs}}) {
        const FlickviewOptions options = read(arguments);
        EXPECT_EQ(options.url, start);
        DlgFlickview dlg(options);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.Browser()->source(), QUrl::fromLocalFile(start));
        EXPECT_FALSE(dlg.Browser()->toPlainText().trimmed().isEmpty());
        EXPECT_EQ(dlg.windowTitle(), arguments.isEmpty() ? u"Quillarbor Flickview"_qs : u"Demo"_qs);
    }
    EXPECT_TRUE(ui->entries().isEmpty());
    EXPECT_TRUE(shell->opened().isEmpty());
}

TEST(DlgFlickview, ShowsALocalPageUnderItsTitle)
{
    platform::ScopedRecordingShell shell;
    // The blanks in the folder name check that a path inside the URL switch stays in one piece.
    const QString folder = testenv::freshFolder(u"flick view pages"_qs);
    const QString page = writePage(folder, u"page.htm"_qs, "<html><body><p>Lesson one</p></body></html>");
    DlgFlickview dlg(read({u"-URL:"_qs + page, u"-Title:Demo"_qs, u"-TitleBar:0"_qs}));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), u"Demo"_qs);
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dlg.Browser()->toPlainText().contains(u"Lesson one"_qs));
    EXPECT_TRUE(shell->opened().isEmpty());
    EXPECT_FALSE(testenv::saveScreenshot(dlg, u"flickview-page"_qs).isEmpty());
}

TEST(DlgFlickview, WebAddressesGoToTheBrowserAndFlashGetsItsOwnPage)
{
    platform::ScopedRecordingShell shell;
    // A web address goes to the shell exactly once, and the dialog's own view shows a notice that
    // carries the address.
    DlgFlickview web(read({u"-URL:https://example.org/a?b=1"_qs}));
    web.OnInitDialog();
    ASSERT_EQ(shell->opened().size(), 1);
    EXPECT_EQ(shell->opened()[0], QUrl(u"https://example.org/a?b=1"_qs));
    EXPECT_TRUE(web.Browser()->toPlainText().contains(u"The page opens in your web browser"_qs));
    EXPECT_TRUE(web.Browser()->toHtml().contains(u"https://example.org/a?b=1"_qs));

    const QString folder = testenv::freshFolder(u"flash"_qs);
    // The upper-case ending and three bytes of content are enough for the dialog to take the file
    // for a Flash movie.
    const QString movie = writePage(folder, u"Quillarbor.SWF"_qs, "FWS");
    DlgFlickview flash(read({u"-URL:"_qs + movie}));
    flash.OnInitDialog();
    EXPECT_TRUE(flash.Browser()->toPlainText().contains(u"Flash movies cannot be played on Linux"_qs));
    // The one opening is still that of the web page above; the movie added none.
    EXPECT_EQ(shell->opened().size(), 1);
}

TEST(DlgFlickview, ContextMenuEndsWithAbout)
{
    platform::ScopedRecordingUi ui;
    DlgFlickview dlg(read({u"-URL:x"_qs}));
    // The caller owns the menu. Declared after the dialog, it is destroyed first.
    std::unique_ptr<QMenu> menu(dlg.ContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction *about = menu->actions().last();
    EXPECT_EQ(about->text(), u"&About Flickview..."_qs);
    about->trigger();
    EXPECT_EQ(ui->lastBoxTitle(), u"About Flickview"_qs);
    EXPECT_EQ(ui->lastBoxText(), DlgFlickview::aboutText());
}
