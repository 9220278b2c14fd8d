/*
 * Drives the knowledge tree window through its list's rows and signals and checks what follows.
 * The chapters held by the program controller are the reference: Fill() builds rows from them, a
 * drop writes the order of the rows back to them, and rows that make no sense are replaced by a
 * refill. Other actions do not touch the chapters themselves but queue requests, which the tests
 * take out and compare as text. Each row carries the UID of its chapter or card, which is how a
 * card is found again after rows have moved. After a card is inserted into a chapter, the cards
 * must be renumbered before its row is added, since a card's number is also its row.
 */
#include "tools/DlgKnowledgeTree.h"

#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "model/Assoc.h"
#include "platform/treelist/CTList.h"
#include "platform/treelist/VirtualKeys.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/RecordingStudyResults.h"
#include "tests/support/QueuedRequests.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeRows.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <limits>

using testchapters::findCard;

namespace {

// The controller is declared before the window and therefore outlives it, which the window needs
// because it works on the controller's jobs and chapters.
struct KnowledgeTreeWindow : ModelFixture
{
    ProgramController pc{testenv::freshFolder(QStringLiteral("kt"))};
    std::unique_ptr<DlgKnowledgeTree> tree;

    // The card text "B>A" makes B a child of A. The chapter belongs to the controller, so the
    // returned reference ends when the chapters are closed.
    Chapter &add(const QString &name, const QStringList &cards)
    {
        return *pc.chapters().AddChapter(testchapters::make(QStringLiteral("/c/%1.chp").arg(name), cards));
    }
    // Calling this again replaces the window with a new one filled from the chapters as they are
    // now.
    void open()
    {
        tree = std::make_unique<DlgKnowledgeTree>(pc.jobs(), pc, pc, pc);
        tree->resize(300, 400);
        tree->Fill();
    }
    platform::CTList &list() { return tree->List(); }
    // The first chapter with a card of this title wins, so tests use different titles across
    // chapters. An unknown title gives an empty UID.
    QString uidOf(const QString &title)
    {
        for (const auto &chapter : pc.chapters().Chapters())
            if (Card *card = findCard(*chapter, title))
                return card->GetCompUID();
        return {};
    }
    // Looks the row up afresh on each call, so the result is right even after rows were inserted
    // or moved.
    int rowOf(const QString &title) { return tree->rowOfUid(uidOf(title)); }
    void select(std::initializer_list<int> rows) { testenv::selectRows(list(), rows); }
    // Takes the waiting requests out of the queue, so a call whose result is ignored clears what
    // earlier steps left.
    QStringList requests() { return testenv::takeRequests(pc); }
    // Every row as "parent:text", which the chapters must agree with.
    QStringList rows() { return testenv::treeRows(list()); }
    QStringList expectedRows() { return testenv::chapterRows(pc); }
};

// The text of the request to open a card, for comparison with what was queued.
QString card(const QString &uid) { return Request(u"ActivateCard").Text(QStringLiteral("CompUIDOfCard"), uid); }

} // namespace

TEST_F(KnowledgeTreeWindow, FillShowsChaptersAndLiveCardsWithTheirUids)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A")});
    add(QStringLiteral("Art"), {QStringLiteral("C")});
    open();
    EXPECT_EQ(rows(), expectedRows());
    // The number before the colon is the parent's row, -1 for a chapter. B is a child of A and A
    // stands in row 1, so B reads "1:B".
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("-1:Maths   (/c/Maths.chp)"), QStringLiteral("0:A"),
                                   QStringLiteral("1:B"), QStringLiteral("-1:Art   (/c/Art.chp)"), QStringLiteral("3:C")}));
    EXPECT_EQ(list().rowData(0), pc.chapters().Chapters()[0]->GetCompUID());
    EXPECT_EQ(list().rowData(2), uidOf(QStringLiteral("B")));
    // Every card row carries its card's number.
    EXPECT_EQ(findCard(*pc.chapters().Chapters()[1], QStringLiteral("C"))->scratch().cardNumber, 4);
}

// The current card is kept by its UID: rows inserted before it, a refill or
// a reorder never move the "current" picture onto another card.
TEST_F(KnowledgeTreeWindow, TheCurrentCardKeepsItsMarkWhenRowsMove)
{
    Chapter &maths = add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    open();
    tree->MarkCurrentRow(rowOf(QStringLiteral("B")), 0);
    ASSERT_EQ(tree->CurrentRow(), 2);
    // Equal cache keys mean the same picture, so these two keys tell the current row's picture
    // from a plain one without comparing pixels.
    const qint64 currentKey = list().rowIcon(2).cacheKey();
    const qint64 plainKey = list().rowIcon(1).cacheKey();

    // A card inserted before A: every row below moves down by one.
    auto fresh = maths.NewCard();
    fresh->SetTitle(QStringLiteral("N"));
    // Kept as a plain pointer, because the chapter takes over the card in the next step.
    Card *n = fresh.get();
    ASSERT_TRUE(maths.InsertCard(fresh, findCard(maths, QStringLiteral("A")), -1));
    // Must come before the row is inserted, so that each card's number matches its row again.
    pc.chapters().NumberChaptersAndCards();
    ASSERT_TRUE(tree->InsertCardRow(*n, findCard(maths, QStringLiteral("A")), -1));
    EXPECT_EQ(rows(), expectedRows());
    // B moved from row 2 to row 3. A window that remembered the row number would now mark A.
    EXPECT_EQ(tree->CurrentRow(), 3);
    EXPECT_EQ(list().rowIcon(3).cacheKey(), currentKey);

    // Marking the next card puts the former one back to its plain picture.
    tree->MarkCurrentRow(rowOf(QStringLiteral("C")), 0);
    EXPECT_EQ(list().rowIcon(3).cacheKey(), plainKey);
    EXPECT_EQ(list().rowIcon(4).cacheKey(), currentKey);
    EXPECT_EQ(list().selectedCount(), 1);
    EXPECT_TRUE(list().isSelected(4));

    // The same row again changes nothing, not even the selection.
    list().clearSelection();
    tree->MarkCurrentRow(4, 1);
    EXPECT_EQ(list().selectedCount(), 0);

    // A refill keeps the mark on the card.
    tree->Fill();
    EXPECT_EQ(tree->CurrentRow(), rowOf(QStringLiteral("C")));
    EXPECT_EQ(list().rowIcon(tree->CurrentRow()).cacheKey(), currentKey);

    // Rows that do not exist are refused, negative ones too.
    tree->MarkCurrentRow(-1, 0);
    tree->MarkCurrentRow(99, 0);
    EXPECT_EQ(tree->CurrentRow(), rowOf(QStringLiteral("C")));
}

TEST_F(KnowledgeTreeWindow, NewCardRowsInEveryPositionAgreeWithTheChapter)
{
    // Reference B has a child D, so "as child" meets a row with children.
    const struct
    {
        // Where the new card goes: -1 before the reference, 1 after it and its children on the
        // same level, 0 as its first child, 2 at the end of the chapter with no reference.
        int mode;
        const char *reference;
        // The cards in chapter order, each with its parent: "N<B" lies under B, "A<-" is at the
        // top level.
        QStringList shape;
    } cases[] = {
        {0, "B", {"A<-", "B<-", "N<B", "D<B", "C<-"}},
        {0, "C", {"A<-", "B<-", "D<B", "C<-", "N<C"}},
        {1, "B", {"A<-", "B<-", "D<B", "N<-", "C<-"}},
        {-1, "B", {"A<-", "N<-", "B<-", "D<B", "C<-"}},
        {-1, "D", {"A<-", "B<-", "N<B", "D<B", "C<-"}},
        {2, nullptr, {"A<-", "B<-", "D<B", "C<-", "N<-"}},
    };
    for (const auto &c : cases) {
        pc.chapters().CloseAllChapters();
        // This chapter takes rows 0 and 1, so in Maths a card's place in its chapter differs from
        // its row, and mixing the two up would show.
        add(QStringLiteral("Other"), {QStringLiteral("X")});
        Chapter &maths = add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B"),
                                                       QStringLiteral("D>B"), QStringLiteral("C")});
        open();
        Card *reference = c.reference ? findCard(maths, QString::fromLatin1(c.reference)) : nullptr;
        auto fresh = maths.NewCard();
        fresh->SetTitle(QStringLiteral("N"));
        Card *n = fresh.get();
        ASSERT_TRUE(maths.InsertCard(fresh, reference, c.mode));
        // The row is inserted by the new numbers, so the chapter is changed first, then numbered,
        // then the row added.
        pc.chapters().NumberChaptersAndCards();
        EXPECT_TRUE(tree->InsertCardRow(*n, reference, c.mode)) << c.mode << c.reference;
        EXPECT_EQ(testchapters::shape(maths), c.shape);
        EXPECT_EQ(rows(), expectedRows()) << c.mode << c.reference;
        EXPECT_EQ(list().rowData(n->scratch().cardNumber), n->GetCompUID());
        // The new row is drawn as the rows Fill makes: the card's picture,
        // and its text where the texts of rows at its depth start.
        const int row = n->scratch().cardNumber;
        // The comparison row must lie at the same depth: A for a top-level card, D for a child. D
        // also serves when N lies under C, as only the depth matters.
        const QString siblingTitle = QString::fromLatin1(n->GetParentUID().isNull() ? "A" : "D");
        const int sibling = tree->rowOfUid(findCard(maths, siblingTitle)->GetCompUID());
        tree->show();
        // Both branches are opened so that the new row and the one it is compared with have a
        // place on the screen to measure.
        list().setExpanded(tree->rowOfUid(findCard(maths, QStringLiteral("B"))->GetCompUID()), true);
        list().setExpanded(list().parentRow(row), true);
        EXPECT_FALSE(list().rowIcon(row).isNull()) << c.mode << c.reference;
        EXPECT_EQ(list().rowIcon(row).cacheKey(), list().rowIcon(sibling).cacheKey()) << c.mode << c.reference;
        EXPECT_EQ(list().rowRect(row).left(), list().rowRect(sibling).left()) << c.mode << c.reference;
        tree->hide();
    }
}

TEST_F(KnowledgeTreeWindow, DeleteCardRowRemovesOnlyAChildlessCardRowNamedRight)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A"), QStringLiteral("C")});
    open();
    // The UIDs are read before any row is deleted. Both the row and the UID are passed to the
    // window, and the two have to agree.
    const QString a = uidOf(QStringLiteral("A")), c = uidOf(QStringLiteral("C"));
    EXPECT_FALSE(tree->DeleteCardRow(-1, a));
    EXPECT_FALSE(tree->DeleteCardRow(99, a));
    EXPECT_FALSE(tree->DeleteCardRow(3, a));                         // another card's row
    EXPECT_FALSE(tree->DeleteCardRow(0, pc.chapters().Chapters()[0]->GetCompUID())); // a chapter row
    // The four refusals so far are silent. Only a card that still has children gets a message, as
    // the next call shows.
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    EXPECT_FALSE(tree->DeleteCardRow(1, a));
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgKnowledgeTree::kHasChildrenMessage});
    // The chapter and its three cards are all still there after the refusals.
    EXPECT_EQ(list().rowCount(), 4);
    EXPECT_TRUE(tree->DeleteCardRow(3, c));
    EXPECT_EQ(list().rowCount(), 3);
}

TEST_F(KnowledgeTreeWindow, OpeningNeedsExactlyOneCardRow)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    open();
    select({1, 2});
    tree->ActivateSelected();
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgKnowledgeTree::kOpenOneNotice});
    // A single chapter row is not a card, so nothing is requested.
    select({0});
    tree->ActivateSelected();
    EXPECT_TRUE(requests().isEmpty());
    // A double click on a card row asks for its card window.
    select({2});
    Q_EMIT list().rowDoubleClicked();
    EXPECT_EQ(requests(), QStringList{card(uidOf(QStringLiteral("B")))});
}

// The card of a double-clicked row opens on the next turn of the event loop,
// without waiting for the main window's tick.
TEST_F(KnowledgeTreeWindow, ADoubleClickedCardOpensWithoutWaitingForATick)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    open();
    QStringList ran;
    // Stands in for the program's own handling of requests and records what is waiting when it is
    // called.
    pc.setRequestProcessor([&] { ran += requests(); });
    select({2});
    Q_EMIT list().rowDoubleClicked();
    // One turn of the event loop has to be enough, because no timer or tick is run here.
    QCoreApplication::processEvents();
    // The processor refers to a local list, while the controller lives on after this test's body,
    // so it is removed first.
    pc.setRequestProcessor({});
    EXPECT_EQ(ran, QStringList{card(uidOf(QStringLiteral("B")))});
}

TEST_F(KnowledgeTreeWindow, KeysEditCardTitlesAndPointChapterNamesToSaveAs)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A")});
    open();
    namespace vk = platform::vk;
    const struct
    {
        int row;
        int key;
        // Whether the window handled the key itself. If not, the list goes on with its normal
        // handling, which the arrow keys need.
        bool consumed;
        bool editing;
        QStringList boxes, notices;
    } cases[] = {
        {0, 'K', true, false, {DlgKnowledgeTree::kChapterNameMessage}, {}},
        {1, vk::Delete, true, false, {}, {DlgKnowledgeTree::kDeleteCardNotice}},
        {1, vk::Shift, false, false, {}, {}},
        {1, vk::Down, false, false, {}, {}}, // navigation keys still move through the rows
        {0, vk::Down, false, false, {}, {}},
        {1, 'K', true, true, {}, {}},
    };
    for (const auto &c : cases) {
        ui->clear();
        // Closes an edit left open by the case before, without taking its text, so that
        // isEditing() speaks for this key alone.
        list().endEdit(false);
        select({c.row});
        bool consumed = false;
        Q_EMIT list().keyPressed(c.key, 0, consumed);
        EXPECT_EQ(consumed, c.consumed) << c.row << " " << c.key;
        EXPECT_EQ(list().isEditing(), c.editing) << c.row << " " << c.key;
        EXPECT_EQ(ui->boxTexts(), c.boxes);
        EXPECT_EQ(ui->noticeTexts(), c.notices);
    }
    // The last case leaves the title edit open. It is dropped here so that the check after the
    // command starts without an edit.
    list().endEdit(false);
    // "Edit Title" on a chapter row gives the message too, on a card row the edit.
    select({0});
    ui->clear();
    tree->RunCommand(DlgKnowledgeTree::kEditTitle);
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgKnowledgeTree::kChapterNameMessage});
    EXPECT_FALSE(list().isEditing());
}

TEST_F(KnowledgeTreeWindow, AnAcceptedTitleIsRequestedAndOneWithAmpersandOrLessThanIsDropped)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A")});
    open();
    const QString a = uidOf(QStringLiteral("A"));
    // A dropped title leaves the row's old text in place and sends no request.
    for (const QString &bad : {QStringLiteral("R&D"), QStringLiteral("x<y")}) {
        ASSERT_TRUE(list().beginEdit(1));
        list().editor()->setText(bad);
        list().endEdit(true);
        EXPECT_EQ(list().rowText(1), QStringLiteral("A")) << bad.toStdString();
    }
    EXPECT_TRUE(requests().isEmpty());
    ASSERT_TRUE(list().beginEdit(1));
    // The > sign is allowed, unlike < and &.
    list().editor()->setText(QStringLiteral("Algebra > all"));
    list().endEdit(true);
    // The edit does not rename the card itself. It queues the card's UID and the new title for the
    // controller to carry out.
    EXPECT_EQ(requests(), QStringList{Request(u"ChangeTitle")
                                          .Text(QStringLiteral("CompUIDOfElement"), a)
                                          .Text(QStringLiteral("NewName"), u"Algebra > all")
                                          .ToString()});
}

// Dropped rows are read back at once: the chapters take the new order and
// parents, and the saved file has them.
TEST_F(KnowledgeTreeWindow, DroppedRowsReorderTheChapterAtOnceAndTheSavedFileHasIt)
{
    // A real folder, because this chapter is saved and read back at the end.
    const QString folder = testenv::freshFolder(QStringLiteral("kt-drag"));
    Chapter *maths = pc.chapters().AddChapter(testchapters::create(
        folder + QStringLiteral("Maths.chp"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    ASSERT_TRUE(maths);
    open();
    tree->MarkCurrentRow(rowOf(QStringLiteral("A")), 0);

    // A chapter row in the selection refuses the drag.
    select({0, 1});
    // The window answers by setting this flag through the signal's reference, and the list would
    // then give up the drag.
    bool refuse = false;
    Q_EMIT list().dragStarting(refuse);
    EXPECT_TRUE(refuse);
    EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("Cannot Drag Chapters")});

    // C dropped onto A becomes A's last child; B stays on top.
    select({3});
    // Row 1 is A. This moves the rows alone; the chapter does not follow until rowsDropped is
    // sent.
    ASSERT_TRUE(list().model().moveSelected(1, platform::DropMark::Onto));
    Q_EMIT list().rowsDropped();
    EXPECT_EQ(testchapters::shape(*maths), (QStringList{"A<-", "C<A", "B<-"}));
    EXPECT_EQ(rows(), expectedRows());
    // The order is rebuilt from the dropped rows, but the mark must stay on the same card.
    EXPECT_EQ(tree->CurrentRow(), rowOf(QStringLiteral("A")));
    ASSERT_TRUE(maths->Save());
    // Closes the chapter in memory first, so the order checked below can have come only from the
    // file.
    pc.chapters().CloseAllChapters();
    Chapter reread;
    reread.SetPath(folder + QStringLiteral("Maths.chp"));
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(testchapters::shape(reread), (QStringList{"A<-", "C<A", "B<-"}));
}

TEST_F(KnowledgeTreeWindow, RowsThatNoLongerNameTheChaptersAreRefusedAndRefilled)
{
    Chapter &maths = add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    open();
    // B dragged above the chapter row becomes a top-level row: no chapter.
    select({2});
    // Dropped above row 0, B has no chapter row over it and cannot be assigned to any chapter.
    ASSERT_TRUE(list().model().moveSelected(0, platform::DropMark::Above));
    Q_EMIT list().rowsDropped();
    // The chapter keeps its cards and their order, and the rows are built from it again, so the
    // faulty drop disappears from the view.
    EXPECT_EQ(testchapters::shape(maths), (QStringList{"A<-", "B<-"}));
    EXPECT_EQ(rows(), expectedRows());
}

TEST_F(KnowledgeTreeWindow, DropMarksFollowThePointer)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A")});
    open();
    tree->show();
    // A row in a closed branch has no place on the screen, and the positions below are derived
    // from the rows' rectangles.
    list().setExpanded(0, true);
    const QRect card = list().rowRect(1), chapter = list().rowRect(0);
    ASSERT_FALSE(card.isEmpty());
    const struct
    {
        int row;
        QPoint at;
        bool refuse;
        // The mark expected at this point. On a card row, left of its text, the top edge gives 2
        // and the bottom edge 3; over the text it is 1. A chapter row gives 1 even to the left of
        // its text. The -1 of the refused case is not compared.
        int mark;
    } cases[] = {
        {-1, QPoint(1, 1), true, -1},
        {1, QPoint(card.left() - 1, card.top()), false, 2},
        {1, QPoint(card.left() - 1, card.bottom()), false, 3},
        {1, QPoint(card.left() + 2, card.top()), false, 1},
        {0, QPoint(chapter.left() - 1, chapter.top()), false, 1},
    };
    for (const auto &c : cases) {
        list().setDropMark(1);
        bool refuse = false;
        Q_EMIT list().dragMoving(c.row, c.at, refuse);
        EXPECT_EQ(refuse, c.refuse) << c.row;
        if (!c.refuse) {
            EXPECT_EQ(list().dropMark(), c.mark) << c.row << " " << c.at.x() << "," << c.at.y();
        }
    }
}

TEST_F(KnowledgeTreeWindow, AutoSaveAsksForTheBackupOnlyInNavigation)
{
    // Set before the window is made, as its timer takes the period from here: 7 minutes are
    // 420,000 ms.
    pc.folders().Data().tStandardBackupInMins = 7;
    open();
    EXPECT_EQ(tree->autoSaveTimer().interval(), 7 * 60000);
    EXPECT_TRUE(tree->autoSaveTimer().isActive());

    pc.SetMode(ProgramController::Testing, 20);
    // Changing the mode may queue requests of its own. They are taken out so that what remains
    // comes from onAutoSave().
    requests();
    tree->onAutoSave();
    EXPECT_TRUE(requests().isEmpty());
    // Outside navigation the backup is put off: the timer comes back after the retry time instead
    // of a whole period.
    EXPECT_EQ(tree->autoSaveTimer().interval(), DlgKnowledgeTree::kRetryAutoSaveMs);

    pc.SetMode(ProgramController::Navigation, 0);
    requests();
    tree->onAutoSave();
    EXPECT_EQ(requests(), QStringList{Request(u"NotifyTimeForStandardBackup").ToString()});
    // Once the backup has been requested, the timer returns to the full period.
    EXPECT_EQ(tree->autoSaveTimer().interval(), 7 * 60000);
    EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("Auto Save Occurring")});
}

TEST(KnowledgeTreeAutoSave, PeriodIsAtLeastAMinuteAndNeverOverflows)
{
    // Less than a minute, even a negative setting, counts as one. The interval is an int, at most
    // 2,147,483,647 ms: 35,791 minutes give 2,147,460,000 and still fit, while 35,792 would give
    // 2,147,520,000 and are held at the maximum.
    const struct
    {
        std::int32_t minutes;
        int ms;
    } cases[] = {{0, 60000},
                 {-3, 60000},
                 {1, 60000},
                 {30, 1800000},
                 {35791, 35791 * 60000},
                 {35792, std::numeric_limits<int>::max()},
                 {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<int>::max()}};
    for (const auto &c : cases)
        EXPECT_EQ(DlgKnowledgeTree::autoSavePeriodMs(c.minutes), c.ms) << c.minutes;
}

TEST_F(KnowledgeTreeWindow, PopupInsertsOpenTheSelectedCardFirst)
{
    add(QStringLiteral("Maths"), {QStringLiteral("A")});
    open();
    select({1});
    const struct
    {
        int command;
        const char16_t *name;
    } cases[] = {{DlgKnowledgeTree::kInsertBefore, u"FileNewCardBefore"},
                 {DlgKnowledgeTree::kInsertAfter, u"FileNewCardAfter"},
                 {DlgKnowledgeTree::kInsertChild, u"FileNewCardAsChild"}};
    // The order of the two requests matters: the new card is placed relative to the open one, so
    // the selected card has to be opened before the command runs.
    for (const auto &c : cases) {
        tree->RunCommand(c.command);
        EXPECT_EQ(requests(), (QStringList{card(uidOf(QStringLiteral("A"))),
                                           Request(u"DoCommand").Text(QStringLiteral("Cmd"), QStringView(c.name))}));
    }
}

TEST_F(KnowledgeTreeWindow, HighlightedCardsOpenWithTheirLiveIdeasInResults)
{
    RecordingStudyResults results;
    pc.setStudyResults(&results);
    Chapter &maths = add(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    Chapter &art = add(QStringLiteral("Art"), {QStringLiteral("C")});
    Card *a = findCard(maths, QStringLiteral("A"));
    // A deleted idea that must not turn up in the results, although its card is selected.
    auto gone = std::make_unique<Idea>();
    gone->SetDeleted(true);
    a->AddObject(std::move(gone));
    open();
    // The chapter row adds nothing, and B is left out because it is not selected.
    select({rowOf(QStringLiteral("A")), 3 /* the chapter Art */, rowOf(QStringLiteral("C"))});
    tree->RunCommand(DlgKnowledgeTree::kOpenInResults);
    Card *c = findCard(art, QStringLiteral("C"));
    // Each card came with one idea of its own, which is its object 0. The list follows the order
    // of the rows.
    ASSERT_EQ(results.listed, (QList<CardObject *>{a->objectAt(0), c->objectAt(0)}));
    // The results need to know where an idea comes from, so its card and chapter are set before it
    // is handed over.
    EXPECT_EQ(results.listed[0]->scratch().owningCard, a);
    EXPECT_EQ(results.listed[0]->scratch().owningChapter, &maths);
    EXPECT_EQ(results.listed[1]->scratch().owningChapter, &art);
    // The recorder is local to this test, so the controller must let go of it before it is
    // destroyed.
    pc.setStudyResults(nullptr);
}

TEST_F(KnowledgeTreeWindow, TheHiddenButtonBringsEverySeenAssociationTenMinutesForward)
{
    Chapter &maths = add(QStringLiteral("Maths"), {QStringLiteral("A")});
    Card *a = findCard(maths, QStringLiteral("A"));
    // Times move back by 600 seconds. 0 stays 0, and a time that would reach less than 1 is held
    // at 1: 300 would wrap around in unsigned arithmetic, and 601 gives exactly 1.
    const std::uint32_t starts[] = {kNow, 0, 300, 601};
    const std::uint32_t expected[] = {kNow - 600, 0, 1, 1};
    QList<Assoc *> assocs;
    for (std::uint32_t start : starts) {
        auto assoc = std::make_unique<Assoc>();
        assoc->setNextTest(start);
        assocs << static_cast<Assoc *>(a->AddObject(std::move(assoc)));
    }
    assocs[0]->SetDeleted(true); // deleted ones move too
    // Cleared so that the check at the end shows the click itself marked the chapter as changed.
    maths.SetModified(false);
    open();
    QPushButton *button = tree->findChild<QPushButton *>(QStringLiteral("Button1003"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());
    // click() works on a hidden button as long as it is enabled.
    button->click();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(assocs[i]->getNextTest(), expected[i]) << starts[i];
    EXPECT_TRUE(maths.IsModified());
}

TEST_F(KnowledgeTreeWindow, ButtonsAndTheHyperlinkModeBackground)
{
    open();
    tree->findChild<QPushButton *>(QStringLiteral("Button1008"))->click();
    tree->findChild<QPushButton *>(QStringLiteral("Button1040"))->click();
    // Both clicks only queue requests, and these are taken together in the order of the clicks.
    EXPECT_EQ(requests(), (QStringList{Request(u"DoCommand").Text(QStringLiteral("Cmd"), u"FileSearch"),
                                       Request(u"ActivateDockWindow")
                                           .Text(QStringLiteral("NameOfDockWindow"), u"Revision and Testing")}));
    EXPECT_FALSE(tree->hasModeBackground());
    pc.SetMode(ProgramController::DefineHyperlink, 0);
    // Called directly here, after the mode is set, so the test does not rely on the window hearing
    // of the change by itself.
    tree->ApplyModeBackground();
    EXPECT_TRUE(tree->hasModeBackground());
    // grab() draws the window without showing it. The pixel is taken 2 in from the top right
    // corner, where the background is expected to show.
    const QImage shot = tree->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, 2), QColor(0xF0, 0xFF, 0xF0));
}
