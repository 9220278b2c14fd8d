/*
 * Runs the chapter commands (adding cards, new, open, save, close) against a real controller and
 * tree, with recorded card windows and scripted dialogs. Answers to the dialogs are queued before
 * the command that asks for them; afterwards the tests read the boxes and notices shown, the calls
 * made to the card windows, the open chapters and the files on disk. The active card is set by
 * hand, because several commands find their chapter through it. After a change the tree rows are
 * compared with the rows the chapters call for, so that model and tree cannot drift apart
 * unnoticed.
 */
#include "controller/ChapterCommands.h"

#include "tests/controller/WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ChapterCommandsTest : WorkspaceFixture
{
    platform::CTList &list() { return tree().List(); }
};

} // namespace

TEST_F(ChapterCommandsTest, NewCardsInAllFourPositionsAgreeWithTheTree)
{
    // "D>B" makes D a child of B, which gives B a subtree that the positions below must respect.
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D>B")});
    // The cases build on each other: each adds one N to the chapter the case before left, so their
    // order matters. As a child of B the new card goes in front of D; after B it goes behind B's
    // whole subtree, at B's level.
    const struct
    {
        int position;
        const char *reference;
        QStringList shape;
    } cases[] = {
        {ChapterCommands::kAsChild, "B", {"A<-", "B<-", "N<B", "D<B"}},
        {ChapterCommands::kAfter, "B", {"A<-", "B<-", "N<B", "D<B", "N<-"}},
        {ChapterCommands::kBefore, "A", {"N<-", "A<-", "B<-", "N<B", "D<B", "N<-"}},
        {ChapterCommands::kFirstOfLastChapter, nullptr, {"N<-", "A<-", "B<-", "N<B", "D<B", "N<-", "N<-"}},
    };
    for (const auto &c : cases) {
        // The last position needs no reference card, so it must work with no card active.
        windows.active = c.reference ? uidOf(QString::fromLatin1(c.reference)) : QString();
        Card *made = nullptr;
        ASSERT_TRUE(commands.AddCardRelative(c.position, false, &made)) << c.position;
        ASSERT_NE(made, nullptr);
        // The new card's row is already in the tree when the title is set, so the row text is set
        // by hand too; otherwise the two row lists would differ by the title alone.
        made->SetTitle(QStringLiteral("N"));
        list().setRowText(made->scratch().cardNumber, QStringLiteral("N"));
        EXPECT_EQ(testchapters::shape(maths), c.shape) << c.position;
        EXPECT_EQ(treeRows(), chapterRows()) << c.position;
        EXPECT_EQ(list().rowData(made->scratch().cardNumber), made->GetCompUID());
        EXPECT_EQ(windows.active, made->GetCompUID());
        EXPECT_TRUE(made->IsModified());
    }
}

TEST_F(ChapterCommandsTest, TheReferenceCardMustBeClear)
{
    // A refusal shows either a box or a notice, and both lists are compared in full, so a message
    // through the wrong one fails too.
    const struct
    {
        const char *name;
        bool chapters, treeFocus;
        std::initializer_list<int> selected;
        QStringList boxes, notices;
    } cases[] = {
        {"no chapter", false, false, {}, {"OpenChapterBeforeOpenCard"}, {}},
        {"no card window", true, false, {}, {"UnableToAddCardWhenNoFocusCardToInsertRelativeTo"}, {}},
        {"two rows in the tree", true, true, {1, 2}, {}, {"Please Select 1 card ONLY to Add new card relative To"}},
        {"a chapter row", true, true, {0}, {"Please Select A Card To Add Relative To"}, {}},
    };
    for (const auto &c : cases) {
        pc.chapters().CloseAllChapters();
        if (c.chapters)
            pc.chapters().AddChapter(testchapters::make(pathOf(QStringLiteral("M")), {QStringLiteral("A"), QStringLiteral("B")}));
        // Filled anew after the chapters changed, so that row 0 is the chapter and rows 1 and 2
        // are the cards A and B; the selected rows in the table count on this.
        tree().Fill();
        list().clearSelection();
        for (int row : c.selected)
            list().setSelected(row, true);
        // With the focus in the tree its selection decides on the reference card, otherwise the
        // active card window does. The latter is cleared below, so the second case has neither.
        pc.flags().setTreeFocus(c.treeFocus);
        windows.active.clear();
        ui->clear();
        EXPECT_FALSE(commands.AddCardRelative(ChapterCommands::kAfter, false)) << c.name;
        EXPECT_EQ(ui->boxTexts(), c.boxes) << c.name;
        EXPECT_EQ(ui->noticeTexts(), c.notices) << c.name;
    }
    // Working in the tree, the one selected card is the reference.
    list().clearSelection();
    // The chapter and the tree focus of the last case still stand. Row 2 is B, and a card put
    // before it takes over row 2.
    list().setSelected(2, true);
    Card *made = nullptr;
    ASSERT_TRUE(commands.AddCardRelative(ChapterCommands::kBefore, false, &made));
    EXPECT_EQ(made->scratch().cardNumber, 2);
}

TEST_F(ChapterCommandsTest, ANewChapterStartsWithOneCardInTextEditing)
{
    // Answers the prompt for the new chapter's path.
    ui->pushText(folder + QStringLiteral("Fresh.chp"));
    ASSERT_TRUE(commands.NewChapter());
    ASSERT_EQ(pc.chapters().Chapters().size(), 1u);
    Chapter &fresh = *pc.chapters().Chapters()[0];
    EXPECT_EQ(fresh.GetPath(), folder + QStringLiteral("Fresh.chp"));
    ASSERT_EQ(fresh.CardCount(), 1);
    const QString uid = fresh.CardAt(0)->GetCompUID();
    EXPECT_TRUE(windows.calls.contains(QStringLiteral("StartWithDefaultContent ") + uid));
    EXPECT_EQ(treeRows(), chapterRows());
    QString recent;
    EXPECT_TRUE(pc.folders().GetRecentFile(0, recent));
    EXPECT_EQ(recent, fresh.GetPath());

    // A dismissed path prompt must leave no half-made chapter behind.
    ui->pushText(std::nullopt);
    EXPECT_FALSE(commands.NewChapter());
    EXPECT_EQ(pc.chapters().Chapters().size(), 1u);
}

// A failed save is reported: SaveChapters and SaveAll answer false, and the
// chapter stays modified.
TEST_F(ChapterCommandsTest, SavingReportsAChapterThatStaysUnsaved)
{
    Chapter &saved = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    // A chapter without a path cannot be saved before the learner names a file, and the dismissed
    // prompt below makes that fail.
    Chapter *unsaved = pc.chapters().AddChapter(testchapters::make(QString(), {QStringLiteral("B")}));
    unsaved->SetModified(true);
    ui->pushText(std::nullopt);
    ui->pushAnswer(platform::MsgResult::No);
    EXPECT_FALSE(commands.SaveChapters(false));
    EXPECT_TRUE(unsaved->IsModified());
    // The list is compared whole and in order: the card windows are asked to store their work even
    // though the save then fails.
    EXPECT_EQ(windows.calls, (QStringList{QStringLiteral("LeaveMode"), QStringLiteral("CommitAll")}));

    // Save All rewrites every chapter, modified or not.
    pc.chapters().takeChapter(unsaved);
    const QString path = saved.GetPath();
    QFile::remove(path + QStringLiteral(".probe"));
    // The inode tells a file that was replaced from one written over in place or not touched,
    // without relying on the clock's resolution.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // With nothing to save, a new inode below proves that Save All wrote regardless of the flag.
    ASSERT_FALSE(saved.IsModified());
    ui->clear();
    EXPECT_TRUE(commands.SaveAll());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // replaced by a new file
    EXPECT_EQ(ui->noticeTexts(), QStringList{ChapterCommands::kSavingAll});
}

// A card window that could not store its drawing would have its chapter
// written with the drawing from before the edit: nothing is written, the
// save answers false and says why.
TEST_F(ChapterCommandsTest, ASaveWhoseCardCouldNotBeStoredWritesNothingAndSaysSo)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(maths.GetPath()).constData(), &before), 0);
    // From here the card windows report that they could not store their cards.
    windows.commits = false;
    // Both ways of saving must refuse, and the boxes are cleared before each so that neither hides
    // behind the other's message.
    for (const bool all : {true, false}) {
        ui->clear();
        EXPECT_FALSE(all ? commands.SaveAll() : commands.SaveChapters(true)) << all;
        EXPECT_EQ(ui->boxTexts(), QStringList{ChapterCommands::kCommitFailed}) << all;
        // Were the flag cleared, the chapter would count as saved although its file lacks the
        // edit.
        EXPECT_TRUE(maths.IsModified()) << all;
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(maths.GetPath()).constData(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino) << all; // the file was not replaced
    }
    // This command finds its chapter through the active card; without one it would stop earlier,
    // with a different message.
    windows.active = uidOf(QStringLiteral("A"));
    ui->clear();
    EXPECT_FALSE(commands.SaveActiveChapter());
    EXPECT_EQ(ui->boxTexts(), QStringList{ChapterCommands::kCommitFailed});
}

// The must-show: a chapter in a folder that cannot be written is kept open
// when the workspace closes, and the learner is told.
TEST_F(ChapterCommandsTest, ClosingWithAChapterInAReadOnlyFolderKeepsItOpen)
{
    const QString own = testenv::freshFolder(QStringLiteral("nobody"));
    const QString readOnly = own + QStringLiteral("ro/");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    const QString path = readOnly + QStringLiteral("Locked.chp");
    testchapters::create(path, {QStringLiteral("A")});
    // Root may write in spite of the permission bits, so the check runs as an ordinary user, who
    // then needs to own the working folder and the chapter file.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(own).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()), 0);
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()),
                  0);
    }
    // Set after the chapter was created, since no file can be created in the folder from now on.
    // In a run as root the folder still belongs to root, so the bits for others are what lets the
    // ordinary user reach the chapter.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
    // The controller gets a writable home outside the locked folder, so that saving the chapter is
    // the one thing that is barred.
    const QString home2 = own + QStringLiteral("home/");
    ASSERT_TRUE(QDir().mkpath(home2));
    if (geteuid() == 0)
        ASSERT_EQ(chown(QFile::encodeName(home2).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()),
                  0);
    // The result tells which step failed: 1 the chapter did not load, 2 the close claimed success,
    // 3 the chapter or its card window is gone, 4 the boxes differ, 5 the chapter no longer counts
    // as modified.
    const int failed = testenv::asUnprivileged(
        [&] {
            ProgramController controller(home2);
            platform::DockFrame frame;
            frame.loadLayout(testenv::builtInLayout());
            RecordingCardWindows cards(controller);
            WorkspaceLayouts workspace(controller, frame, cards);
            RecentFilesTool recentFiles(controller, frame);
            ChapterCommands chapterCommands(controller, cards, recentFiles, workspace.saveLatestLayoutFn());
            auto chapter = std::make_unique<Chapter>();
            chapter->SetPath(path);
            if (!chapter->Load())
                return 1;
            Chapter *held = controller.chapters().AddChapter(std::move(chapter));
            // Gives the close an unsaved change to deal with; an unchanged chapter could be closed
            // without writing.
            held->CardAt(0)->SetTitle(QStringLiteral("changed"));
            cards.open = {held->CardAt(0)->GetCompUID()};
            ui->clear();
            // The answers are used up in the order of the boxes, so these two must not be swapped.
            ui->pushAnswer(platform::MsgResult::No);     // save somewhere else? no: no retry is offered
            ui->pushAnswer(platform::MsgResult::Cancel); // keep it open
            if (chapterCommands.CloseAll())
                return 2;
            // The pointer is compared as well, so a chapter closed and loaded again would not pass
            // as kept open.
            if (controller.chapters().Chapters().size() != 1 || controller.chapters().Chapters()[0].get() != held || cards.open.size() != 1)
                return 3;
            const QStringList boxes = ui->boxTexts();
            if (boxes.size() != 2 || boxes[1] != WorkspaceLayouts::kUnsavedQuestion.arg(path))
                return 4;
            return held->IsModified() ? 0 : 5;
        },
        own);
    // Write access comes back before the result is judged, so the folder can be emptied even after
    // a failure.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(failed, 0);
}

TEST_F(ChapterCommandsTest, OpeningACopyOfAnOpenChapterOffersNewUids)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    // A copy on file level has the same chapter and card UIDs as the open original, which is the
    // clash the command must notice.
    QFile::copy(pathOf(QStringLiteral("Maths")), pathOf(QStringLiteral("Copy")));
    const QString original = pc.chapters().Chapters()[0]->GetCompUID();

    ui->pushFiles({pathOf(QStringLiteral("Copy"))});
    // Cancel leaves the copy closed, so the second half starts from the same state as the first.
    ui->pushAnswer(platform::MsgResult::Cancel);
    commands.OpenChapters(false);
    EXPECT_EQ(pc.chapters().Chapters().size(), 1u);
    EXPECT_EQ(ui->lastBoxTitle(), ChapterCommands::kDuplicateTitle);
    EXPECT_EQ(ui->lastBoxText(), ChapterCommands::kDuplicateText);

    ui->pushFiles({pathOf(QStringLiteral("Copy"))});
    ui->pushAnswer(platform::MsgResult::Ok);
    commands.OpenChapters(false);
    ASSERT_EQ(pc.chapters().Chapters().size(), 2u);
    Chapter &copy = *pc.chapters().Chapters()[1];
    EXPECT_NE(copy.GetCompUID(), original);
    // New UIDs for the chapter alone would not do: cards are looked up by UID, so two open cards
    // must not share one.
    EXPECT_NE(copy.CardAt(0)->GetCompUID(), pc.chapters().Chapters()[0]->CardAt(0)->GetCompUID());
    EXPECT_FALSE(copy.IsModified()); // saved at once
    EXPECT_EQ(treeRows(), chapterRows());
}

TEST_F(ChapterCommandsTest, FileOpenClosesFirstOnlyWhenChaptersWereChosen)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    write(QStringLiteral("Art"), {QStringLiteral("B")});
    write(QStringLiteral("Music"), {QStringLiteral("C")});

    // An empty choice stands for a cancelled dialog, and the open chapter must survive it.
    ui->pushFiles({});
    commands.OpenChapters(true);
    EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Maths"))});

    // One good and one missing file: the good one is enough to close Maths and take its place,
    // while the missing one gets a box.
    ui->pushFiles({pathOf(QStringLiteral("Art")), folder + QStringLiteral("missing.chp")});
    commands.OpenChapters(true);
    EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Art"))});
    EXPECT_TRUE(windows.calls.contains(QStringLiteral("ResetDocks")));
    // Compared up to the folder only; the rest of the message is left open here.
    EXPECT_TRUE(ui->lastBoxText().startsWith(QStringLiteral("Failed to open the chapter '") + folder));
    EXPECT_TRUE(tree().List().isExpanded(0));

    // A path from the command line opens without closing anything.
    QString tail = pathOf(QStringLiteral("Music"));
    commands.OpenChapters(true, &tail);
    EXPECT_TRUE(tail.isEmpty());
    EXPECT_EQ(chapterPaths(), (QStringList{pathOf(QStringLiteral("Art")), pathOf(QStringLiteral("Music"))}));
    EXPECT_EQ(treeRows(), chapterRows());

    // While the busy flag is set the command must refuse with a box; no files are queued, as no
    // dialog should come.
    pc.flags().setBusy(true);
    ui->clear();
    commands.OpenChapters(false);
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Events Occuring... Busy")});
}

// Files that are no chapters are refused before anything closes: File >
// Open of a text file and of a picture named ".chp" leaves the chapter, its
// card window, the tree and the latest layout as they were, says nothing of
// closing, and each box says why.
TEST_F(ChapterCommandsTest, FileOpenOfFilesThatAreNoChaptersClosesNothing)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    // An open, active card window is set up so that a close would leave a trace in the lists
    // checked below.
    windows.open = {uidOf(QStringLiteral("A"))};
    windows.active = windows.open.first();
    const QString text = folder + QStringLiteral("notachapter.chp");
    const QString picture = folder + QStringLiteral("holiday.chp");
    {
        QFile notes(text);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("Shopping: bread, milk, the chapter on bridges.\n");
    }
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // The format is named because Qt would otherwise guess it from the suffix, and ".chp" is no
    // picture suffix. The file is thus a real PNG under a chapter's name.
    ASSERT_TRUE(image.save(picture, "PNG"));
    ui->clear();
    ui->pushFiles({text, picture});
    commands.OpenChapters(true);
    EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Maths"))});
    EXPECT_EQ(windows.open, QStringList{uidOf(QStringLiteral("A"))});
    EXPECT_FALSE(windows.calls.contains(QStringLiteral("ResetDocks")));
    EXPECT_FALSE(windows.calls.contains(QStringLiteral("CloseAllCardWindows")));
    EXPECT_FALSE(QFile::exists(layouts.latestLayoutPath()));
    EXPECT_EQ(treeRows(), chapterRows());
    EXPECT_TRUE(ui->noticeTexts().isEmpty()) << ui->noticeTexts().join(u'|').toStdString();
    const QStringList boxes = ui->boxTexts();
    ASSERT_EQ(boxes.size(), 2);
    // The text file's reason is compared in full; for the picture below just the start is fixed,
    // with its path.
    EXPECT_EQ(boxes[0], QStringLiteral("Failed to open the chapter '%1': The file is not a chapter file.").arg(text));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Failed to open the chapter '%1': ").arg(picture)))
        << boxes[1].toStdString();
}

// A chapter open now may be chosen again with another: both are read, the
// open one after the close that its lock waits for.
TEST_F(ChapterCommandsTest, FileOpenMayChooseAnOpenChapterAgain)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    write(QStringLiteral("Art"), {QStringLiteral("B")});
    ui->clear();
    ui->pushFiles({pathOf(QStringLiteral("Maths")), pathOf(QStringLiteral("Art"))});
    commands.OpenChapters(true);
    // The list follows the order of the choice, although Maths is read after Art, once its old
    // copy is closed.
    EXPECT_EQ(chapterPaths(), (QStringList{pathOf(QStringLiteral("Maths")), pathOf(QStringLiteral("Art"))}));
    EXPECT_TRUE(windows.calls.contains(QStringLiteral("ResetDocks")));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'|').toStdString();
    EXPECT_EQ(treeRows(), chapterRows());
}

// The load's progress window turns the event loop: while it runs the busy
// flag is set, so a second File > Open inside it is refused, and the flag is
// down again once the load ends.
TEST_F(ChapterCommandsTest, NoSecondOpenStartsInsideALoad)
{
    write(QStringLiteral("Art"), {QStringLiteral("B")});
    write(QStringLiteral("Music"), {QStringLiteral("C")});
    // Counts the progress steps that saw the busy flag. Two chapters give two steps, so both the
    // count and the number of refusals below must be 2.
    int busyInside = 0;
    ui->whileProgressRuns([&](int) {
        busyInside += pc.flags().isBusy() ? 1 : 0;
        commands.OpenChapters(false);
    });
    ui->pushFiles({pathOf(QStringLiteral("Art")), pathOf(QStringLiteral("Music"))});
    commands.OpenChapters(false);
    // The hook refers to a local of this test, so it is taken off before that goes out of scope.
    ui->whileProgressRuns(nullptr);
    EXPECT_EQ(busyInside, 2);
    EXPECT_FALSE(pc.flags().isBusy());
    EXPECT_EQ(ui->boxTexts(), (QStringList{QStringLiteral("Events Occuring... Busy"),
                                           QStringLiteral("Events Occuring... Busy")}));
    EXPECT_EQ(chapterPaths(), (QStringList{pathOf(QStringLiteral("Art")), pathOf(QStringLiteral("Music"))}));
}

// The loading progress box is gone before a chapter that failed is reported,
// and each failure is reported once, after the chapters that did load.
TEST_F(ChapterCommandsTest, LoadingFailuresAreReportedAfterTheProgressBoxCloses)
{
    write(QStringLiteral("Art"), {QStringLiteral("B")});
    QFile bad(pathOf(QStringLiteral("Bad")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no chapter");
    // Closed now so that the text is on disk before the command reads the file.
    bad.close();
    // The good chapter stands between two bad ones, so stopping at the first failure would lose
    // Art and the second report.
    ui->pushFiles({pathOf(QStringLiteral("Bad")), pathOf(QStringLiteral("Art")), folder + QStringLiteral("missing.chp")});
    commands.OpenChapters(false);
    EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Art"))});
    QStringList reported;
    for (const auto &e : ui->entries())
        if (e.kind == platform::RecordingUiServices::Kind::Box) {
            // Takes the text between the first two quotes: "Failed to open the chapter
            // '/a/Bad.chp': ..." gives /a/Bad.chp.
            reported << e.text.section(u'\'', 1, 1);
            EXPECT_EQ(e.progressOpen, 0) << e.text.toStdString();
        }
    EXPECT_EQ(reported, (QStringList{pathOf(QStringLiteral("Bad")), folder + QStringLiteral("missing.chp")}));
}

// The Open dialog starts where the learner's chapters are: beside the active
// card's chapter, else the chapter last opened, else the documents folder;
// never in the folder the program was started from.
TEST_F(ChapterCommandsTest, TheOpenDialogStartsBesideTheCurrentChapter)
{
    // Searches backwards for the latest Open dialog and returns the folder it was given, or an
    // empty text if none was shown. Paths are cleaned on both sides, so a trailing slash makes no
    // difference.
    const auto lastFolder = [&] {
        for (qsizetype i = ui->entries().size() - 1; i >= 0; --i)
            if (ui->entries()[i].kind == platform::RecordingUiServices::Kind::OpenFiles)
                return QDir::cleanPath(ui->entries()[i].folder);
        return QString();
    };
    // The working directory is set to a folder that is none of the expected ones, so a dialog that
    // started there would be noticed.
    pc.folders().Settings().WorkingDirectory = home;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A test machine may have no documents folder; the home folder is then the expected start.
    const QString learners = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    write(QStringLiteral("Maths"), {QStringLiteral("A")});
    const QString other = testenv::freshFolder(QStringLiteral("elsewhere"));
    testchapters::create(other + QStringLiteral("Art.chp"), {QStringLiteral("B")});
    // The folder is held by the class, not by a chapter, so a value left by an earlier test would
    // otherwise decide the first dialog.
    Chapter::setChapterFolder(QString()); // nothing opened or named yet

    ui->pushFiles({pathOf(QStringLiteral("Maths"))});
    commands.OpenChapters(false);
    EXPECT_EQ(lastFolder(), QDir::cleanPath(learners));

    ui->pushFiles({other + QStringLiteral("Art.chp")});
    commands.OpenChapters(false);
    // The dialog for Art still starts beside Maths, since it is shown before Art is loaded.
    EXPECT_EQ(lastFolder(), QDir::cleanPath(folder));
    ASSERT_EQ(pc.chapters().Chapters().size(), 2u);

    // Art was opened last, so card A shows that the active card's chapter wins over the last one
    // opened; card B then leads to the other folder.
    for (const auto &[card, expected] : {std::pair{"A", folder}, std::pair{"B", other}}) {
        windows.active = uidOf(QString::fromLatin1(card));
        // An empty UID would mean no active card, and B would then pass by the fallback alone,
        // because Art was opened last.
        ASSERT_FALSE(windows.active.isEmpty()) << card;
        commands.OpenChapters(false);
        EXPECT_EQ(lastFolder(), QDir::cleanPath(expected)) << card;
    }
}

TEST_F(ChapterCommandsTest, SaveAsNeedsARecognisableCardAndRenamesTheChapterRow)
{
    // First there is no active card, then one whose UID is in no open chapter. The two cases have
    // messages of their own, and neither gets as far as asking for a path.
    commands.SaveActiveChapter();
    windows.active = QStringLiteral("99999999991234");
    commands.SaveActiveChapter();
    EXPECT_EQ(ui->boxTexts(), (QStringList{QStringLiteral("Need to have card open to indicate Chapter"),
                                           QStringLiteral("Need to have recognisable card open to indicate Chapter")}));
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    windows.active = uidOf(QStringLiteral("A"));
    EXPECT_EQ(commands.CurrentChapterPath(), pathOf(QStringLiteral("Maths")));
    // The path given here becomes the chapter's own, so the tree row and the current path must
    // change with it.
    ui->pushText(folder + QStringLiteral("Renamed.chp"));
    ASSERT_TRUE(commands.SaveActiveChapter());
    EXPECT_EQ(maths.GetPath(), folder + QStringLiteral("Renamed.chp"));
    EXPECT_EQ(tree().List().rowText(0), maths.DisplayName(true));
    EXPECT_EQ(commands.CurrentChapterPath(), folder + QStringLiteral("Renamed.chp"));
}
