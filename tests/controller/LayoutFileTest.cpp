/*
 * Checks the file that stores a workspace: window rectangle, docking stream, chapter paths, open
 * cards and expanded tree rows. Capture() fills the fields from the live program and Write()
 * stores them as text; Read() fills them from a file and Apply() brings the workspace into that
 * state. Apply() works on the chapters, the dock and the card windows, and uses a transit file in
 * the program folder for the docking stream. The tests follow these steps both ways and watch what
 * is left behind when one of them fails.
 */
#include "controller/LayoutFile.h"

#include "model/TagText.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockTool.h"
#include "tests/controller/WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

struct LayoutFileTest : WorkspaceFixture
{
    QString layoutPath = home + QStringLiteral("work.qlx");

    // Card windows as the main window would have them: one document window
    // per card, keyed by the card.
    void openWindows(const QStringList &titles)
    {
        // Both places are needed: the dock holds the document and windows.open the list of open
        // cards, with the card uid as the key in each. The order of the titles becomes the order
        // of the open cards.
        for (const QString &title : titles) {
            dock.addDocument(uidOf(title), title, nullptr);
            windows.open << uidOf(title);
        }
    }
    QString captured()
    {
        LayoutFile layout(pc, layoutPath);
        layout.Capture(dock, windows, &tree().List());
        EXPECT_TRUE(layout.Write());
        return layoutPath;
    }
};

} // namespace

TEST_F(LayoutFileTest, TextHasTheStoredOrderAndReadsBackEscapedValues)
{
    LayoutFile layout(pc, layoutPath);
    // The four values are left, top, right and bottom, while the text holds them as Top, Left,
    // Bottom, Right.
    layout.rect = {-5, 10, 700, 500};
    // The length is given because of the zero byte inside: 4 + 1 + 5 = 10 bytes. Made from the
    // literal alone, the array would end after "dock".
    layout.docking = QByteArray("dock\0bytes", 10);
    layout.chapterPaths = {QStringLiteral("/a/R&D <1>.chp"), QStringLiteral("/b.chp")};
    layout.openCards = {QStringLiteral("17000000011001")};
    // The expected element is made with the program's own binary writer, so the comparison below
    // checks where it stands in the text, not how the bytes are encoded.
    const QString dsl = [&] {
        QString out;
        XmlWriteBinary(QStringLiteral("DSL"), layout.docking.constData(), 10, out);
        return out;
    }();
    // In a value & becomes &a and < becomes &l, while > stays as it is, so "R&D <1>.chp" is stored
    // as "R&aD &l1>.chp".
    const QString head = QStringLiteral("<QWR Top>10</QWR Top><QWR Left>-5</QWR Left><QWR Bottom>500</QWR Bottom>"
                                        "<QWR Right>700</QWR Right>\r\n") +
                         dsl +
                         QStringLiteral("\r\n<chpt>/a/R&aD &l1>.chp</chpt><chpt>/b.chp</chpt>"
                                        "<OpenCard>17000000011001</OpenCard>");
    // Without expanded rows the element is left out, and none comes back.
    EXPECT_EQ(layout.ToText(), head);
    // This field holds ready markup, so its values are already escaped and ToText() adds only the
    // line break and the outer element. expandedKeys() undoes the escapes: "2&a3" comes back as
    // "2&3".
    layout.expandedItems = QStringLiteral("<E>1</E><E>2&a3</E>");
    EXPECT_EQ(layout.ToText(), head + QStringLiteral("<ExpandedTreeItems><E>1</E><E>2&a3</E>\r\n</ExpandedTreeItems>"));
    ASSERT_TRUE(layout.Write());
    EXPECT_EQ(readBytes(layoutPath), utf16(layout.ToText()));

    LayoutFile back(pc, layoutPath);
    ASSERT_TRUE(back.Read());
    EXPECT_EQ(back.rect, layout.rect);
    EXPECT_EQ(back.docking, layout.docking);
    EXPECT_EQ(back.chapterPaths, layout.chapterPaths);
    EXPECT_EQ(back.openCards, layout.openCards);
    EXPECT_EQ(back.expandedKeys(), (QStringList{QStringLiteral("1"), QStringLiteral("2&3")}));
    // Read and written again, the text stays the same (no growing line breaks).
    EXPECT_EQ(back.ToText(), layout.ToText());

    LayoutFile plain(pc, layoutPath);
    // Elements the reader does not know are passed over without an error, and they are not written
    // back.
    ASSERT_TRUE(plain.fromText(head + QStringLiteral("<QWR Middle>3</QWR Middle><Other>x</Other>")));
    EXPECT_TRUE(plain.expandedItems.isEmpty());
    EXPECT_EQ(plain.ToText(), head);
}

// The writer keeps to the reader's limits: a workspace past them still
// writes a layout that reads back, with the first chapters and cards.
TEST_F(LayoutFileTest, ALayoutPastTheLimitsIsWrittenWithinThemAndReadsBack)
{
    LayoutFile layout(pc, layoutPath);
    layout.docking = QByteArray("dock", 4);
    // The <= makes one path more than the limit, and the loop below one card more, so exactly the
    // last entry of each list has to be missing after reading.
    for (int i = 0; i <= LayoutContents::kMaxChapters; ++i)
        layout.chapterPaths << QStringLiteral("/c/%1.chp").arg(i);
    for (int i = 0; i <= LayoutContents::kMaxOpenCards; ++i)
        layout.openCards << QStringLiteral("%1").arg(17000000000000LL + i);
    ASSERT_TRUE(layout.Write());
    LayoutFile back(pc, layoutPath);
    ASSERT_TRUE(back.Read()) << back.LastError().toStdString();
    EXPECT_EQ(back.chapterPaths, layout.chapterPaths.mid(0, LayoutContents::kMaxChapters));
    EXPECT_EQ(back.openCards, layout.openCards.mid(0, LayoutContents::kMaxOpenCards));
}

TEST_F(LayoutFileTest, ANewLayoutIsNamedByANewUidInTheProgramFolder)
{
    // An empty path asks for a fresh name, which is built from a new uid and has no extension.
    LayoutFile layout(pc, QString());
    EXPECT_TRUE(layout.Path().startsWith(home + QStringLiteral("Layout17000000")));
    EXPECT_FALSE(layout.Path().contains(u'.'));
}

TEST_F(LayoutFileTest, ReadRefusesWhatIsNoLayoutAndChangesNothing)
{
    const QString fifo = home + QStringLiteral("fifo.qlx");
    // Opening a FIFO for reading normally blocks until somebody writes to it. Read() therefore has
    // to refuse it by its kind; otherwise this test would hang instead of fail.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = home + QStringLiteral("large.qlx");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize() sets the length without writing the content. Two bytes over the limit are one
        // UTF-16 unit.
        ASSERT_TRUE(file.resize(LayoutFile::kMaxFileBytes + 2));
    }
    QString many;
    for (int i = 0; i <= LayoutFile::kMaxChapters; ++i)
        many += QStringLiteral("<chpt>/c/%1.chp</chpt>").arg(i);
    const QString manyPath = home + QStringLiteral("many.qlx");
    QFile manyFile(manyPath);
    ASSERT_TRUE(manyFile.open(QIODevice::WriteOnly));
    manyFile.write(utf16(many));
    // Closing flushes the buffered text, which Read() then finds through the path.
    manyFile.close();

    for (const QString &path : {fifo, large, manyPath, home + QStringLiteral("missing.qlx"), home}) {
        LayoutFile layout(pc, path);
        // A value set beforehand shows whether a refused read touches the fields. It matters most
        // for the file with too many chapters, where good paths come before the one that breaks
        // the limit.
        layout.chapterPaths = {QStringLiteral("kept")};
        EXPECT_FALSE(layout.Read()) << path.toStdString();
        EXPECT_FALSE(layout.LastError().isEmpty()) << path.toStdString();
        EXPECT_EQ(layout.chapterPaths, QStringList{QStringLiteral("kept")});
    }
}

TEST_F(LayoutFileTest, ApplyRestoresChaptersCardWindowsInOrderAndExpandedRows)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A"), QStringLiteral("C")});
    open(QStringLiteral("Art"), {QStringLiteral("D")});
    // The rows are 0 Maths, 1 A, 2 B, 3 C, 4 Art, 5 D. Maths and A have children and are opened;
    // Art stays closed for comparison.
    tree().List().setExpanded(0, true);
    tree().List().setExpanded(1, true);
    openWindows({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D")});
    const QStringList cards = windows.open;
    captured();

    // The next workspace: Art is gone, another chapter is open instead.
    pc.chapters().takeChapter(pc.chapters().Chapters()[1].get());
    Chapter &other = open(QStringLiteral("Other"), {QStringLiteral("X")});
    // This change exists only in memory. If Apply() closed the chapter without saving, the check
    // on the file further down would find the old title X.
    other.CardAt(0)->SetTitle(QStringLiteral("X changed"));
    dock.closeAllDocuments();
    windows.open = {uidOf(QStringLiteral("X changed"))};
    tree().List().setExpanded(0, false);

    LayoutFile layout(pc, layoutPath);
    ASSERT_TRUE(layout.Read());
    windows.calls.clear();
    ASSERT_TRUE(layout.Apply(dock, windows));
    // Maths was open under the same path and is kept, not read again.
    EXPECT_EQ(pc.chapters().Chapters()[0].get(), &maths);
    EXPECT_EQ(chapterPaths(), (QStringList{pathOf(QStringLiteral("Maths")), pathOf(QStringLiteral("Art"))}));
    // The chapter left out was saved before it was closed.
    Chapter reread;
    reread.SetPath(pathOf(QStringLiteral("Other")));
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.CardAt(0)->Title(), QStringLiteral("X changed"));
    // The card windows come back in the same order, after the old ones went.
    EXPECT_EQ(windows.calls.first(), QStringLiteral("CloseAllCardWindows"));
    EXPECT_EQ(windows.open, cards);
    EXPECT_EQ(windows.calls.last(), QStringLiteral("RestoreCardWindow %1 D").arg(uidOf(QStringLiteral("D"))));
    EXPECT_EQ(treeRows(), chapterRows());
    EXPECT_TRUE(tree().List().isExpanded(0));
    EXPECT_TRUE(tree().List().isExpanded(1));
    EXPECT_FALSE(tree().List().isExpanded(4));
    // Rows of open cards show it; the others keep the plain card picture.
    platform::CTList &list = tree().List();
    // Copies of one icon share the cache key, which makes it usable for telling whether two rows
    // show the same picture.
    const qint64 open = list.rowIcon(tree().rowOfUid(uidOf(QStringLiteral("C")))).cacheKey();
    EXPECT_EQ(list.rowIcon(tree().rowOfUid(uidOf(QStringLiteral("A")))).cacheKey(), open);
    EXPECT_NE(list.rowIcon(tree().rowOfUid(uidOf(QStringLiteral("B")))).cacheKey(), open);
}

TEST_F(LayoutFileTest, AFailedWriteSaysSoAndLeavesNoFile)
{
    // The parent folder does not exist, so the file cannot be created there.
    LayoutFile layout(pc, home + QStringLiteral("no such folder/x.qlx"));
    EXPECT_FALSE(layout.Write());
    ASSERT_FALSE(ui->boxTexts().isEmpty());
    EXPECT_EQ(ui->boxTexts().first(), QStringLiteral("FailedSaveLayout"));
    EXPECT_FALSE(QFile::exists(layout.Path()));
}

TEST_F(LayoutFileTest, ACardThatIsGoneClosesItsWindowAndAChapterThatDoesNotLoadIsLeftOut)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    openWindows({QStringLiteral("A"), QStringLiteral("B")});
    LayoutFile layout(pc, layoutPath);
    layout.Capture(dock, windows, &tree().List());
    // Entry 1 is card B, as the windows were opened in the order A, B. The new uid belongs to no
    // card, so B's window has nothing to come back for.
    layout.openCards[1] = QStringLiteral("99999999991234");
    layout.chapterPaths << folder + QStringLiteral("missing.chp");
    windows.calls.clear();
    ASSERT_TRUE(layout.Apply(dock, windows));
    EXPECT_EQ(windows.open, QStringList{uidOf(QStringLiteral("A"))});
    EXPECT_EQ(dock.documentCount(), 1);
    // Documents count from 1, so this is the only one left.
    EXPECT_EQ(dock.documentAt(1)->key(), uidOf(QStringLiteral("A")));
    EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Maths"))});
}

// The chapters a layout names that cannot be opened are said in one box,
// however many; the others open.
TEST_F(LayoutFileTest, MissingChaptersOfALayoutAreNamedInOneBox)
{
    // The box lists up to 20 paths and then one line for the rest: 900 missing chapters give 20 +
    // 1 = 21 lines, the last saying "... and 880 more."
    const struct
    {
        int missing;
        int listedLines; // "... and n more." counted
    } cases[] = {{1, 1}, {3, 3}, {900, 21}};
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    LayoutFile layout(pc, layoutPath);
    layout.Capture(dock, windows, &tree().List());
    // With nothing open, Maths too has to be loaded from its file by each Apply(), or be kept from
    // the round before.
    pc.chapters().CloseAllChapters();
    for (const auto &c : cases) {
        QStringList missing;
        for (int i = 0; i < c.missing; ++i)
            missing << folder + QStringLiteral("gone%1.chp").arg(i);
        // The chapter that exists stands between missing ones, so a failure before it must not
        // stop the loading, and the failures after it still have to be counted. With one missing
        // path the last part is empty.
        layout.chapterPaths = missing.mid(0, 1) + QStringList{pathOf(QStringLiteral("Maths"))} + missing.mid(1);
        ui->clear();
        ASSERT_TRUE(layout.Apply(dock, windows)) << c.missing;
        EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Maths"))}) << c.missing;
        ASSERT_EQ(ui->boxCount(), 1) << c.missing;
        EXPECT_EQ(ui->lastBoxText(),
                  c.missing == 1
                      ? QStringLiteral("A chapter of the layout could not be opened; the rest of the layout is open.")
                      : QStringLiteral("%1 chapters of the layout could not be opened; the rest of the layout is open.")
                            .arg(c.missing));
        const QStringList lines = ui->lastBoxDetail().split(u'\n');
        EXPECT_EQ(lines.size(), c.listedLines) << c.missing;
        EXPECT_EQ(lines.first(), missing.first() + QStringLiteral(" (not found)"));
        if (c.missing > 20)
            EXPECT_EQ(lines.last(), QStringLiteral("... and %1 more.").arg(c.missing - 20));
    }
}

// A transit file that cannot take the stream (a folder, a read-only file)
// is left as it is; the layout still opens its chapters and cards, in the
// standard window arrangement, and the box names the file.
TEST_F(LayoutFileTest, AnUnusableTransitFileGivesTheStandardArrangementAndIsNamed)
{
    const QString transit = home + QStringLiteral("DSLLatest.dsl");
    const struct
    {
        const char *what;
        bool folder;
        const char *why;
    } cases[] = {{"a folder", true, "It is not a regular file."}, {"read-only", false, "It is read-only."}};
    for (const auto &c : cases) {
        pc.chapters().CloseAllChapters();
        // The flag makes the name differ between the cases (Maths1, then Maths0), so a chapter
        // from the first cannot pass for the one of the second.
        open(QStringLiteral("Maths%1").arg(c.folder), {QStringLiteral("A")});
        LayoutFile layout(pc, layoutPath);
        layout.Capture(dock, windows, &tree().List());
        pc.chapters().CloseAllChapters();
        // Whatever stands at the path has to go first: remove() takes a file, and rmdir() an empty
        // folder.
        QFile::remove(transit);
        QDir().rmdir(transit);
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(transit));
        } else {
            QFile f(transit);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("mine");
            f.close();
            ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
        }
        ui->clear();
        ASSERT_TRUE(layout.Apply(dock, windows)) << c.what << layout.LastError().toStdString();
        EXPECT_EQ(chapterPaths(), QStringList{pathOf(QStringLiteral("Maths%1").arg(c.folder))}) << c.what;
        // The tool window comes with the standard arrangement, so finding it shows that the dock
        // was not left without a layout.
        EXPECT_NE(dock.toolWindow(QStringLiteral("KnowledgeTree")), nullptr) << c.what;
        EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("The window arrangement of the layout could not be "
                                                             "written to \"DSLLatest.dsl\", so the standard "
                                                             "arrangement is used.")})
            << c.what;
        EXPECT_EQ(ui->lastBoxDetail(), QStringLiteral("File: %1\n%2").arg(transit, QLatin1String(c.why))) << c.what;
        if (c.folder) {
            EXPECT_TRUE(QFileInfo(transit).isDir());
        } else {
            QFile f(transit);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("mine"));
            // Write access is given back, so that no read-only file stays behind in the test
            // folder.
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

// The transit file is rewritten only when it holds another stream: opening
// the layout it came from again (every start) leaves the same file there.
TEST_F(LayoutFileTest, TheTransitFileIsRewrittenOnlyForAnotherStream)
{
    const QString transit = home + QStringLiteral("DSLLatest.dsl");
    // The inode number tells a file that was left alone from a new one put in its place, even when
    // the bytes are equal. It is 0 when there is no file.
    const auto inode = [&] {
        struct stat st{};
        return ::stat(QFile::encodeName(transit).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    LayoutFile layout(pc, layoutPath);
    layout.Capture(dock, windows, &tree().List());
    for (const bool other : {false, true}) {
        // The second round puts a foreign stream at the path. The block ends before Apply(), which
        // closes the file and so flushes its text.
        if (other) {
            QFile::remove(transit);
            QFile f(transit);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an older stream");
        }
        const ino_t before = inode();
        // A transit file has to be there before Apply(), as a missing one could not show whether
        // it was kept.
        ASSERT_NE(before, ino_t(0));
        ASSERT_TRUE(layout.Apply(dock, windows)) << other;
        QFile f(transit);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), layout.docking) << other;
        // The same stream keeps the inode. Another stream changes it, so the file is replaced by a
        // new one and not overwritten in place.
        EXPECT_EQ(inode() == before, !other) << other;
    }
}

// Everything that can fail is done before anything closes: a layout whose
// window arrangement cannot be read leaves the workspace as it was.
TEST_F(LayoutFileTest, AFailedApplyLeavesTheWorkspaceAsItWas)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    openWindows({QStringLiteral("A")});
    // The saved stream serves as a snapshot of the window arrangement, compared byte for byte
    // after the failed call.
    const QByteArray before = dock.saveLayout();
    LayoutFile layout(pc, layoutPath);
    layout.docking = "not a layout stream";
    // This path differs from the open chapter, so an Apply() that went on to the chapters would
    // have closed Maths.
    layout.chapterPaths = {pathOf(QStringLiteral("Elsewhere"))};
    windows.calls.clear();
    EXPECT_FALSE(layout.Apply(dock, windows));
    EXPECT_FALSE(layout.LastError().isEmpty());
    // No call at all was made, not even the closing of the card windows, which is otherwise the
    // first step.
    EXPECT_TRUE(windows.calls.isEmpty());
    EXPECT_EQ(windows.open, QStringList{uidOf(QStringLiteral("A"))});
    EXPECT_EQ(dock.saveLayout(), before);
    ASSERT_EQ(pc.chapters().Chapters().size(), 1u);
    EXPECT_EQ(pc.chapters().Chapters()[0].get(), &maths);
}

TEST_F(LayoutFileTest, AChapterLeftOutThatCannotBeSavedStaysOpen)
{
    // The empty path means the chapter has never had a file, so saving it leads to the question
    // for a name.
    Chapter *unsaved = pc.chapters().AddChapter(testchapters::make(QString(), {QStringLiteral("A")}));
    unsaved->SetModified(true);
    LayoutFile layout(pc, layoutPath);
    // The stream comes from the running dock and so can be read, while chapterPaths stays empty:
    // the one open chapter counts as left out and has to be saved before it may close.
    layout.docking = dock.saveLayout();
    // The answers are queued before Apply(), which uses them up as it asks. Refusing both does not
    // fail the call: it returns true and keeps the chapter open, so its cards are not lost.
    ui->pushText(std::nullopt);                   // Save As: cancelled
    ui->pushAnswer(platform::MsgResult::No);      // try again: no
    ASSERT_TRUE(layout.Apply(dock, windows));
    ASSERT_EQ(pc.chapters().Chapters().size(), 1u);
    EXPECT_EQ(pc.chapters().Chapters()[0].get(), unsaved);
    EXPECT_EQ(ui->boxTexts(), (QStringList{QStringLiteral("FailedToSaveChapterTryAgain?"),
                                           QStringLiteral("UnableToDeleteChapterFromOldLayoutAsHaveNotSaved")}));
}

TEST_F(LayoutFileTest, TheTutorialLayoutOpensItsChaptersFromTheProgramFolder)
{
    testchapters::create(home + QStringLiteral("Hands_On_Tutorial.chp"), {QStringLiteral("Welcome")});
    // The layout lies in another folder than the chapter, which shows that the chapter is looked
    // for in the program folder and not beside the layout.
    const QString elsewhere = testenv::freshFolder(QStringLiteral("tutorial-copy"));
    LayoutFile layout(pc, elsewhere + QStringLiteral("Tutorial_Layout.qlx"));
    layout.docking = dock.saveLayout();
    // Written on Windows, or on another machine.
    layout.chapterPaths = {QStringLiteral("C:\\Program Files\\Quillarbor\\Hands_On_Tutorial.chp"),
                           QStringLiteral("/opt/quillarbor/Hands_On_Tutorial.chp")};
    ASSERT_TRUE(layout.Apply(dock, windows));
    // Both name the one chapter in the program folder, which opens once.
    EXPECT_EQ(chapterPaths(), QStringList{home + QStringLiteral("Hands_On_Tutorial.chp")});
}
