/*
 * Builds small chapters of cards and associations in a ProgramController and checks which item its
 * schedule chooses next, how it counts and lists due items, and how chapters, cards and objects
 * are looked up. The fixture makes the data from nested brace lists and records the associations
 * in the order they are made, so a test can name an item by its index. A choice is made by
 * FindNextDueItem and read afterwards through nextDue(), so the call has to come before the
 * reading. Times are written relative to kNow.
 */
#include "controller/CardTreeRepair.h"
#include "controller/ProgramController.h"
#include "tests/controller/ModelFixture.h"

#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Item
{
    // The next test time in seconds; 0 means the item was never scheduled, which is not the same
    // as being long overdue.
    std::uint32_t t;
    // Cases that leave the weight out tie at 40, so time or walk order decides between them.
    std::int32_t weight = 40;
    bool deleted = false;
};

struct CardItems
{
    std::vector<Item> items;
    bool deleted = false;
};

struct ScheduleFixture : ModelFixture
{
    ProgramController pc{testenv::freshFolder(QStringLiteral("schedule"))};
    // These pointers do not own anything: the cards do. The list must be cleared whenever the
    // chapters are closed, or it would point at freed associations.
    std::vector<Assoc *> items; // every association made, in walk order

    Card *addCard(Chapter &chapter, const CardItems &made)
    {
        auto card = chapter.NewCard();
        Card *raw = card.get();
        for (const Item &item : made.items) {
            auto assoc = std::make_unique<Assoc>();
            assoc->AssignNewUID(false);
            assoc->setNextTest(item.t);
            assoc->SetWeight(item.weight);
            assoc->SetDeleted(item.deleted);
            // The pointer is recorded before the move below, which leaves `assoc` empty. Deleted
            // items are recorded too, so they use up an index.
            items.push_back(assoc.get());
            raw->AddObject(std::move(assoc));
        }
        raw->SetDeleted(made.deleted);
        chapter.InsertCard(card, nullptr, 2);
        return raw;
    }
    Chapter &addChapter(const std::vector<CardItems> &cards)
    {
        Chapter *chapter = pc.chapters().AddChapter(std::make_unique<Chapter>());
        for (const CardItems &made : cards)
            addCard(*chapter, made);
        return *chapter;
    }
    // The position in `items` of the choice; -1 for none.
    int chosen() const
    {
        // Compares addresses, not values, so two items with the same time and weight are still
        // told apart. With no choice the pointer is null and matches no entry.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == pc.schedule().nextDue().assoc)
                return int(i);
        return -1;
    }
};

} // namespace

TEST_F(ScheduleFixture, FindNextDueItemPrefersWeightThenTimeThenWalkOrder)
{
    // `expected` counts items through all chapters and cards of the case, deleted ones included.
    // In the last case the deleted item is 0, the live one 1 and the item on the deleted card 2,
    // so 1 is expected although both others are earlier and heavier.
    const struct
    {
        const char *what;
        std::vector<std::vector<CardItems>> chapters;
        int expected;
        bool overdue;
    } cases[] = {
        {"nothing open", {}, -1, false},
        {"only never-scheduled items", {{{{{0}, {0}}}}}, -1, false},
        {"only future items: the earliest", {{{{{kNow + 900}, {kNow + 500}, {kNow + 700}}}}}, 1, false},
        {"an item due exactly now is not overdue", {{{{{kNow}, {kNow + 5}}}}}, 0, false},
        {"overdue, same weight: the earliest", {{{{{100, 40}, {50, 40}}}}}, 1, true},
        {"overdue: the higher weight beats the earlier time", {{{{{50, 40}, {100, 41}}}}}, 1, true},
        {"a future item never beats an overdue one", {{{{{kNow + 1, 99}, {kNow - 1, 1}}}}}, 1, true},
        {"same time and weight: the first chapter", {{{{{70, 40}}}}, {{{{70, 40}}}}}, 0, true},
        {"same time and weight: the first card", {{{{{70}}}, {{{70}}}}}, 0, true},
        {"negative weights compare signed", {{{{{100, -5}, {200, -3}, {50, -9}}}}}, 1, true},
        {"deleted items and deleted cards are never chosen",
         {{{{{10, 90, true}, {20, 40}}}, {{{5, 99}}, true}}}, 1, true},
    };
    for (const auto &c : cases) {
        pc.chapters().CloseAllChapters();
        items.clear();
        // Empties the queue, so that the request popped after the choice can only come from
        // FindNextDueItem.
        while (!pc.PopRequest().isEmpty()) {
        }
        for (const auto &chapter : c.chapters)
            addChapter(chapter);
        // The result says whether the choice is overdue, not whether there is one: with only
        // future items it is false, yet an item is chosen.
        EXPECT_EQ(pc.schedule().FindNextDueItem(), c.overdue) << c.what;
        EXPECT_EQ(chosen(), c.expected) << c.what;
        EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>ReviewDueForTestingColors</RequestType>")) << c.what;
        if (c.expected >= 0) {
            EXPECT_NE(pc.schedule().nextDue().card, nullptr) << c.what;
            EXPECT_EQ(pc.chapters().FindChapterOfCard(pc.schedule().nextDue().card), pc.schedule().nextDue().chapter) << c.what;
            // The colour follows the same split: reddish for an overdue choice, greenish for one
            // due now or later, and 0 below when nothing is chosen.
            EXPECT_EQ(pc.schedule().NextDueColour(), c.overdue ? platform::rgb(255, 220, 220) : platform::rgb(200, 255, 200));
        } else {
            EXPECT_EQ(pc.schedule().nextDue().card, nullptr) << c.what;
            EXPECT_EQ(pc.schedule().NextDueColour(), 0u) << c.what;
        }
    }
}

TEST_F(ScheduleFixture, CountsListsAndRangeAgreeWithTheChoice)
{
    // Live items are two at 0 and one each at kNow - 20, kNow - 10, kNow and kNow + 10. The
    // deleted 0 and the kNow - 99 on a deleted card must show up in none of the results below.
    addChapter({{{{0}, {kNow - 10, 40}, {kNow + 10}}}, {{{kNow - 20, 41}, {0, 40, true}}, false}});
    addChapter({{{{kNow, 40}, {0}}}, {{{kNow - 99}}, true}});
    EXPECT_TRUE(pc.schedule().FindNextDueItem());
    EXPECT_EQ(pc.schedule().nextDue().assoc->getWeight(), 41);

    EXPECT_EQ(pc.schedule().CountDueItems(kNow), 3);    // kNow-10, kNow-20, kNow
    EXPECT_EQ(pc.schedule().CountDueItems(kNow - 1), 2); // the overdue ones
    // A limit of 0 asks for the never-scheduled items alone; the positive limits above leave those
    // out, which is why kNow gives 3 and not 5.
    EXPECT_EQ(pc.schedule().CountDueItems(0), 2);        // never scheduled
    QList<Assoc *> due;
    // A range that starts at 0 takes the never-scheduled items in as well: three due by kNow plus
    // two at 0 make five.
    pc.schedule().CollectDueItemsInRange(0, kNow, due);
    EXPECT_EQ(due.size(), 5);
    // Collecting also notes the owning card and chapter in each item's scratch data, and callers
    // can rely on them agreeing with the chapter lookup.
    for (Assoc *a : due) {
        ASSERT_NE(a->scratch().owningCard, nullptr);
        EXPECT_EQ(pc.chapters().FindChapterOfCard(a->scratch().owningCard), a->scratch().owningChapter);
        EXPECT_FALSE(a->IsDeleted());
    }
    QList<Assoc *> future;
    pc.schedule().CollectDueItemsInRange(kNow + 1, RevisionSchedule::kNever, future);
    ASSERT_EQ(future.size(), 1);
    EXPECT_EQ(future[0]->getNextTest(), kNow + 10);

    std::uint32_t earliest = 0, latest = 0;
    // Never-scheduled items do not pull the earliest time down to 0. The result is true only when
    // the two ends differ.
    EXPECT_TRUE(pc.schedule().GetTestTimeRange(&earliest, &latest));
    EXPECT_EQ(earliest, kNow - 20);
    EXPECT_EQ(latest, kNow + 10);
    // The second chapter's one scheduled item is due now: no spread.
    EXPECT_FALSE(pc.schedule().GetTestTimeRange(&earliest, &latest, pc.chapters().Chapters()[1].get()));
    EXPECT_EQ(earliest, kNow);
    pc.chapters().CloseAllChapters();
    // With no chapter open there is no spread either, and both ends are set to the present rather
    // than left at 0.
    EXPECT_FALSE(pc.schedule().GetTestTimeRange(&earliest, &latest));
    EXPECT_EQ(earliest, kNow);
    EXPECT_EQ(latest, kNow);
}

TEST_F(ScheduleFixture, TheUnseenCardIsWeightedByItsNeverTestedItems)
{
    EXPECT_EQ(pc.schedule().PickUnseenCard(), nullptr);
    Chapter &chapter = addChapter({});
    // Three never-tested items against one on the next card: about 300 and 100 of the 400 picks
    // are expected. An even choice between the cards would fail the factor of two below.
    Card *three = addCard(chapter, {{{0}, {0}, {0}, {kNow}}});
    Card *one = addCard(chapter, {{{0}, {0, 40, true}}});
    // Neither of these two may ever be picked: the first has no never-tested item, the second is
    // deleted.
    addCard(chapter, {{{kNow}}});
    addCard(chapter, {{{0}}, true});
    int picks[2] = {0, 0};
    for (int s = 0; s < 400; ++s) {
        clock.setSeconds(kNow + s); // the pick reseeds from the clock
        Card *card = pc.schedule().PickUnseenCard();
        ASSERT_TRUE(card == three || card == one);
        ++picks[card == three ? 0 : 1];
    }
    EXPECT_GT(picks[0], 2 * picks[1]);
    EXPECT_GT(picks[1], 40);
}

TEST_F(ScheduleFixture, LookupsFindChaptersCardsAndObjects)
{
    // By index, items[0] lies in the first chapter, items[1] on `card` and items[2] on the deleted
    // card `gone`.
    Chapter &first = addChapter({{{{kNow}}}});
    Chapter &second = addChapter({{{{kNow}}}, {{{kNow}}, true}});
    first.SetPath(QStringLiteral("/home/a/Maths.chp"));
    Card *card = second.CardAt(0);
    Card *gone = second.CardAt(1);

    Card *foundCard = nullptr;
    Chapter *foundChapter = nullptr;
    // The identifier of a chapter itself finds the chapter and leaves the card null.
    EXPECT_TRUE(pc.chapters().FindElementByCompUid(second.GetCompUID(), &foundCard, &foundChapter, false));
    EXPECT_EQ(foundChapter, &second);
    EXPECT_EQ(foundCard, nullptr);
    EXPECT_TRUE(pc.chapters().FindElementByUid(card->GetUID(), &foundCard, &foundChapter, false));
    EXPECT_EQ(foundCard, card);
    // The last flag decides whether deleted cards count. A failed search also clears the card
    // found before, so no stale result remains.
    EXPECT_FALSE(pc.chapters().FindElementByUid(gone->GetUID(), &foundCard, &foundChapter, false));
    EXPECT_EQ(foundCard, nullptr);
    EXPECT_TRUE(pc.chapters().FindElementByUid(gone->GetUID(), &foundCard, &foundChapter, true));
    EXPECT_EQ(foundCard, gone);

    CardObject *object = nullptr;
    EXPECT_TRUE(pc.chapters().FindElementByUid(items[1]->GetUID(), &foundCard, &foundChapter, false, &object));
    EXPECT_EQ(object, items[1]);
    EXPECT_EQ(foundCard, card);
    EXPECT_TRUE(pc.chapters().FindCardOfObject(items[1]->GetUID(), &foundChapter, &foundCard));
    EXPECT_FALSE(pc.chapters().FindCardOfObject(items[2]->GetUID(), &foundChapter, &foundCard)); // on a deleted card
    EXPECT_FALSE(pc.chapters().FindElementByCompUid(u"12", &foundCard, &foundChapter, true));

    EXPECT_EQ(pc.chapters().FindChapterByPath(QStringLiteral("/home/a/Maths.chp")), &first);
    EXPECT_EQ(pc.chapters().FindChapterByPath(QStringLiteral("/home/a/maths.chp")), nullptr);
    // An empty path must find nothing, although the second chapter was never given a path.
    EXPECT_EQ(pc.chapters().FindChapterByPath(QString()), nullptr);
    EXPECT_TRUE(pc.chapters().FindChapterByCompUid(first.GetCompUID(), &foundChapter));
    EXPECT_EQ(foundChapter, &first);

    // The choice forgets a chapter that is closed.
    pc.schedule().FindNextDueItem();
    ASSERT_NE(pc.schedule().nextDue().chapter, nullptr);
    // `taken` keeps the removed chapter alive, so its card can still be used in the last check.
    // The schedule must drop its choice here, or it would keep pointers into a chapter the program
    // no longer holds.
    auto taken = pc.chapters().takeChapter(pc.schedule().nextDue().chapter);
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(pc.schedule().nextDue().assoc, nullptr);
    EXPECT_EQ(pc.chapters().FindChapterOfCard(taken->CardAt(0)), nullptr);
}
