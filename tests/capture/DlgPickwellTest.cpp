/*
 * Drives a real capture window by synthetic keys and clicks and checks what comes of them: the
 * editor's text, the tree of boxes behind it, the recorded message boxes and the hand-over file.
 * Typing goes through the editor into the selected box of the tree; Add Card (button 1011) writes
 * the tree to the file, which is parsed back here. A recording UI takes the place of message boxes
 * and file dialogs, so an answer has to be queued before the click that asks for it. The roll-up
 * test builds its own window, after putting a manual clock in place.
 */
#include "capture/DlgPickwell.h"

#include "platform/widgets/CHoverButton.h"
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Clock.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ManualClock.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTextCursor>
#include <QMenu>
#include <QMimeData>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The members are built in this order: the recorder is in place before the window exists, and the
// window gets the two paths made above it. They go in reverse, so the recorder outlives the
// window.
struct DlgPickwellTest : ::testing::Test
{
    platform::ScopedRecordingUi ui;
    QString folder = testenv::freshFolder(QStringLiteral("pickwell"));
    QString handOver = folder + QStringLiteral("NewCard_FromPickwell.pkw");
    // Only a path: the fixture creates no file there. The capital ending shows whether the path is
    // handed over letter for letter.
    QString chapter = folder + QStringLiteral("Maths.CHP");
    DlgPickwell window{chapter, handOver};

    DlgPickwellTest()
    {
        window.show();
        QApplication::processEvents();
    }
    // The text lands in whichever box is selected at the time, so a test calls SelectIdea first to
    // type into another one.
    void type(const QString &text)
    {
        window.Editor().setFocus();
        QTest::keyClicks(&window.Editor(), text);
        QApplication::processEvents();
    }
    void click(int id) { QTest::mouseClick(window.Button(id), Qt::LeftButton); }
    // GetFillColor takes no handle, so the box is made the canvas's current one first, and it
    // stays current afterwards.
    unsigned fill(int box)
    {
        window.Canvas().SetCurrentHandle(box);
        return window.Canvas().GetFillColor();
    }
    // A file that is missing or cannot be opened reads as empty too, so an empty result means that
    // no card can be read there, not that the file exists.
    QByteArray waiting() const
    {
        QFile f(handOver);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(DlgPickwellTest, TypingFillsTheRootAndAddCardHandsTheTreeOver)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillarbor 'Pickwell' --- Gathering Data for Chapter '%1'").arg(chapter));
    const int root = window.Root();
    EXPECT_EQ(window.Selected(), root);
    // Add Card with an empty root writes nothing and keeps the card.
    click(1011);
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(window.Root(), root);

    type(QStringLiteral("Photosynthesis"));
    EXPECT_EQ(fill(root), PickwellTree::kFilledFill);
    // A link of 0 means there is no such box. The root has no brother even after typing, while
    // text in its child gives that child one.
    EXPECT_EQ(window.Tree().Number(root, "Brother"), 0);
    const int child = window.Tree().Number(root, "Child");
    window.SelectIdea(child);
    type(QStringLiteral("needs light"));
    EXPECT_NE(window.Tree().Number(child, "Brother"), 0);

    click(1011);
    const CapturedCardParse parsed = capturedcard::parse(waiting());
    ASSERT_EQ(parsed.cards.size(), 1u);
    EXPECT_EQ(parsed.cards[0].chapterPath, chapter); // as given, letter case and all
    // Root and child were filled, hence two texts; the brother that appeared after the child is
    // still empty and is not handed over.
    ASSERT_EQ(parsed.cards[0].rtfs.size(), 2u);
    EXPECT_NE(window.Root(), root); // a fresh card
    EXPECT_TRUE(window.Tree().Rtf(window.Root()).isEmpty());
}

// Each button is pressed where it has nothing to act on: 1004 with the root selected, 1005 with no
// text selected in an empty editor, and 1003 from the root's child, which has no child of its own.
TEST_F(DlgPickwellTest, TheButtonsSayWhyTheyCannotAct)
{
    const struct {
        int button;
        QString box;
    } cases[] = {
        {1004, DlgPickwell::kParallelOnFirst},
        {1005, DlgPickwell::kFillInBlankHelp},
    };
    for (const auto &c : cases) {
        // Without this the texts of the case before would still be in the list, and the comparison
        // with a single box would fail.
        ui->clear();
        click(c.button);
        EXPECT_EQ(ui->boxTexts(), QStringList{c.box});
        EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Pickwell"));
    }
    // Serial from a box without a child.
    window.SelectIdea(window.Tree().Number(window.Root(), "Child"));
    ui->clear();
    click(1003);
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kNoTextboxAfter});

    // Closing asks; No keeps the window.
    ui->clear();
    // Queued before close(), which puts its question while it runs.
    ui->pushAnswer(platform::MsgResult::No);
    window.close();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kReallyExit});
    EXPECT_TRUE(window.isVisible());
}

// The hand-over path is made a link to a name that does not exist. A writer that followed the link
// would create `elsewhere`, so its absence at the end shows that nothing went through.
TEST_F(DlgPickwellTest, ACardThatCannotBeWrittenStaysOnTheCanvas)
{
    ASSERT_TRUE(QFile::link(folder + "elsewhere", handOver)); // never written through
    type(QStringLiteral("Kept"));
    const int root = window.Root();
    click(1011);
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kCardNotSaved});
    // A successful Add Card starts a new root, so the same handle means the same card is still
    // there.
    EXPECT_EQ(window.Root(), root);
    EXPECT_FALSE(QFile::exists(folder + "elsewhere"));
}

TEST(DlgPickwellRollUp, RollsUpAfterTwoSecondsAndDownOnThePointerUnlessTyping)
{
    platform::ManualClock clock{1700000000000};
    // In place before the window is built, so that the times the window takes from its start on
    // come from the manual clock.
    platform::ScopedClock scoped{clock};
    platform::ScopedRecordingUi ui;
    const QString folder = testenv::freshFolder(QStringLiteral("pickwell-roll"));
    DlgPickwell window(folder + "a.chp", folder + "NewCard_FromPickwell.pkw");
    window.show();
    QApplication::processEvents();
    const int fullHeight = window.height();

    // The ticks are called by hand, at 1900 ms and then at 2100 ms, one on each side of the two
    // seconds.
    clock.advanceMs(1900);
    window.onRollTick();
    EXPECT_FALSE(window.isRolledUp());
    clock.advanceMs(200);
    window.onRollTick();
    ASSERT_TRUE(window.isRolledUp());
    EXPECT_LT(window.height(), fullHeight);
    EXPECT_EQ(window.Button(1007)->text(), ">");

    // The pointer in the roll-up's own second does nothing; later it rolls down.
    QTest::mouseMove(&window, QPoint(20, 10));
    EXPECT_TRUE(window.isRolledUp());
    clock.advanceMs(2000);
    // Built by hand and sent straight to the window, so it does not depend on where the real
    // pointer is. The same event rolls the window down again further on.
    QMouseEvent move(QEvent::MouseMove, QPointF(21, 10), window.mapToGlobal(QPointF(21, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    ASSERT_FALSE(window.isRolledUp());
    EXPECT_EQ(window.height(), fullHeight);
    EXPECT_EQ(window.Button(1007)->text(), "^");

    // Two seconds on it goes up again, unless a key was typed meanwhile.
    window.OnEditorKey();
    // At 2500 ms the window is still down, so a key does more than start the two seconds again: it
    // holds the roll-up off.
    clock.advanceMs(2500);
    window.onRollTick();
    EXPECT_FALSE(window.isRolledUp());
    window.RollUp();
    clock.advanceMs(3000);
    QApplication::sendEvent(&window, &move);
    ASSERT_FALSE(window.isRolledUp());
    // The earlier key no longer counts once the window has been up and down again: 2100 ms without
    // typing are enough.
    clock.advanceMs(2100);
    window.onRollTick();
    EXPECT_TRUE(window.isRolledUp());
}

TEST_F(DlgPickwellTest, HelpAboutAndAlwaysOnTopSayWhatTheyAre)
{
    click(1001);
    ASSERT_EQ(ui->entries().size(), 1);
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Help Information"));
    EXPECT_EQ(ui->entries().back().icon, platform::MsgIcon::Information);
    const QString help = ui->boxTexts().constFirst();
    EXPECT_TRUE(help.startsWith(QStringLiteral("This Quillarbor 'Pickwell' Tool is designed")));
    EXPECT_TRUE(help.contains(QStringLiteral("5. Ctrl-C to copy.\r\n6. Click once on 'Paste'")));
    EXPECT_TRUE(help.endsWith(QStringLiteral("realtime in the background.\r\n")));

    // The strip's menu holds the About item, which opens the About box.
    std::unique_ptr<QMenu> menu = window.stripMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&About QuillarborFloater2..."));
    ui->clear();
    menu->actions()[0]->trigger();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kAboutText});

    // The window starts not on top; the toggle says so and changes its icon.
    CHoverButton *toggle = window.Button(1012);
    EXPECT_FALSE(window.isAlwaysOnTop());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(toggle->TooltipText(), QStringLiteral("Always On Top - Disabled"));
    ASSERT_FALSE(toggle->FirstIcon().isNull());
    // Kept as an image because QPixmap has no comparison by content, while QImage compares the
    // pixels.
    const QImage offIcon = toggle->FirstIcon().toImage();
    click(1012);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags are set anew, so the toggle must leave it shown again.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(toggle->TooltipText(), QStringLiteral("Always On Top - Enabled"));
    EXPECT_NE(toggle->FirstIcon().toImage(), offIcon);
    click(1012);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(toggle->TooltipText(), QStringLiteral("Always On Top - Disabled"));
}

TEST_F(DlgPickwellTest, TheEditorUndoesItsOwnTypingAndGreysWhatItCannotDo)
{
    // Finds an entry by its exact text, the ampersand included, and gives null when there is none;
    // hence the check of both entries before their first use.
    const auto action = [](QMenu &menu, const QString &text) -> QAction * {
        for (QAction *a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    {
        // A new menu is fetched after each change, in a scope of its own, so that the enabled
        // states looked at are those of that moment.
        auto menu = window.editorMenu();
        ASSERT_TRUE(action(*menu, "&Undo") && action(*menu, "&Redo"));
        EXPECT_FALSE(action(*menu, "&Undo")->isEnabled());
        EXPECT_FALSE(action(*menu, "&Redo")->isEnabled());
    }
    type(QStringLiteral("Osmosis"));
    {
        auto menu = window.editorMenu();
        // One Undo takes back the whole word, although it was typed as seven separate keys.
        ASSERT_TRUE(action(*menu, "&Undo")->isEnabled());
        action(*menu, "&Undo")->trigger();
    }
    EXPECT_TRUE(window.Editor().toPlainText().isEmpty());
    EXPECT_TRUE(window.Tree().Rtf(window.Root()).isEmpty()); // the box follows the editor
    {
        auto menu = window.editorMenu();
        EXPECT_FALSE(action(*menu, "&Undo")->isEnabled());
        ASSERT_TRUE(action(*menu, "&Redo")->isEnabled());
        action(*menu, "&Redo")->trigger();
    }
    EXPECT_EQ(window.Editor().toPlainText(), QStringLiteral("Osmosis"));
    // Another box's text is not undone into this one.
    window.SelectIdea(window.Tree().Number(window.Root(), "Child"));
    // Going to the child and back is enough to drop the history: Undo is off even though the
    // root's own text is showing again.
    window.SelectIdea(window.Root());
    auto menu = window.editorMenu();
    EXPECT_FALSE(action(*menu, "&Undo")->isEnabled());
}

TEST_F(DlgPickwellTest, ARightButtonDragInTheEditorMovesTheWindow)
{
    window.move(100, 100);
    QApplication::processEvents();
    const QPoint before = window.pos();
    QWidget *viewport = window.Editor().viewport();
    const QPoint at(20, 10);
    // Takes a position local to the viewport and works out the screen position from it at the
    // moment of sending, so it is right wherever the window has moved to.
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), viewport->mapToGlobal(QPointF(local)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    const QPoint global = viewport->mapToGlobal(at);
    // Moves given in screen terms, as the pointer goes while the window follows.
    for (const QPoint step : {QPoint(10, 5), QPoint(30, 20)}) {
        // Worked out afresh at each step, because the window has moved under the pointer. Once it
        // has followed the first step by (10, 5), the screen offset (30, 20) is only (20, 15) from
        // `at` in the viewport.
        const QPoint local = viewport->mapFromGlobal(global + step);
        send(QEvent::MouseMove, local, Qt::NoButton, Qt::RightButton);
    }
    send(QEvent::MouseButtonRelease, viewport->mapFromGlobal(global + QPoint(30, 20)), Qt::RightButton, Qt::NoButton);
    // Both steps are measured from the press, not from each other, so the window ends at (30, 20)
    // and not at their sum, (40, 25).
    EXPECT_EQ(window.pos(), before + QPoint(30, 20));
    EXPECT_TRUE(window.Editor().MovedByDrag()); // and no menu after the drag
}

TEST_F(DlgPickwellTest, PasteTakesRtfThenHtmlThenPlainTextAndStoresRtf)
{
    const struct {
        const char *what;
        bool rtf, html;
        QString shown;
    } cases[] = {
        {"all three", true, true, QStringLiteral("from rtf")},
        {"html and text", false, true, QStringLiteral("from html")},
        {"text only", false, false, QStringLiteral("from text")},
    };
    for (const auto &c : cases) {
        // Empties the box first, so that the text compared is only what this case pasted.
        window.OnDeleteText();
        auto *data = new QMimeData;
        if (c.rtf)
            data->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi {\\b from rtf}}"));
        if (c.html)
            data->setHtml(QStringLiteral("<p>from <i>html</i></p>"));
        data->setText(QStringLiteral("from text"));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        click(1002);
        EXPECT_EQ(window.Editor().toPlainText(), c.shown) << c.what;
        EXPECT_TRUE(window.Tree().Rtf(window.Root()).startsWith(QStringLiteral("{\\rtf"))) << c.what;
    }
}

// Fill in blank takes the selection out of the box, leaves six dots in its
// place and puts it into the box's first empty child; the box stays selected.
TEST_F(DlgPickwellTest, FillInBlankMovesTheSelectionIntoTheFirstEmptyChild)
{
    const int root = window.Root();
    type(QStringLiteral("Plants need light"));
    QTextCursor cursor = window.Editor().textCursor();
    // Positions 12 to 17 are "light": "Plants " takes 7 characters and "need " 5 more. KeepAnchor
    // on the second call leaves the start at 12 and makes the span a selection.
    cursor.setPosition(12);
    cursor.setPosition(17, QTextCursor::KeepAnchor);
    window.Editor().setTextCursor(cursor);
    click(1005);
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    EXPECT_EQ(window.Selected(), root);
    EXPECT_EQ(window.Editor().toPlainText(), QStringLiteral("Plants need ......"));
    const int child = window.Tree().Number(root, "Child");
    ASSERT_NE(child, 0);
    window.SelectIdea(child);
    EXPECT_EQ(window.Editor().toPlainText(), QStringLiteral("light"));
}

// The chapter chosen is refused when it is the proposed name, missing, not a
// regular file or not ending in "chp" exactly; a cancel keeps the chapter.
TEST_F(DlgPickwellTest, OpenChapterRefusesWhatIsNoChapter)
{
    auto touch = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    // These exist so that each is turned down for its own reason and not for being missing; only
    // Gone.chp is never made.
    ASSERT_TRUE(touch(folder + QStringLiteral("Enter Chapter Name.chp")));
    ASSERT_TRUE(touch(folder + QStringLiteral("Upper.CHP")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("folder.chp")));
    ASSERT_TRUE(touch(folder + QStringLiteral("Biology.v2.chp")));
    struct Case
    {
        const char *name;
        QString chosen;
        QString chapter;
    };
    // The cases share one window and run in order. The cancel comes first, while the window still
    // has the fixture's chapter to keep; a refusal leaves the path empty.
    const Case cases[] = {
        {"cancel keeps the chapter", QString(), chapter},
        {"the proposed name", folder + QStringLiteral("Enter Chapter Name.chp"), QString()},
        {"a missing file", folder + QStringLiteral("Gone.chp"), QString()},
        {"another letter case", folder + QStringLiteral("Upper.CHP"), QString()},
        {"a folder", folder + QStringLiteral("folder.chp"), QString()},
        {"a chapter", folder + QStringLiteral("Biology.v2.chp"), folder + QStringLiteral("Biology.v2.chp")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file dialog's answer; none is a cancel.
        ui->pushText(c.chosen.isEmpty() ? std::nullopt : std::optional<QString>(c.chosen));
        click(1000);
        EXPECT_EQ(window.ChapterPath(), c.chapter);
    }
    // The title shows the name up to its first dot, so Biology.v2.chp gives Biology, whereas the
    // path given to the constructor was shown whole.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillarbor 'Pickwell' --- Gathering Data for Chapter 'Biology'"));
}
