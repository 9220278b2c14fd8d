// The workspace in the real main window: the Knowledge Tree in its pane,
// the File commands through the command executor, the tree's requests through
// the dispatcher, and the close and the next start through the latest layout.
#include "controller/PaneRegistry.h"
#include "controller/WorkspaceWindows.h"

#include "controller/CChildWnd.h"
#include "controller/DlgMain.h"
#include "controller/LayoutFile.h"
#include "editor/DlgChild.h"
#include "model/Request.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/treelist/CTList.h"
#include "tests/controller/MainWindowFixture.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeRows.h"
#include "tools/DlgKnowledgeTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>

namespace {

struct WorkspaceWindowsTest : MainWindowFixture
{
    WorkspaceWindowsTest() : MainWindowFixture(QStringLiteral("ws")) {}
    DlgKnowledgeTree &tree() { return *window->Panes().Window<DlgKnowledgeTree>(KnowledgeTreePane::kPaneKey); }
    platform::CTList &list() { return tree().List(); }
    QStringList openCards() const { return workspace->openCardUids(); }
    void runRequests() { window->ProcessRequests(); }
};

} // namespace

// Opening a chapter fills the tree; a double click on a card row opens its
// card window; renaming the row renames the card.
TEST_F(WorkspaceWindowsTest, TheTreeOpensAndRenamesCards)
{
    testchapters::create(folder + QStringLiteral("Maths.chp"), {QStringLiteral("A"), QStringLiteral("B>A")});
    start();
    ASSERT_NE(workspace->KnowledgeTree(false), nullptr);
    const platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(QStringLiteral("KnowledgeTree"));
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->hostedObject(), nullptr);

    ui->pushFiles({folder + QStringLiteral("Maths.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(pc->chapters().Chapters().size(), 1u);
    EXPECT_EQ(testenv::treeRows(list()), testenv::chapterRows(*pc));
    EXPECT_TRUE(list().isExpanded(0));

    list().clearSelection();
    list().setSelected(2, true);
    Q_EMIT list().rowDoubleClicked();
    runRequests();
    EXPECT_EQ(openCards(), QStringList{uidOf(QStringLiteral("B"))});
    EXPECT_EQ(workspace->activeCardUid(), uidOf(QStringLiteral("B")));
    EXPECT_EQ(tree().CurrentRow(), 2);

    ASSERT_TRUE(list().beginEdit(2));
    list().editor()->setText(QStringLiteral("Binomials"));
    list().endEdit(true);
    runRequests();
    EXPECT_EQ(testchapters::findCard(*pc->chapters().Chapters()[0], QStringLiteral("Binomials"))->GetCompUID(),
              workspace->activeCardUid());
    EXPECT_EQ(list().rowText(2), QStringLiteral("Binomials"));
}

// A recent file that is an open chapter is not opened again (its lock
// would refuse it with a box): its Knowledge Tree row is expanded.
TEST_F(WorkspaceWindowsTest, ARecentFileOfAnOpenChapterExpandsItsRow)
{
    const QString path = folder + QStringLiteral("Maths.chp");
    testchapters::create(path, {QStringLiteral("A"), QStringLiteral("B>A")});
    start();
    ui->pushFiles({path});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(pc->chapters().Chapters().size(), 1u);
    list().setExpanded(0, false);
    platform::DockTool *recent = window->GetDockControl()->tool(QStringLiteral("MRUFileList1"));
    ASSERT_NE(recent, nullptr);
    for (int i = 1; i <= recent->itemCount(); ++i)
        if (recent->itemAt(i)->key == path)
            recent->select(i);
    ASSERT_EQ(recent->selectedKey(), path);
    ui->clear();
    window->ExecuteCommand(QStringLiteral("MRUFileList1"));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
    EXPECT_EQ(pc->chapters().Chapters().size(), 1u);
    EXPECT_TRUE(list().isExpanded(0));
    EXPECT_EQ(testenv::treeRows(list()), testenv::chapterRows(*pc));
}

TEST_F(WorkspaceWindowsTest, NewCardsFromTheTreeAgreeWithItsRows)
{
    testchapters::create(folder + QStringLiteral("Maths.chp"), {QStringLiteral("A"), QStringLiteral("B")});
    start();
    ui->pushFiles({folder + QStringLiteral("Maths.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    for (int command : {DlgKnowledgeTree::kInsertAfter, DlgKnowledgeTree::kInsertBefore, DlgKnowledgeTree::kInsertChild}) {
        list().clearSelection();
        list().setSelected(1, true);
        tree().RunCommand(command);
        runRequests();
        EXPECT_EQ(testenv::treeRows(list()), testenv::chapterRows(*pc)) << command;
    }
    EXPECT_EQ(pc->chapters().Chapters()[0]->CardCount(), 5);
    // Each new card opened in its own window, in text editing of its first idea.
    EXPECT_EQ(openCards().size(), 4);
}

// A chapter whose save fails keeps the program open until the learner lets
// it go; saved elsewhere or discarded, the program closes.
TEST_F(WorkspaceWindowsTest, ClosingWithAnUnsavedChapterAsksAndCanBeCalledOff)
{
    start();
    Chapter *unsaved = pc->chapters().AddChapter(testchapters::make(QString(), {QStringLiteral("A")}));
    unsaved->SetModified(true);
    ui->clear();
    ui->pushText(std::nullopt);                   // no name for it
    ui->pushAnswer(platform::MsgResult::No);      // no retry
    ui->pushAnswer(platform::MsgResult::Cancel);  // keep it open
    window->close();
    EXPECT_FALSE(window->IsClosed());
    EXPECT_TRUE(window->isTimerArmed());
    ASSERT_EQ(pc->chapters().Chapters().size(), 1u);
    EXPECT_EQ(ui->boxTexts().last(), WorkspaceLayouts::kUnsavedQuestion.arg(QString()));

    ui->pushText(std::nullopt);
    ui->pushAnswer(platform::MsgResult::No);
    ui->pushAnswer(platform::MsgResult::No); // discard
    window->close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(pc->chapters().Chapters().empty());
}

// Exit writes "latestlayout.qlx"; the next start restores the chapters, the
// open cards and the expanded rows.
TEST_F(WorkspaceWindowsTest, TheNextStartRestoresTheWorkspace)
{
    testchapters::create(folder + QStringLiteral("Maths.chp"),
                         {QStringLiteral("A"), QStringLiteral("B>A"), QStringLiteral("C")});
    testchapters::create(folder + QStringLiteral("Art.chp"), {QStringLiteral("D")});
    start();
    ui->pushFiles({folder + QStringLiteral("Maths.chp"), folder + QStringLiteral("Art.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    const QStringList cards{uidOf(QStringLiteral("C")), uidOf(QStringLiteral("A"))};
    for (const QString &uid : cards)
        ASSERT_TRUE(workspace->OpenCard(uid));
    list().setExpanded(0, true);
    list().setExpanded(1, true);
    window->close();
    ASSERT_TRUE(window->IsClosed());
    EXPECT_TRUE(QFile::exists(services.folder + QStringLiteral("latestlayout.qlx")));
    stop();

    start();
    ASSERT_EQ(pc->chapters().Chapters().size(), 2u);
    EXPECT_EQ(pc->chapters().Chapters()[0]->GetPath(), folder + QStringLiteral("Maths.chp"));
    EXPECT_EQ(openCards(), cards);
    EXPECT_EQ(window->GetDockControl()->documentCount(), 2);
    EXPECT_EQ(testenv::treeRows(list()), testenv::chapterRows(*pc));
    EXPECT_TRUE(list().isExpanded(0));
    EXPECT_TRUE(list().isExpanded(1));
    EXPECT_FALSE(list().isExpanded(4));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'\n').toStdString();
}

// A file named at start-up that cannot be used (a file that is no chapter,
// a layout none of whose chapters opens) is refused without costing the
// workspace of the last run: it comes back at once, and the next start has
// it too. A chapter named at start-up opens in the built-in layout.
TEST_F(WorkspaceWindowsTest, AStartWithAFileThatIsNoChapterKeepsTheLastWorkspace)
{
    const QString maths = folder + QStringLiteral("Maths.chp");
    testchapters::create(maths, {QStringLiteral("A"), QStringLiteral("B")});
    testchapters::create(folder + QStringLiteral("Art.chp"), {QStringLiteral("C")});
    const QString notes = folder + QStringLiteral("notachapter.chp");
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Not a chapter at all.\n");
    }
    start();
    ui->pushFiles({maths});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    const QString a = uidOf(QStringLiteral("A"));
    ASSERT_TRUE(workspace->OpenCard(a));
    const QString lost = services.folder + QStringLiteral("lost.qlx");
    {
        LayoutFile layout(*pc, lost);
        layout.Capture(*window->GetDockControl(), *workspace, &list());
        layout.chapterPaths = {folder + QStringLiteral("Lost.chp")};
        layout.openCards.clear();
        ASSERT_TRUE(layout.Write());
    }
    window->close();
    ASSERT_TRUE(window->IsClosed());
    stop();

    for (const QString &named : {notes, notes, lost}) {
        const bool chapter = named.endsWith(QLatin1String(".chp"));
        ui->clear();
        start(named);
        if (chapter) {
            // What the start-up queued for its first tick.
            window->ExecuteCommand(QStringLiteral("FileOpen"));
            EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed to open the chapter '%1': The file is not a "
                                                                 "chapter file.")
                                                      .arg(notes)});
        } else {
            EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed to Load Layout")});
        }
        ASSERT_EQ(pc->chapters().Chapters().size(), 1u) << named.toStdString();
        EXPECT_EQ(pc->chapters().Chapters()[0]->GetPath(), maths);
        EXPECT_EQ(openCards(), QStringList{a}) << named.toStdString();
        EXPECT_EQ(testenv::treeRows(list()), testenv::chapterRows(*pc));
        window->close();
        ASSERT_TRUE(window->IsClosed());
        stop();
    }

    start(folder + QStringLiteral("Art.chp"));
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(pc->chapters().Chapters().size(), 1u);
    EXPECT_EQ(pc->chapters().Chapters()[0]->GetPath(), folder + QStringLiteral("Art.chp"));
    EXPECT_TRUE(openCards().isEmpty());
}

// The card window restored at start-up is one visit: Back has nowhere to go
// from it, and the next card opened is the second entry, which Back leaves
// for the first.
TEST_F(WorkspaceWindowsTest, TheCardRestoredAtStartUpIsOneVisit)
{
    testchapters::create(folder + QStringLiteral("Maths.chp"), {QStringLiteral("A"), QStringLiteral("B")});
    start();
    ui->pushFiles({folder + QStringLiteral("Maths.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_TRUE(workspace->OpenCard(uidOf(QStringLiteral("A"))));
    window->close();
    ASSERT_TRUE(window->IsClosed());
    stop();

    start();
    const QString a = uidOf(QStringLiteral("A"));
    ASSERT_EQ(openCards(), QStringList{a});
    EXPECT_EQ(window->History().Count(), 1);
    window->ExecuteCommand(QStringLiteral("FileBack"));
    EXPECT_TRUE(pc->Requests().IsEmpty());
    EXPECT_FALSE(window->skipNextHistoryEntry());
    ASSERT_TRUE(workspace->OpenCard(uidOf(QStringLiteral("B"))));
    EXPECT_EQ(window->History().Count(), 2);
    window->ExecuteCommand(QStringLiteral("FileBack"));
    runRequests();
    EXPECT_EQ(workspace->activeCardUid(), a);
    EXPECT_EQ(window->History().Count(), 2);
}

TEST_F(WorkspaceWindowsTest, CloseAllStartsAgainFromTheBuiltInArrangement)
{
    testchapters::create(folder + QStringLiteral("Maths.chp"), {QStringLiteral("A")});
    start();
    ui->pushFiles({folder + QStringLiteral("Maths.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_TRUE(workspace->OpenCard(uidOf(QStringLiteral("A"))));
    window->ExecuteCommand(QStringLiteral("FileCloseAll"));
    EXPECT_TRUE(pc->chapters().Chapters().empty());
    EXPECT_TRUE(openCards().isEmpty());
    EXPECT_EQ(list().rowCount(), 0);
    const platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(QStringLiteral("KnowledgeTree"));
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->hostedObject(), nullptr);
    EXPECT_FALSE(window->IsClosed());
}

// A layout is read and checked before anything closes: one whose file
// vanished, a damaged one or a folder of that name leaves every chapter and
// card window open, leaves the latest layout as it was, and the box names
// the file.
TEST_F(WorkspaceWindowsTest, AnUnusableLayoutLeavesTheWorkspaceAsItWas)
{
    testchapters::create(folder + QStringLiteral("Maths.chp"), {QStringLiteral("A"), QStringLiteral("B")});
    start();
    ui->pushFiles({folder + QStringLiteral("Maths.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    const QStringList cards{uidOf(QStringLiteral("A")), uidOf(QStringLiteral("B"))};
    for (const QString &uid : cards)
        ASSERT_TRUE(workspace->OpenCard(uid));
    const QString latest = services.folder + QStringLiteral("latestlayout.qlx");
    const auto latestBytes = [&] {
        QFile f(latest);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QByteArray latestBefore = latestBytes();

    const QString damaged = services.folder + QStringLiteral("damaged.qlx");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString junk = QStringLiteral("<DSL>Ojunk</DSL>");
    file.write(reinterpret_cast<const char *>(junk.utf16()), junk.size() * 2);
    file.close();
    const QString aFolder = services.folder + QStringLiteral("folder.qlx");
    ASSERT_TRUE(QDir().mkpath(aFolder));
    // Layouts whose window arrangement is sound but of whose chapters none
    // can be opened: both gone, or the one a file that is no chapter.
    const QString notes = folder + QStringLiteral("notes.chp");
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Just some notes.\n");
    }
    const auto layoutOf = [&](const QString &name, const QStringList &chapters) {
        LayoutFile layout(*pc, services.folder + name);
        layout.Capture(*window->GetDockControl(), *workspace, &list());
        layout.chapterPaths = chapters;
        layout.openCards.clear();
        EXPECT_TRUE(layout.Write());
        return layout.Path();
    };
    const QString gone = layoutOf(QStringLiteral("gone.qlx"), {folder + QStringLiteral("Lost.chp"),
                                                               folder + QStringLiteral("Mislaid.chp")});
    const QString noChapter = layoutOf(QStringLiteral("nochapter.qlx"), {notes});
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {services.folder + QStringLiteral("vanished.qlx"), QStringLiteral("does not exist")},
        {damaged, QStringLiteral("The layout's window arrangement cannot be read: ")},
        {aFolder, QStringLiteral("is not a regular file")},
        {gone, QStringLiteral("None of the 2 chapters of the layout can be opened:\n%1 (not found)\n%2 (not found)")
                   .arg(folder + QStringLiteral("Lost.chp"), folder + QStringLiteral("Mislaid.chp"))},
        {noChapter, QStringLiteral("The chapter of the layout cannot be opened:\n%1 (The file is not a chapter file.)")
                        .arg(notes)},
    };
    for (const auto &c : cases) {
        ui->clear();
        pc->SendRequest(Request(QStringLiteral("LoadAndActivateLayout")).Text(QStringLiteral("FilenameOfLayout"), c.path));
        runRequests();
        ASSERT_EQ(pc->chapters().Chapters().size(), 1u) << c.path.toStdString();
        EXPECT_EQ(openCards(), cards) << c.path.toStdString();
        EXPECT_EQ(window->GetDockControl()->documentCount(), 2) << c.path.toStdString();
        EXPECT_EQ(testenv::treeRows(list()), testenv::chapterRows(*pc)) << c.path.toStdString();
        EXPECT_EQ(latestBytes(), latestBefore) << c.path.toStdString();
        EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed to Load Layout")}) << c.path.toStdString();
        // Nothing closed, so nothing said it would.
        EXPECT_FALSE(ui->noticeTexts().contains(ChapterCommands::kClosingAll)) << c.path.toStdString();
        EXPECT_TRUE(ui->lastBoxDetail().startsWith(QStringLiteral("File: ") + c.path + u'\n'))
            << ui->lastBoxDetail().toStdString();
        EXPECT_TRUE(ui->lastBoxDetail().contains(c.reason)) << ui->lastBoxDetail().toStdString();
    }
}

// Renaming a chapter takes a name, not a path: one that would reach out of
// the chapter's folder, into a folder beside it or holds a control character
// is refused with the characters box, and nothing is written anywhere.
TEST_F(WorkspaceWindowsTest, AChapterNameThatIsAPathIsRefused)
{
    const QString outer = testenv::freshFolder(QStringLiteral("ws-rename"));
    const QString inner = outer + QStringLiteral("chapters/");
    ASSERT_TRUE(QDir().mkpath(inner + QStringLiteral("a")));
    testchapters::create(inner + QStringLiteral("Maths.chp"), {QStringLiteral("A")});
    start();
    ui->pushFiles({inner + QStringLiteral("Maths.chp")});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(pc->chapters().Chapters().size(), 1u);
    const QString chapterUid = pc->chapters().Chapters()[0]->GetCompUID();
    const auto everything = [&] {
        QStringList out;
        QDirIterator it(outer, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    };
    const QStringList before = everything();
    const auto rename = [&](const QString &name) {
        ui->clear();
        pc->SendRequest(Request(QStringLiteral("ChangeTitle"))
                            .Text(QStringLiteral("CompUIDOfElement"), chapterUid)
                            .Text(QStringLiteral("NewName"), name));
        runRequests();
    };
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."),
                                QStringLiteral("..\\x"), QStringLiteral("x\ty"), QStringLiteral("x\x7fy")}) {
        rename(name);
        EXPECT_EQ(ui->boxTexts(), QStringList{Chapter::kNameRefused}) << name.toStdString();
        EXPECT_EQ(pc->chapters().Chapters()[0]->GetPath(), inner + QStringLiteral("Maths.chp")) << name.toStdString();
        EXPECT_EQ(everything(), before) << name.toStdString();
    }
    rename(QStringLiteral("Algebra"));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(pc->chapters().Chapters()[0]->GetPath(), inner + QStringLiteral("Algebra.chp"));
}
