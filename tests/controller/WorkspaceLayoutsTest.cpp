/*
 * Checks how a workspace is saved to a layout file and brought back, what happens when a layout or
 * a chapter's save fails, and that the recent files menu follows the controller. The tests use a
 * real controller, dock frame and chapter files, with card windows that record what is asked of
 * them and a scripted user. A test queues the user's replies first, runs a command, then reads the
 * boxes, notices and files it left. Replies have to be queued before the command that asks for
 * them, in the order of its questions.
 */
#include "controller/WorkspaceLayouts.h"

#include "controller/LayoutFile.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockTool.h"
#include "tests/controller/WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Adds to the workspace fixture a reader for the recent files menu, so that tests can compare the
// menu itself with the controller's list.
struct WorkspaceLayoutsTest : WorkspaceFixture
{
    // Gives the keys of the menu's items from top to bottom. A frame without the tool gives an
    // empty list instead of a crash, so a comparison with expected files fails cleanly.
    QStringList recentTool()
    {
        QStringList out;
        const platform::DockTool *tool = dock.tool(QStringLiteral("MRUFileList1"));
        // Tool items count from 1, so the last index is itemCount() itself.
        for (int i = 1; tool && i <= tool->itemCount(); ++i)
            out << tool->itemAt(i)->key;
        return out;
    }
};

} // namespace

// Close All (and exit) write "latestlayout.qlx"; the next start restores the
// chapters, the open cards and the expanded rows from it.
TEST_F(WorkspaceLayoutsTest, TheLatestLayoutBringsTheWorkspaceBack)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A")});
    open(QStringLiteral("Art"), {QStringLiteral("C")});
    maths.CardAt(0)->SetTitle(QStringLiteral("A changed"));
    tree().List().setExpanded(1, true);
    // C belongs to the second chapter and B to the first, so the later comparison with
    // windows.open shows that the order of opening is restored, not the order of the chapters.
    const QStringList cards{uidOf(QStringLiteral("C")), uidOf(QStringLiteral("B"))};
    for (const QString &uid : cards) {
        // The card windows here are recorded ones, so the test itself puts each card both in the
        // dock frame and in the list of open windows.
        dock.addDocument(uid, QStringLiteral("card"), nullptr);
        windows.open << uid;
    }
    // Taken before the close, because afterwards the controller has no chapters to ask.
    const QStringList paths = chapterPaths();

    ASSERT_TRUE(commands.CloseAll());
    EXPECT_TRUE(pc.chapters().Chapters().empty());
    EXPECT_TRUE(windows.open.isEmpty());
    EXPECT_EQ(windows.calls.last(), QStringLiteral("ResetDocks"));
    EXPECT_EQ(ui->noticeTexts().first(), ChapterCommands::kClosingAll);
    // The modified chapter was saved on the way.
    {
        // A fresh Chapter reads the title from disk; the objects opened above are gone after the
        // close.
        Chapter reread;
        reread.SetPath(paths[0]);
        ASSERT_TRUE(reread.Load());
        EXPECT_EQ(reread.CardAt(0)->Title(), QStringLiteral("A changed"));
    }

    ASSERT_TRUE(layouts.LoadLayoutFile(home + QStringLiteral("latestlayout.qlx")));
    EXPECT_EQ(chapterPaths(), paths);
    EXPECT_EQ(windows.open, cards);
    EXPECT_TRUE(tree().List().isExpanded(1));
    EXPECT_EQ(windows.fittedTo, windows.rect);
    EXPECT_TRUE(ui->boxTexts().isEmpty());
}

// A chapter whose save fails is never closed without the learner's word.
TEST_F(WorkspaceLayoutsTest, AnUnsavedChapterStopsTheCloseUnlessSavedElsewhereOrDiscarded)
{
    // Each case holds the replies to the question about the unsaved chapter, the name given to
    // Save As (nothing means cancelled or not reached), and whether the close goes through.
    const struct
    {
        const char *name;
        std::vector<platform::MsgResult> answers;
        std::optional<QString> saveAs;
        bool closed;
    } cases[] = {
        {"cancel", {platform::MsgResult::Cancel}, std::nullopt, false},
        {"discard", {platform::MsgResult::No}, std::nullopt, true},
        {"save as", {platform::MsgResult::Yes}, QStringLiteral("Saved.chp"), true},
        // Save As cancelled asks again; then Cancel.
        {"save as cancelled", {platform::MsgResult::Yes, platform::MsgResult::Cancel}, std::nullopt, false},
    };
    for (const auto &c : cases) {
        // The cancelled cases leave their chapter open, and it would otherwise join the next case
        // and ask questions of its own.
        pc.chapters().CloseAllChapters();
        ui->clear();
        Chapter *unsaved = pc.chapters().AddChapter(testchapters::make(QString(), {QStringLiteral("A")}));
        unsaved->SetModified(true);
        const QString uid = unsaved->CardAt(0)->GetCompUID();
        windows.open = {uid};
        // The save itself: no name chosen, then no retry.
        ui->pushText(std::nullopt);
        ui->pushAnswer(platform::MsgResult::No);
        for (auto answer : c.answers)
            ui->pushAnswer(answer);
        // A Yes leads to Save As, which needs a text of its own. For "save as cancelled" the
        // queues end up as the texts nothing, nothing and the answers No, Yes, Cancel. The Cancel
        // is pushed before the second text although it is used after it, so order counts among
        // answers and among texts, not between the two.
        if (c.saveAs)
            ui->pushText(folder + *c.saveAs);
        else if (c.answers.front() == platform::MsgResult::Yes)
            ui->pushText(std::nullopt);
        EXPECT_EQ(commands.CloseAll(), c.closed) << c.name;
        EXPECT_EQ(pc.chapters().Chapters().empty(), c.closed) << c.name;
        EXPECT_EQ(windows.open.isEmpty(), c.closed) << c.name;
        const QStringList boxes = ui->boxTexts();
        // At least two, not exactly two, since a cancelled Save As brings the question again. It
        // is an ASSERT because the next lines index the first two boxes.
        ASSERT_GE(boxes.size(), 2) << c.name;
        EXPECT_EQ(boxes[0], QStringLiteral("FailedToSaveChapterTryAgain?"));
        EXPECT_EQ(boxes[1], WorkspaceLayouts::kUnsavedQuestion.arg(QString())) << c.name;
        if (c.saveAs)
            EXPECT_TRUE(QFile::exists(folder + *c.saveAs));
    }
}

// Covers the note left for each layout saved by name, then the names that Save As turns down. The
// names are chosen to show both the escaping and the added extension.
TEST_F(WorkspaceLayoutsTest, SavedLayoutsAreNotedForTheLibraryByteForByte)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    const QString first = folder + QStringLiteral("R&D <week 1>.qlx");
    const QString second = folder + QStringLiteral("plain");
    ui->pushText(first);
    ASSERT_TRUE(layouts.SaveLayoutAs());
    ui->pushText(second);
    ASSERT_TRUE(layouts.SaveLayoutAs());
    // The notes follow one another with no separator, as UTF-16 without a byte order mark. In the
    // first name & is written as &a and < as &l, while > stays as it is; the second, typed as
    // "plain", gains ".qlx".
    EXPECT_EQ(readBytes(home + QStringLiteral("NewLLFiles.ini")),
              utf16(QStringLiteral("<NewLLFilename>") + folder + QStringLiteral("R&aD &lweek 1>.qlx</NewLLFilename>") +
                    QStringLiteral("<NewLLFilename>") + second + QStringLiteral(".qlx</NewLLFilename>")));
    // Reading it back under the unescaped name shows that the escaping applies to the note, not to
    // the name of the file on disk.
    LayoutFile saved(pc, first);
    ASSERT_TRUE(saved.Read());
    EXPECT_EQ(saved.chapterPaths, chapterPaths());
    EXPECT_EQ(ui->noticeTexts(), (QStringList{QStringLiteral("Saving Layout for Layout Library"),
                                              QStringLiteral("Saving Layout for Layout Library")}));
    const auto &dialog = ui->entries().first();
    EXPECT_EQ(dialog.title, WorkspaceLayouts::kSaveLayoutTitle);

    // The suggested name, or a cancel, saves nothing.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(folder + QStringLiteral("Default Layout Name.qlx")),
          std::optional<QString>(folder + QStringLiteral("Default Layout Name/mine.qlx")), std::optional<QString>()}) {
        ui->pushText(answer);
        EXPECT_FALSE(layouts.SaveLayoutAs());
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Default Layout Name.qlx")));
    // Still the two notes from the successful saves; the three refused answers added none.
    EXPECT_EQ(readBytes(home + QStringLiteral("NewLLFiles.ini")).count(utf16(QStringLiteral("<NewLLFilename>"))), 2);
}

// Separates two failures: a missing file returns false with no box, while a file that exists but
// cannot be read shows a box, returns true and leaves the standard docks in place.
TEST_F(WorkspaceLayoutsTest, AnUnreadableLayoutCountsAsLoadedWithTheStandardDocks)
{
    pc.folders().AddRecentFile(QStringLiteral("/c/one.chp"));
    pc.folders().AddRecentFile(QStringLiteral("/c/two.chp"));
    EXPECT_FALSE(layouts.LoadLayoutFile(home + QStringLiteral("missing.qlx")));
    EXPECT_TRUE(ui->boxTexts().isEmpty());

    // At start-up the frame is still empty.
    platform::DockFrame empty;
    // Shares the controller and card windows with the fixture but has its own bare frame, so the
    // tool window and menu found below must come from this load.
    WorkspaceLayouts starting(pc, empty, windows);
    const QString broken = home + QStringLiteral("broken.qlx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(utf16(QStringLiteral("<DSL>Ojunk</DSL>")));
    file.close();
    ASSERT_TRUE(starting.LoadLayoutFile(broken));
    ASSERT_FALSE(ui->boxTexts().isEmpty());
    EXPECT_EQ(ui->boxTexts().first(), QStringLiteral("Failed to Load Layout"));
    EXPECT_NE(empty.toolWindow(QStringLiteral("KnowledgeTree")), nullptr);
    const platform::DockTool *recent = empty.tool(QStringLiteral("MRUFileList1"));
    ASSERT_NE(recent, nullptr);
    // The two files added at the top: the menu is filled from the controller even when the layout
    // itself failed.
    EXPECT_EQ(recent->itemCount(), 2);
}

// "Failed to Load Layout" keeps its text and says, below it, which file and
// why: no window arrangement, over the chapter cap, not a regular file.
TEST_F(WorkspaceLayoutsTest, FailedToLoadLayoutNamesTheFileAndTheReason)
{
    QString overCap;
    // The <= makes one entry more than the cap: with a cap of 1000, /c/0.chp to /c/1000.chp, 1001
    // in all. The text has no arrangement either, so its expected reason also shows that the cap
    // is reported first.
    for (int i = 0; i <= LayoutContents::kMaxChapters; ++i)
        overCap += QStringLiteral("<chpt>/c/%1.chp</chpt>").arg(i);
    struct Case
    {
        const char *name;
        QString text; // nothing: a folder of that name
        QString reason;
    };
    const QList<Case> cases{
        {"no-arrangement.qlx", QStringLiteral("<chpt>/c/a.chp</chpt>"),
         QStringLiteral("The file holds no window arrangement; it is no layout file.")},
        {"junk-arrangement.qlx", QStringLiteral("<DSL>Ojunk</DSL>"),
         QStringLiteral("The layout's window arrangement cannot be read: ")},
        {"over-cap.qlx", overCap, QStringLiteral("The layout names more than 1000 chapters.")},
        {"folder.qlx", QString(), QStringLiteral("is not a regular file, so it cannot be read.")},
    };
    for (const Case &c : cases) {
        const QString path = home + QString::fromLatin1(c.name);
        // A null text, unlike one that is merely empty, marks the case where a folder stands in
        // the file's place.
        if (c.text.isNull()) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            // Leaving this block destroys the QFile, which flushes and closes it before the load
            // below reads the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(utf16(c.text));
        }
        ui->clear();
        EXPECT_TRUE(layouts.LoadLayoutFile(path)) << c.name;
        ASSERT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed to Load Layout")}) << c.name;
        const QString detail = ui->lastBoxDetail();
        EXPECT_TRUE(detail.startsWith(QStringLiteral("File: ") + path + u'\n')) << c.name << detail.toStdString();
        // Looks for a part of the detail, because the reason for the junk arrangement ends in a
        // colon and the reader's own explanation follows it.
        EXPECT_TRUE(detail.contains(c.reason)) << c.name << detail.toStdString();
    }
}

// A latest layout that cannot be used goes aside as ".damaged" before the
// close writes a new one, and the box says so.
TEST_F(WorkspaceLayoutsTest, AnUnusableLatestLayoutIsKeptBeforeTheCloseWritesANewOne)
{
    const QString latest = home + QStringLiteral("latestlayout.qlx");
    const QByteArray damaged = utf16(QStringLiteral("<DSL>Ojunk</DSL><chpt>/c/a.chp</chpt>"));
    QFile file(latest);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    ASSERT_TRUE(layouts.LoadLayoutFile(latest));
    ASSERT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed to Load Layout")});
    const QString kept = latest + QStringLiteral(".damaged");
    EXPECT_TRUE(ui->lastBoxDetail().endsWith(
        QStringLiteral("\nThe file was kept as \"%1\"; the standard window arrangement is used.").arg(kept)))
        << ui->lastBoxDetail().toStdString();
    EXPECT_EQ(readBytes(kept), damaged);
    ASSERT_TRUE(commands.CloseAll());
    // The close has now written a new latest layout, and the copy set aside must have survived
    // that write.
    EXPECT_EQ(readBytes(kept), damaged);
    EXPECT_NE(readBytes(latest), damaged);
    // Another layout file that cannot be used is the learner's: left alone.
    const QString other = home + QStringLiteral("other.qlx");
    QFile second(other);
    // The same bytes as before under another name, so it is the file's name that decides whether
    // it is moved aside.
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write(damaged);
    second.close();
    ASSERT_TRUE(layouts.LoadLayoutFile(other));
    EXPECT_EQ(readBytes(other), damaged);
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral(".damaged")));
}

// Layout files carry the dock tools' contents, so a load could bring back an old menu. This checks
// that the controller's list wins and that later additions reach both.
TEST_F(WorkspaceLayoutsTest, AfterALayoutLoadTheRecentFilesToolListsTheControllersFiles)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    LayoutFile layout(pc, home + QStringLiteral("old.qlx"));
    // Goes into the tool alone, not into the controller's list, so it can be told apart from the
    // controller's files after the load.
    dock.tool(QStringLiteral("MRUFileList1"))->addItem(QStringLiteral("/stale.chp"), QStringLiteral("/stale.chp"));
    layout.Capture(dock, windows, nullptr);
    ASSERT_TRUE(layout.Write());
    pc.folders().ClearRecentFiles();
    pc.folders().AddRecentFile(QStringLiteral("/c/now.chp"));
    ASSERT_TRUE(layouts.LoadLayoutFile(home + QStringLiteral("old.qlx")));
    EXPECT_EQ(recentTool(), QStringList{QStringLiteral("/c/now.chp")});
    recentFiles.AddRecentFileTool(QStringLiteral("/c/next.chp"));
    EXPECT_EQ(recentTool(), (QStringList{QStringLiteral("/c/next.chp"), QStringLiteral("/c/now.chp")}));
    QString newest;
    // Index 0 is the oldest file, here now.chp, so the file just added is at index 1.
    EXPECT_TRUE(pc.folders().GetRecentFile(1, newest));
    EXPECT_EQ(newest, QStringLiteral("/c/next.chp"));
}

// Twelve chapters opened one after another: the menu lists the ten newest,
// the newest on top, after a close as before it; a chapter opened again
// moves to the top instead of standing twice, and the list stays ten long.
TEST_F(WorkspaceLayoutsTest, TheRecentFilesAreTheTenNewestNewestOnTop)
{
    QStringList opened;
    for (int i = 1; i <= 12; ++i) {
        // Padded to two digits, Chapter01 to Chapter12.
        const QString name = QStringLiteral("Chapter%1").arg(i, 2, 10, QLatin1Char('0'));
        write(name, {QStringLiteral("A")});
        ui->pushFiles({pathOf(name)});
        commands.OpenChapters(false);
        opened.prepend(pathOf(name));
    }
    ASSERT_EQ(pc.chapters().Chapters().size(), 12u);
    // Chapter12 down to Chapter03; the two opened first have dropped off.
    const QStringList newest = opened.mid(0, 10);
    EXPECT_EQ(recentTool(), newest);
    ASSERT_TRUE(commands.CloseAll());
    EXPECT_EQ(recentTool(), newest);

    // Chapter05 is eighth in the list, so opening it again should give 05, 12, 11, 10, 09, 08, 07,
    // 06, 04, 03, with nothing dropped.
    const QString again = pathOf(QStringLiteral("Chapter05"));
    ui->pushFiles({again});
    commands.OpenChapters(false);
    QStringList expected = newest;
    expected.removeAll(again);
    expected.prepend(again);
    EXPECT_EQ(recentTool(), expected);
    // The list the settings keep is the menu's, oldest first.
    QStringList kept;
    // The size of the list so far is the next index to ask for, and the loop ends when there is no
    // file at it. Prepending turns oldest first into the menu's newest first.
    for (QString path; pc.folders().GetRecentFile(int(kept.size()), path);)
        kept.prepend(path);
    EXPECT_EQ(kept, expected);
}
