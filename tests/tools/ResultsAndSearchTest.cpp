/*
 * Exercises the results window and the search window against chapters created in a fresh folder,
 * while the user interface and the shell are recorded instead of shown to anyone. ResultsFixture
 * builds two chapters, moves them into the controller and makes a results window on its jobs;
 * SearchFixture adds a search window whose hits land in that same list. The tests fill the list,
 * call the window's handlers or send key and mouse events, then compare cell texts, rows read
 * back, recorded prompts and notices, and the model objects. Raw pointers into a chapter end with
 * it, so what is needed later is copied before a chapter closes.
 */
#include "tools/DlgResultsAndOperations.h"
#include "tools/DlgSearch.h"
#include "tools/IdeaSearch.h"
#include "tools/ResultRows.h"

#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "model/RtfToPlainText.h"
#include "model/SystemUtils.h"
#include "platform/treelist/CTList.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/QueuedRequests.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeRows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using platform::MsgResult;

// An idea text as the rich text editor writes it.
QString rtf(const QString &body)
{
    // The header matters to the search tests: "ansi" and "fswiss" stand here as control words, and
    // a search for either must find nothing. The body goes in unescaped, so callers can pass
    // control words of their own, as the lonely idea does with bold and the cat idea with a
    // paragraph break.
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                          "\\viewkind4\\uc1\\pard\\f0\\fs20 %1\\par\r\n}\r\n")
        .arg(body);
}

// What the window frame adds around a shown window on each side.
QMargins frameMarginsOf(const QWidget &window)
{
    // QRect's right() and bottom() lie one pixel inside the true edge, but that offset is in both
    // rectangles and cancels out. With a frame starting at x 100 and its contents at x 108, the
    // left margin is 8. Ask once the window is shown, since the frame is not known before that.
    const QRect inner = window.geometry(), outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Two chapters in files of their own: "Words" with a card of three ideas
// (one of them the target of two associations), "Pets" with a card whose
// title and text hold characters that tag-text and the old row format
// treat specially, and a soft-deleted card.
struct ResultsFixture : ModelFixture
{
    QString folder = testenv::freshFolder(QStringLiteral("results"));
    ProgramController pc{testenv::freshFolder(QStringLiteral("results-home"))};
    // From here to a3 the pointers own nothing: the chapters belong to the controller once added,
    // and the cards, ideas and associations to their chapter. A test that closes pets sets that
    // one pointer to null, but petCard, cat and a3 then dangle and must not be used.
    Chapter *words = nullptr;
    Chapter *pets = nullptr;
    Card *wordCard = nullptr;
    Card *petCard = nullptr;
    Card *goneCard = nullptr;
    Idea *vocabulary = nullptr; // target of a1 and a2
    Idea *category = nullptr;
    Idea *cat = nullptr;
    Idea *lonely = nullptr; // no association
    Assoc *a1 = nullptr, *a2 = nullptr, *a3 = nullptr;
    // Declared after pc so that it is destroyed first, as it is built on pc.jobs().
    std::unique_ptr<DlgResultsAndOperations> results;
    // The answer to the window's question about the shift. The hook reads it at the time of the
    // call, so a test can set it after the window is built and change it between two shifts; it
    // starts out empty.
    std::optional<TestTimeShift> shiftAnswer;

    // Both chapters are filled and their files created while they are still local; then they move
    // into the controller, and the pointers it returns are kept. Failures are reported with EXPECT
    // because gtest's fatal ASSERT macros cannot be used in a constructor.
    ResultsFixture()
    {
        auto w = std::make_unique<Chapter>();
        w->SetPath(folder + QStringLiteral("Words.chp"));
        wordCard = addCard(*w, QStringLiteral("Vocab"));
        // The order of adding counts. The first idea becomes the card's first object, and a1 goes
        // in before a2, which makes a2 the last association found for vocabulary.
        vocabulary = addIdea(*wordCard, rtf(QStringLiteral("vocabulary list")));
        category = addIdea(*wordCard, rtf(QStringLiteral("a category of things")));
        lonely = addIdea(*wordCard, rtf(QStringLiteral("\\b alone\\b0")));
        a1 = addAssoc(*wordCard, *category, *vocabulary, kNow + 3600, 2, 40);
        a2 = addAssoc(*wordCard, *lonely, *vocabulary, kNow + 7200, 3, 60);
        auto p = std::make_unique<Chapter>();
        p->SetPath(folder + QStringLiteral("Pets.chp"));
        petCard = addCard(*p, QStringLiteral("x^2 & <y>\nz"));
        // "cat" is followed by "^" here, and the exact-word search for "cat" must still find it,
        // so "^" has to count as the end of a word. This idea is object 0 of its card and the dog
        // idea object 1, which the history test relies on.
        cat = addIdea(*petCard, rtf(QStringLiteral("the cat^sat & <ran>\\par away")));
        Idea *dog = addIdea(*petCard, rtf(QStringLiteral("dog")));
        a3 = addAssoc(*petCard, *dog, *cat, 0, 0, 40); // never seen
        goneCard = addCard(*p, QStringLiteral("Gone"));
        // Holds "cat" as well as "gone", so a search that looked into deleted cards would show up
        // in the searches for either word.
        addIdea(*goneCard, rtf(QStringLiteral("a gone cat")));
        goneCard->SetDeleted(true);
        for (auto *chapter : {w.get(), p.get()})
            EXPECT_TRUE(chapter->ChooseNameAndCreate(true));
        words = pc.chapters().AddChapter(std::move(w));
        pets = pc.chapters().AddChapter(std::move(p));
        DlgResultsAndOperations::Hooks hooks;
        hooks.askShift = [this] { return shiftAnswer; };
        results = std::make_unique<DlgResultsAndOperations>(pc.jobs(), std::move(hooks));
        results->resize(1100, 430);
    }

    static Card *addCard(Chapter &chapter, const QString &title)
    {
        // The raw pointer is taken before InsertCard, which receives the unique_ptr by reference
        // and takes the card into the chapter. The pointer returned is good for as long as the
        // chapter lives.
        std::unique_ptr<Card> card = chapter.NewCard();
        card->SetTitle(title);
        Card *held = card.get();
        EXPECT_TRUE(chapter.InsertCard(card, nullptr, 2));
        return held;
    }
    static Idea *addIdea(Card &card, const QString &text)
    {
        // The idea gets its UID before it joins the card, and rows, associations and requests
        // later name it by that UID. The first idea added to a card without a first object becomes
        // that object; later ones leave it alone.
        auto idea = std::make_unique<Idea>();
        idea->AssignNewUID(false);
        idea->SetText(text);
        auto *held = static_cast<Idea *>(card.AddObject(std::move(idea)));
        if (!card.GetFirstObject())
            card.SetFirstObject(held);
        return held;
    }
    static Assoc *addAssoc(Card &card, Idea &, Idea &to, std::uint32_t next, int index, int weight)
    {
        // The association points at its target by UID and not by address, so the target must
        // already have its UID, as addIdea sees to. A next test of 0 stands for an item that was
        // never seen.
        auto assoc = std::make_unique<Assoc>();
        assoc->AssignNewUID(false);
        assoc->setUIDLinkedTo(to.GetCompUID());
        assoc->setSchedule(next, index);
        assoc->SetWeight(weight);
        return static_cast<Assoc *>(card.AddObject(std::move(assoc)));
    }

    platform::CTList &list() { return results->List(); }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < list().rowCount(); ++r)
            out << list().cellText(r, c);
        return out;
    }
    void selectRows(std::initializer_list<int> rows) { testenv::selectRows(list(), rows); }
    QStringList requests() { return testenv::takeRequests(pc); }
    // The chapter as its file holds it now, read by a fresh chapter after
    // the program's save of modified chapters and the chapter's close.
    std::unique_ptr<Chapter> savedAndReloaded(Chapter *&chapter)
    {
        // The path is copied out first because the chapter is destroyed a few lines on. Each
        // pointer into it dangles from then on, so callers copy the UID of what they want to look
        // at and find it again in the chapter returned. EXPECT is used throughout, since ASSERT
        // needs a function returning void.
        const QString path = chapter->GetPath();
        EXPECT_TRUE(chapter->IsModified()) << "an unmarked change is never saved";
        EXPECT_TRUE(chapter->Save());
        // Taking the chapter out hands over its ownership, and reset() destroys it at once. The
        // reload below therefore reads from the file and cannot be answered from the object that
        // was saved.
        pc.chapters().takeChapter(chapter).reset();
        chapter = nullptr;
        auto again = std::make_unique<Chapter>();
        again->SetPath(path);
        EXPECT_TRUE(again->Load());
        return again;
    }
    static Assoc *assocIn(const Chapter &chapter, const CompUID &uid)
    {
        // The kind is checked before the cast because a UID lookup can return other card objects,
        // such as an idea. A UID that no card holds gives a null pointer, which callers check for
        // before use.
        for (Card *card : chapter.Cards())
            if (CardObject *o = card->FindObjectByUID(uid, false); o && o->Kind() == CardObject::KindAssoc)
                return static_cast<Assoc *>(o);
        return nullptr;
    }
};

} // namespace

// ---- rows

TEST(ResultRows, IntervalTextsByMagnitude)
{
    // Two units at most are shown, and what is smaller is dropped. 125 minutes are 2 hours and 5
    // minutes; 1440 * 3 + 60 * 5 + 7 minutes are 3 days and 5 hours, and the last 7 minutes
    // vanish. Below an hour the text starts with a space, and 60 and 1440 already belong to the
    // larger unit.
    const struct
    {
        std::int32_t minutes;
        const char *text;
    } cases[] = {{0, " 0 Mins"},          {5, " 5 Mins"},           {60, "1 Hours 0 Mins"},
                 {125, "2 Hours 5 Mins"}, {1440, "1 Days 0 Hours"}, {1440 * 3 + 60 * 5 + 7, "3 Days 5 Hours"}};
    for (const auto &c : cases)
        EXPECT_EQ(results::intervalText(c.minutes), QString::fromLatin1(c.text)) << c.minutes;
}

// Fills one row from an idea and checks both directions: the cells against the model, then the
// model object found from the cells. The row stands for the idea, type "1", but carries the UID of
// the association that points at it, so reading it back gives a3 and not cat.
TEST_F(ResultsFixture, RowsCarryTheCellsAsListsWhateverTheTextsHold)
{
    results->FillResults({cat}, DlgResultsAndOperations::kToolFill);
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().cellText(0, results::kChapter), QStringLiteral("Pets"));
    EXPECT_EQ(list().cellText(0, results::kChapterUid), pets->GetCompUID());
    EXPECT_EQ(list().cellText(0, results::kCard), petCard->DisplayTitle());
    EXPECT_EQ(list().cellText(0, results::kCardUid), petCard->GetCompUID());
    EXPECT_EQ(list().cellText(0, results::kIdeaText), RtfToPlainText(cat->GetText()));
    EXPECT_TRUE(list().cellText(0, results::kIdeaText).contains(QStringLiteral("cat^sat & <ran>")));
    EXPECT_EQ(list().cellText(0, results::kIdeaUid), cat->GetCompUID());
    EXPECT_EQ(list().cellText(0, results::kAssocUids), QStringLiteral("<U>%1</U>").arg(a3->GetCompUID()));
    EXPECT_EQ(list().cellText(0, results::kType), QStringLiteral("1"));
    // The row reads back to its association although the texts hold "^".
    EXPECT_EQ(results->readRows(false), QList<CardObject *>{a3});
    for (int c = 1; c < results::kColumnCount; ++c)
        EXPECT_EQ(list().isColumnHidden(c), results::isHiddenColumn(c)) << c;
    EXPECT_EQ(list().headerText(results::kIntervalIndex), QStringLiteral("Interval Index\r\n(Times 'correct')"));
}

// The two cells meant for reading say "N/A", while index, weight and seconds hold "0". The seconds
// cell is a number even here because sorting by the due date goes by that column.
TEST_F(ResultsFixture, AnIdeaWithoutAssociationShowsNoSchedule)
{
    // The lonely idea is the start of a2, not its target: nothing points at it.
    results->FillResults({lonely}, DlgResultsAndOperations::kToolFill);
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().cellText(0, results::kNextTestDue), QStringLiteral("N/A"));
    EXPECT_EQ(list().cellText(0, results::kIntervalIndex), QStringLiteral("0"));
    EXPECT_EQ(list().cellText(0, results::kInterval), QStringLiteral("N/A"));
    EXPECT_EQ(list().cellText(0, results::kWeight), QStringLiteral("0"));
    EXPECT_EQ(list().cellText(0, results::kNextTestSeconds), QStringLiteral("0"));
}

// Filling from an idea makes one row of type "1" that holds both associations. Refresh reads the
// rows back to their associations and lists those instead, so the same content becomes two rows of
// type "2", each with its own schedule and in the order a1, a2.
TEST_F(ResultsFixture, AnIdeaOfTwoAssociationsIsOneRowUntilRefreshListsEach)
{
    results->FillResults({vocabulary}, DlgResultsAndOperations::kToolFill);
    ASSERT_EQ(list().rowCount(), 1);
    // The last association found gives the schedule.
    EXPECT_EQ(list().cellText(0, results::kNextTestSeconds), QString::number(kNow + 7200));
    EXPECT_EQ(list().cellText(0, results::kNextTestDue), FormatDateTime(kNow + 7200, false, false, false));
    results->Refresh();
    ASSERT_EQ(list().rowCount(), 2);
    EXPECT_EQ(column(results::kNextTestSeconds), (QStringList{QString::number(kNow + 3600), QString::number(kNow + 7200)}));
    EXPECT_EQ(column(results::kType), (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(column(results::kIntervalIndex), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

// An association listed directly shows its own values: index 3, weight 60 and a test due two hours
// after kNow. In the format of intervalText "3 Days 13 Hours" covers 5100 to 5159 minutes, as the
// minutes are dropped.
TEST_F(ResultsFixture, AnAssociationRowShowsItsWholeSchedule)
{
    results->FillResults({a2}, DlgResultsAndOperations::kToolFill);
    ASSERT_EQ(list().rowCount(), 1);
    const QStringList cells{FormatDateTime(kNow + 7200, false, false, false), QStringLiteral("3"),
                            QStringLiteral("3 Days 13 Hours"), QStringLiteral("60"), QString::number(kNow + 7200)};
    const int columns[] = {results::kNextTestDue, results::kIntervalIndex, results::kInterval, results::kWeight,
                           results::kNextTestSeconds};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list().cellText(0, columns[i]), cells[i]) << columns[i];
}

// Repeats are removed at two points. The second a1 adds no row, so the first fill makes two rows
// and appending cat brings the count to 3. The idea's row names a1 again, and reading back drops
// that repeat, leaving a1 and a2.
TEST_F(ResultsFixture, TheSameObjectReachedTwiceIsListedOnceAndAppendingAddsBelow)
{
    results->FillResults({a1, a1, vocabulary}, DlgResultsAndOperations::kToolFill);
    // a1 twice and the idea's two associations: each association once.
    EXPECT_EQ(results->readRows(false), (QList<CardObject *>{a1, a2}));
    results->appendBox().setChecked(true);
    results->FillResults({cat}, DlgResultsAndOperations::kToolFill);
    EXPECT_EQ(column(results::kChapter).last(), QStringLiteral("Pets"));
    EXPECT_EQ(list().rowCount(), 3);
    // The append box is still ticked here. kReplace overrides it and clears the three rows first,
    // whereas kToolFill above followed the box.
    results->FillResults({cat}, DlgResultsAndOperations::kReplace);
    EXPECT_EQ(list().rowCount(), 1);
}

// Rows keep UIDs as text, and each reading looks the objects up anew. A chapter that has closed or
// a card that is marked deleted therefore yields nothing, although its row is still listed; the
// row itself goes with the next Refresh.
TEST_F(ResultsFixture, ReadBackFindsNothingOfAClosedChapterOrADeletedCard)
{
    results->FillResults({vocabulary, cat}, DlgResultsAndOperations::kToolFill);
    ASSERT_EQ(results->readRows(false), (QList<CardObject *>{a1, a2, a3}));
    // The card the last read found must not outlive its chapter.
    pc.chapters().takeChapter(pets).reset();
    pets = nullptr;
    EXPECT_EQ(results->readRows(false), (QList<CardObject *>{a1, a2}));
    wordCard->SetDeleted(true);
    EXPECT_TRUE(results->readRows(false).isEmpty());
    results->Refresh();
    EXPECT_EQ(list().rowCount(), 0);
}

// ---- the list's events

TEST_F(ResultsFixture, DoubleClickQueuesTheCardAndIdeaOfExactlyOneLiveRow)
{
    // Row 0 is vocabulary and row 1 is cat. With both selected there is no single target, so
    // nothing may be queued.
    results->FillResults({vocabulary, cat}, DlgResultsAndOperations::kToolFill);
    selectRows({0, 1});
    results->onDoubleClick();
    EXPECT_TRUE(requests().isEmpty());
    selectRows({1});
    results->onDoubleClick();
    // The request names the card and the idea, not the association the row reads back to. Fetching
    // the requests also empties the queue, so the checks that follow see just what their own
    // double click added.
    EXPECT_EQ(requests(), QStringList{QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>%1"
                                                     "</CompUIDOfCard><CompUIDOfIdea>%2</CompUIDOfIdea>")
                                          .arg(petCard->GetCompUID(), cat->GetCompUID())});
    // Nor does a row whose idea went while its card and association stayed.
    cat->SetDeleted(true);
    // Row 1 is still selected from before, so nothing but the deletion differs from the double
    // click that worked. The idea is restored afterwards so that the next step tests the deleted
    // card on its own.
    results->onDoubleClick();
    EXPECT_TRUE(requests().isEmpty());
    cat->SetDeleted(false);
    petCard->SetDeleted(true);
    results->onDoubleClick();
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(ResultsFixture, NextTestDueSortsByTheStoredSecondsAndFlipsOnTheSecondClick)
{
    // Dates whose text order differs from their time order.
    a1->setNextTest(999999999);  // 2001
    // Comparing the seconds as text would go wrong too: "1000000000" comes before "99999999" by
    // its first digit, though it is the larger number.
    a2->setNextTest(1000000000); // 2001, later by a second
    a3->setNextTest(99999999);   // 1973
    // Filled in an order that is neither ascending nor descending by time, so both checks below
    // need a real sort. The times are set before the fill because the cells are written from the
    // model at that moment.
    results->FillResults({a2, a3, a1}, DlgResultsAndOperations::kToolFill);
    results->onHeaderClicked(results::kNextTestDue);
    EXPECT_EQ(column(results::kNextTestSeconds),
              (QStringList{QStringLiteral("99999999"), QStringLiteral("999999999"), QStringLiteral("1000000000")}));
    results->onHeaderClicked(results::kNextTestDue);
    EXPECT_EQ(column(results::kNextTestSeconds),
              (QStringList{QStringLiteral("1000000000"), QStringLiteral("999999999"), QStringLiteral("99999999")}));
}

TEST_F(ResultsFixture, CtrlAInTheListSelectsEveryRow)
{
    // Vocabulary is one row in spite of its two associations, so three ideas make three rows. The
    // key goes to the list's inner view, the widget that has to handle it.
    results->FillResults({vocabulary, cat, lonely}, DlgResultsAndOperations::kToolFill);
    results->show();
    QTest::keyClick(list().view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list().selectedCount(), 3);
}

// ---- operations

TEST(ResultOperations, ARelativeShiftStaysOnTheClock)
{
    // With a direction of +1 or -1 the third value is added or subtracted; with direction 0 the
    // second value replaces the time. A subtraction stops at 1 and not at 0, since 0 means never
    // seen: 1000 less 1000 gives 1. An addition stops at the largest 32-bit value, where last - 10
    // plus 100 would otherwise wrap round to 89. Direction 0 with a time of 0 is the one way to 0
    // here.
    const std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
    const struct
    {
        std::uint32_t current;
        TestTimeShift shift;
        std::uint32_t expected;
    } cases[] = {
        {1000, {+1, 0, 500}, 1500},      {1000, {-1, 0, 500}, 500},   {1000, {-1, 0, 1000}, 1},
        {1000, {-1, 0, 5000}, 1},        {last - 10, {+1, 0, 100}, last}, {1000, {+1, 0, 0}, 1000},
        {1000, {0, 123456, 0}, 123456}, {1000, {0, 0, 0}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shiftedNextTest(c.current, c.shift), c.expected) << c.current << " " << c.shift.direction;
}

// A refused answer names what the prompt takes and brings the prompt back
// with it, as the shift dialog stays open on a refused number; nothing
// changes until a number is taken, and a cancel then changes nothing.
TEST_F(ResultsFixture, TheOperationsTakeOnlyTheirRangesAndSaveWhatTheyTake)
{
    enum Op { Weight, Index };
    // The cases run on the same association, so accepted values carry over: the index ends at 10,
    // which the reload at the end expects. Weights take 20, 40, 60 and 80, and blanks round a
    // number are allowed. "99999999999" does not fit in 32 bits and must be refused, not cut down
    // to some value in range.
    const struct
    {
        Op op;
        const char *answer;
        bool taken;
    } cases[] = {
        {Weight, "20", true},   {Weight, "40", true},  {Weight, "60", true},   {Weight, "80", true},
        {Weight, " 40 ", true}, {Weight, "0", false},  {Weight, "50", false},  {Weight, "100", false},
        {Weight, "500", false}, {Weight, "abc", false}, {Weight, "40x", false}, {Weight, "-40", false},
        {Index, "0", true},     {Index, "10", true},   {Index, "11", false},   {Index, "-1", false},
        {Index, "-5", false},   {Index, "abc", false}, {Index, "3.5", false},  {Index, "99999999999", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        results->FillResults({a1}, DlgResultsAndOperations::kReplace);
        selectRows({0});
        // Clearing the record for each case lets the checks below count prompts and address
        // entries from the start.
        ui->clear();
        const std::int32_t weightBefore = a1->getWeight(), indexBefore = a1->getIntervalIndex();
        // One answer is queued. If it is refused the window prompts again, finds no answer left
        // and is cancelled, which is why a refused case counts two prompts and an accepted one a
        // single prompt.
        ui->pushText(QString::fromLatin1(c.answer));
        if (c.op == Weight)
            results->onAlterWeights();
        else
            results->onSetIntervalIndex();
        const numberfield::Field &field =
            c.op == Weight ? DlgResultsAndOperations::kWeightField : DlgResultsAndOperations::kIndexField;
        // For refused text such as "abc" this is 0, but the value is used below for accepted
        // answers alone.
        const std::int32_t value = QString::fromLatin1(c.answer).trimmed().toInt();
        const QStringList prompts = ui->textsOf(platform::RecordingUiServices::Kind::Prompt);
        if (!c.taken) {
            EXPECT_EQ(ui->boxTexts(), QStringList{numberfield::Refusal(field)});
            // The entries run prompt, warning, prompt, so the refusal is entry 1.
            EXPECT_EQ(ui->entries()[1].icon, platform::MsgIcon::Warning);
            // Asked again; the learner cancels this time.
            EXPECT_EQ(prompts.size(), 2);
            EXPECT_EQ(a1->getWeight(), weightBefore);
            EXPECT_EQ(a1->getIntervalIndex(), indexBefore);
            continue;
        }
        EXPECT_TRUE(ui->boxTexts().isEmpty());
        EXPECT_EQ(prompts.size(), 1);
        EXPECT_EQ(c.op == Weight ? a1->getWeight() : a1->getIntervalIndex(), value);
        EXPECT_EQ(list().cellText(0, c.op == Weight ? results::kWeight : results::kIntervalIndex),
                  QString::number(value));
    }
    EXPECT_EQ(numberfield::Refusal(DlgResultsAndOperations::kWeightField),
              QStringLiteral("\"Significance Weighting\" takes a multiple of 20 from 20 to 80."));
    EXPECT_EQ(numberfield::Refusal(DlgResultsAndOperations::kIndexField),
              QStringLiteral("\"Interval Index\" takes a whole number from 0 to 10."));

    // A refused answer put right at the prompt it comes back to is taken.
    results->FillResults({a1}, DlgResultsAndOperations::kReplace);
    selectRows({0});
    ui->clear();
    // Two answers are queued this time: 500 is refused with one warning, and the prompt that
    // follows takes 80.
    ui->pushText(QStringLiteral("500"));
    ui->pushText(QStringLiteral("80"));
    results->onAlterWeights();
    EXPECT_EQ(ui->boxTexts(), QStringList{numberfield::Refusal(DlgResultsAndOperations::kWeightField)});
    EXPECT_EQ(a1->getWeight(), 80);

    // The last accepted change reaches the file.
    const CompUID uid = a1->GetUID();
    std::unique_ptr<Chapter> again = savedAndReloaded(words);
    Assoc *reread = assocIn(*again, uid);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->getWeight(), 80);
    EXPECT_EQ(reread->getIntervalIndex(), 10);
}

TEST_F(ResultsFixture, AShiftMovesSeenItemsAndIsSaved)
{
    results->FillResults({vocabulary, cat}, DlgResultsAndOperations::kToolFill);
    results->Refresh(); // a1, a2, a3 (never seen)
    results->onSelectAll();
    // An hour back: a1 goes from kNow + 3600 to kNow and a2 from kNow + 7200 to kNow + 3600. The
    // selection includes a3, whose 0 must be left out of the sum. No message appears, since at
    // least one row could be shifted.
    shiftAnswer = TestTimeShift{-1, 0, 3600};
    results->onShiftNextTests();
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    EXPECT_EQ(a1->getNextTest(), kNow);
    EXPECT_EQ(a2->getNextTest(), kNow + 3600);
    EXPECT_EQ(a3->getNextTest(), 0u) << "a never-seen item stays unseen";
    // An absolute time of 0 goes further than a shift: the interval index is reset to 0 as well.
    // For a2 that is 3 before and 0 after, checked in the file as well as a1 in memory.
    shiftAnswer = TestTimeShift{0, 0, 0}; // Mark Never Seen
    results->onSelectAll();
    results->onShiftNextTests();
    EXPECT_EQ(a1->getNextTest(), 0u);
    EXPECT_EQ(a1->getIntervalIndex(), 0);
    const CompUID uid = a2->GetUID();
    std::unique_ptr<Chapter> again = savedAndReloaded(words);
    ASSERT_TRUE(assocIn(*again, uid));
    EXPECT_EQ(assocIn(*again, uid)->getNextTest(), 0u);
    EXPECT_EQ(assocIn(*again, uid)->getIntervalIndex(), 0);
}

TEST_F(ResultsFixture, OperationsWithoutSelectionOrTestableItemsSaySo)
{
    // Row 0 is cat with the unseen a3, row 1 the idea without association. With nothing selected,
    // each of the three operations leaves one notice of two seconds and no message box.
    results->FillResults({cat, lonely}, DlgResultsAndOperations::kToolFill);
    list().clearSelection();
    results->onShiftNextTests();
    results->onAlterWeights();
    results->onSetIntervalIndex();
    EXPECT_EQ(ui->noticeTexts(), QStringList(3, DlgResultsAndOperations::kNoItemsNotice));
    for (const auto &e : ui->entries())
        if (e.kind == platform::RecordingUiServices::Kind::Notice)
            EXPECT_EQ(e.ms, 2000);
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    // Row 0 is the never-seen a3: nothing to shift.
    ui->clear();
    selectRows({0});
    // The hook does answer here, so the message comes from the row and not from a cancelled
    // question. A plain sum would have turned 0 into 60 and made the item look seen.
    shiftAnswer = TestTimeShift{+1, 0, 60};
    results->onShiftNextTests();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgResultsAndOperations::kNotTestable});
    EXPECT_EQ(a3->getNextTest(), 0u);
    // Row 1 is an idea with no association.
    ui->clear();
    selectRows({1});
    // A weight within range is queued, so the answer itself gives no ground for a refusal.
    ui->pushText(QStringLiteral("20"));
    results->onAlterWeights();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgResultsAndOperations::kNotTestable});
}

TEST_F(ResultsFixture, RowsOfACardDeletedSinceTheFillAreSkipped)
{
    // The rows are selected before the chapter closes, so the operation meets one row it can
    // resolve and one it cannot. It changes a1, and the list afterwards holds a single row because
    // the closed chapter's row has gone.
    results->FillResults({a1, cat}, DlgResultsAndOperations::kToolFill);
    results->onSelectAll();
    // The chapter closes while the rows still name it.
    pc.chapters().takeChapter(pets).reset();
    pets = nullptr;
    ui->pushText(QStringLiteral("60"));
    results->onAlterWeights();
    EXPECT_EQ(a1->getWeight(), 60);
    EXPECT_EQ(list().rowCount(), 1);
    // Marking the card deleted leaves its objects in memory, so a1 can still be read below. Its
    // weight stays at 60 although an answer of 20 was waiting.
    wordCard->SetDeleted(true);
    results->onSelectAll();
    ui->pushText(QStringLiteral("20"));
    results->onAlterWeights();
    EXPECT_EQ(a1->getWeight(), 60);
}

TEST_F(ResultsFixture, TheButtonsAndTheirFixedAnswers)
{
    // Declared before the window because the hook counts through a reference to it, so it has to
    // outlive the window.
    int optionsShown = 0;
    DlgResultsAndOperations::Hooks hooks;
    hooks.showTestingOptions = [&] { ++optionsShown; };
    DlgResultsAndOperations window(pc.jobs(), std::move(hooks));
    window.Button(DlgResultsAndOperations::kGlobalIntervals)->click();
    EXPECT_EQ(optionsShown, 1);
    window.Button(DlgResultsAndOperations::kSelectInTree)->click();
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgResultsAndOperations::kSelectInTreeNotice});
    window.Button(DlgResultsAndOperations::kShowStatistics)->click();
    // Still one entry, the notice from the button before: the statistics button shows neither a
    // notice nor a box here.
    EXPECT_EQ(ui->entries().size(), 1);
}

// The window is wide and its callers place it beside their own windows:
// wherever it was put, it opens whole on its screen's free area, its button
// column in reach, and keeps its own size where the screen holds it. (The
// test suite also runs this on 1280x800 and 1366x768 screens.)
TEST_F(ResultsFixture, OpensWholeOnItsScreenWhereverItWasPut)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize own(1100, 430);
    // The places hang on the screen's own area, so the window would stick out on a screen of any
    // size: its left edge starts 200 or 50 pixels from the right border, or 300 pixels beyond the
    // left one. The last case shows the window first and moves it afterwards, so that showing a
    // window already visible is checked too.
    const struct
    {
        const char *what;
        std::optional<QPoint> place; // none: never placed
        bool shownFirst;
    } cases[] = {
        {"never placed", std::nullopt, false},
        {"past the right edge", QPoint(area.right() - 200, area.top() + 40), false},
        {"past the bottom left corner", QPoint(area.left() - 300, area.bottom() - 100), false},
        {"moved off while shown", QPoint(area.right() - 50, area.top() + 10), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DlgResultsAndOperations window(pc.jobs(), {});
        window.resize(own);
        if (c.shownFirst) {
            window.showModeless();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        if (c.place)
            window.move(*c.place);
        window.showModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                          << frame.height() << " on " << area.width() << 'x' << area.height();
        // The area limits the frame, while size() leaves the frame out, so the margins come off
        // first. On a 1280x800 screen 180 pixels of width and 370 of height remain beside
        // 1100x430, before frame and taskbar, and the size should stay as it is; on a narrower
        // screen it shrinks to what fits.
        EXPECT_EQ(window.size(), own.boundedTo(area.marginsRemoved(frameMarginsOf(window)).size()));
        for (int id : {DlgResultsAndOperations::kSelectAll, DlgResultsAndOperations::kShiftNextTests,
                       DlgResultsAndOperations::kAlterWeights, DlgResultsAndOperations::kShowStatistics}) {
            const QPushButton *button = window.Button(id);
            // Taken in screen coordinates, since a button can lie outside the free area or be
            // squeezed even when the window has been moved.
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(area.contains(onScreen)) << button->text().toStdString();
            // Labels have several lines, so each is measured by itself; a line wider than its
            // button would be cut off. Trimming removes blanks and a carriage return that
            // splitting at the line feed leaves behind.
            for (const QString &line : button->text().split(u'\n'))
                EXPECT_LE(button->fontMetrics().horizontalAdvance(line.trimmed()), button->width())
                    << line.toStdString();
        }
    }
}

// ---- search

TEST(IdeaSearchWords, extendToWholeWords)
{
    // Start and end are grown outwards until a character that is not part of a word. In
    // "vocabulary list" 4 to 8 is "bula", which grows to "vocabulary" and stops at the space.
    // Dots, hyphens and slashes belong to a word, so the single "-" at 9 grows to the whole
    // address. An empty selection grows only if it touches a word: position 4 in "two  words" lies
    // between two spaces and gives nothing. Positions outside the text are brought back to its
    // ends.
    const struct
    {
        const char *text;
        int start, end;
        const char *expected;
    } cases[] = {
        {"vocabulary list", 4, 8, "vocabulary"},
        {"VocAbulary", 4, 6, "bulary"}, // the capital ends the word
        {"see www.a-b.org/x now", 9, 10, "www.a-b.org/x"},
        {"two  words", 4, 4, ""},
        {"two words", 2, 2, "two"},
        {"été", 1, 2, "t"}, // non-ASCII letters end a word
        {"abc", -5, 99, "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ideasearch::extendToWholeWords(QString::fromUtf8(c.text), c.start, c.end), QString::fromUtf8(c.expected))
            << c.text;
}

TEST_F(ResultsFixture, ThePlainTextCacheFollowsEveryTextChange)
{
    // The second pass must notice that the text of the same idea has changed and convert it again.
    // The size stays 1, so the new text replaces the old entry and is not stored beside it.
    ideasearch::PlainTextCache cache;
    cache.beginPass();
    EXPECT_EQ(cache.plainTextOf(*cat), RtfToPlainText(cat->GetText()));
    cache.endPass();
    cat->SetText(rtf(QStringLiteral("changed")));
    cache.beginPass();
    EXPECT_EQ(cache.plainTextOf(*cat), RtfToPlainText(rtf(QStringLiteral("changed"))));
    EXPECT_TRUE(cache.plainTextOf(*cat).contains(QStringLiteral("changed")));
    cache.endPass();
    EXPECT_EQ(cache.Size(), 1);
}

namespace {

struct SearchFixture : ResultsFixture
{
    // These members are destroyed before those of the base class, so the search window goes before
    // the results window it reaches through its callback. That callback lends a plain pointer; the
    // fixture keeps ownership.
    platform::ScopedRecordingShell shell;
    std::unique_ptr<DlgSearch> search;

    SearchFixture()
    {
        search = std::make_unique<DlgSearch>(pc.jobs(), [this] { return results.get(); });
        search->move(200, 150);
        search->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(search.get()));
    }
    // Replaces the whole text at once without key events. Tests about typing or the Enter key send
    // keys to the line edit instead.
    void type(const QString &terms)
    {
        search->Terms().setFocus();
        search->Terms().setEditText(terms);
    }
    QStringList listedIdeas() { return column(results::kIdeaUid); }
};

} // namespace

TEST_F(SearchFixture, SearchesThroughTheWindow)
{
    const struct
    {
        const char *terms;
        bool exact;
        QList<Idea *> hits; // nullptr: none
    } cases[] = {
        {"cat", false, {}},     // filled below: category and cat
        {"cat", true, {}},      // cat alone
        {"ansi", false, {}},    // only inside a control word: no hit
        {"fswiss", false, {}},  // likewise, in the header
        {"gone", false, {}},    // only on a soft-deleted card
    };
    // Matched to the cases above by position, so a case added there needs its entry here in the
    // same place. Within an entry the order is that of the list: the Words chapter comes before
    // Pets, hence category before cat.
    const QList<QList<Idea *>> expected = {{category, cat}, {cat}, {}, {}, {}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.terms);
        // Filling with nothing empties the list, so that hits left from the case before cannot
        // pass for hits of this one.
        results->FillResults({}, DlgResultsAndOperations::kReplace);
        ui->clear();
        type(QString::fromLatin1(c.terms));
        search->exactWord().setChecked(c.exact);
        search->OnSearch();
        QStringList uids;
        for (Idea *idea : expected[i])
            uids << idea->GetCompUID();
        EXPECT_EQ(listedIdeas(), uids);
        EXPECT_EQ(ui->noticeTexts(), expected[i].isEmpty() ? QStringList{DlgSearch::kNilNotice} : QStringList{});
    }
    EXPECT_TRUE(shell->opened().isEmpty());
}

TEST_F(SearchFixture, HitsShowResultsJustBelowTheBox)
{
    // The box at the screen's top left corner leaves room below it on any
    // screen.
    const QRect area = search->screen()->availableGeometry();
    search->move(area.topLeft());
    type(QStringLiteral("vocabulary"));
    search->OnSearch();
    ASSERT_TRUE(results->isVisible());
    const QRect box = search->frameGeometry();
    const QRect frame = results->frameGeometry();
    // The results overlap the lower edge of the box by 10 pixels: with the box at y 0 and 300 high
    // they start at y 290.
    EXPECT_EQ(frame.topLeft(), QPoint(box.left(), box.top() + box.height() - 10));
    EXPECT_EQ(results->size(), QSize(1100, 430).boundedTo(area.marginsRemoved(frameMarginsOf(*results)).size()))
        << "shown at its own size where the screen holds it";
    EXPECT_TRUE(area.contains(frame));
    EXPECT_EQ(listedIdeas(), QStringList{vocabulary->GetCompUID()});
    // Showing the results must not take the focus away from the terms. No focus at all is accepted
    // as well, since Qt reports none while no window of the program is active.
    EXPECT_TRUE(search->Terms().hasFocus() || search->Terms().lineEdit()->hasFocus() || !qApp->focusWidget());
}

// A search that finds nothing says "Nil", in the notice and in the box for
// as long as its terms stand, and takes the last search's rows away: they
// would read as hits of this one. Rows the learner chose to collect stay.
TEST_F(SearchFixture, NoMatchSaysNilAndEmptiesTheListUnlessResultsAreCollected)
{
    type(QStringLiteral("cat"));
    search->OnSearch();
    // "cat" finds category and cat, which gives the next search two rows to take away.
    ASSERT_EQ(listedIdeas().size(), 2);
    EXPECT_EQ(search->Outcome(), QStringLiteral("2 ideas found"));
    ui->clear();
    type(QStringLiteral("zebra"));
    search->OnSearch();
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgSearch::kNilNotice});
    EXPECT_EQ(ui->entries().last().ms, 1000);
    EXPECT_TRUE(listedIdeas().isEmpty());
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_EQ(search->Outcome(), DlgSearch::kNilNotice);

    // One row is put in with kReplace before the box is ticked. The terms are still "zebra", so
    // the search fails again, but now the row stays while the outcome reads Nil all the same.
    results->FillResults({cat}, DlgResultsAndOperations::kReplace);
    results->appendBox().setChecked(true);
    search->OnSearch();
    EXPECT_EQ(listedIdeas(), QStringList{cat->GetCompUID()});
    EXPECT_EQ(search->Outcome(), DlgSearch::kNilNotice);
}

// Typed terms are searched as typed: the history fills in nothing behind
// the caret, so "ca" after "category" is "ca", and Enter searches for it.
TEST_F(SearchFixture, TypedTermsAreSearchedAsTypedNotCompletedFromTheHistory)
{
    QLineEdit *edit = search->Terms().lineEdit();
    type(QStringLiteral("category"));
    search->OnSearch();
    ASSERT_EQ(search->Terms().count(), 1);
    edit->setFocus();
    // The terms are sent as single key presses because Qt's completion in an editable combo box
    // reacts to typing. Completing inline would leave "category" with its last five letters
    // selected, hence the check for selected text.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("cat"));
    EXPECT_EQ(search->Terms().currentText(), QStringLiteral("cat"));
    EXPECT_FALSE(edit->hasSelectedText());
    // The exact search tells the two apart: "cat" lists the cat idea, while a text completed to
    // "category" would have listed the category idea.
    search->exactWord().setChecked(true);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(listedIdeas(), QStringList{cat->GetCompUID()});
}

TEST_F(SearchFixture, AWebAddressOpensInTheBrowserAndHidesTheBox)
{
    type(QStringLiteral("www.example.org/page"));
    search->OnSearch();
    ASSERT_EQ(shell->opened().size(), 1);
    EXPECT_EQ(shell->opened()[0].toString(), QStringLiteral("http://www.example.org/page"));
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(list().rowCount(), 0);
}

TEST_F(SearchFixture, TheUntouchedPlaceholderOnlyFocusesTheCombo)
{
    // The placeholder is ordinary text in the combo box, so the search has to recognise it and
    // stop. It records no notice, not even Nil, and adds nothing to the history.
    EXPECT_EQ(search->Terms().currentText(), DlgSearch::kPlaceholder);
    search->OnSearch();
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_TRUE(ui->entries().isEmpty());
    EXPECT_EQ(search->Terms().count(), 0) << "nothing went into the history";
    EXPECT_FALSE(search->highlightFlag());
}

TEST_F(SearchFixture, AHighlightIsSearchedAsWholeWordsEvenOverThePlaceholder)
{
    search->SetSearchText(rtf(QStringLiteral("my vocabulary list")));
    const QString shown = search->TextBox().toPlainText();
    EXPECT_FALSE(shown.contains(u'\\')) << "rich text arrives as its plain text";
    ASSERT_TRUE(shown.contains(QStringLiteral("my vocabulary list")));
    search->TextBox().setFocus();
    QTextCursor cursor = search->TextBox().textCursor();
    // The place is looked up in the shown text, since the conversion from rich text decides where
    // the words end up. Selecting "cabu", four letters inside "vocabulary", leaves it to the
    // search to grow the highlight to the whole word.
    const int at = int(shown.indexOf(QStringLiteral("cabu")));
    cursor.setPosition(at);
    cursor.setPosition(at + 4, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect in the box only when the cursor
    // is set back.
    search->TextBox().setTextCursor(cursor);
    ASSERT_TRUE(search->highlightFlag());
    // The click on SEARCH takes the focus, and the flag stays.
    QTest::mouseClick(&search->searchButton(), Qt::LeftButton);
    // The highlighted word has replaced the placeholder in the combo box, and the flag is cleared,
    // so the next search goes by the terms again.
    EXPECT_EQ(search->Terms().currentText(), QStringLiteral("vocabulary"));
    EXPECT_FALSE(search->highlightFlag());
    EXPECT_EQ(listedIdeas(), QStringList{vocabulary->GetCompUID()});
}

TEST_F(SearchFixture, TheHistoryStaysSortedWithoutRepeatsAndEnterSearches)
{
    for (const char *terms : {"list", "cat", "LIS", "dog"}) {
        search->Terms().lineEdit()->setFocus();
        search->Terms().setEditText(QString::fromLatin1(terms));
        QTest::keyClick(search->Terms().lineEdit(), Qt::Key_Return);
    }
    QStringList items;
    for (int i = 0; i < search->Terms().count(); ++i)
        items << search->Terms().itemText(i);
    // Four searches leave three entries in alphabetical order, not in the order typed. "LIS" gets
    // none of its own beside "list", which begins with the same letters in another case.
    EXPECT_EQ(items, (QStringList{QStringLiteral("cat"), QStringLiteral("dog"), QStringLiteral("list")}));
    // Enter ran each search once: "dog" lists the pet idea.
    EXPECT_EQ(listedIdeas(), QStringList{petCard->objectAt(1)->GetCompUID()});
    // Enter in the text box is a line break, not a search.
    search->TextBox().setFocus();
    search->TextBox().setPlainText(QStringLiteral("a"));
    // Setting the text puts the cursor at its start, where Enter would give a line break before
    // the "a".
    search->TextBox().moveCursor(QTextCursor::End);
    QTest::keyClick(&search->TextBox(), Qt::Key_Return);
    EXPECT_EQ(search->TextBox().toPlainText(), QStringLiteral("a\n"));
}
