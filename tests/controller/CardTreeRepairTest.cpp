/*
 * Checks the repair of a chapter's card tree: parent links that lead nowhere, UIDs held twice,
 * loops and wrong order. Small chapters are built from tables of numbers, repaired, and read back
 * as lists of titles to compare. A slow reference repair runs beside the real one on random
 * chapters, and a separate soundness check judges the real result even where the reference leaves
 * a loop. A card's title is its starting position, so a moved or renamed card can still be
 * recognised. The last tests bound the work on large chapters and check the message shown to the
 * learner.
 */
#include "controller/CardTreeRepair.h"
#include "controller/ProgramController.h"
#include "tests/controller/ModelFixture.h"

#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QHash>

#include <gtest/gtest.h>

#include <random>

namespace {

// Number 0 gives the empty UID, which as a parent means top level; 3 gives {1600000000, 1003}, so
// equal numbers make equal UIDs.
CompUID uidOf(int n) { return n == 0 ? CompUID{} : CompUID{1600000000u, 1000u + std::uint32_t(n)}; }

// A card of the test chapters: its UID and parent by number (0: none), its
// title names it.
struct CardLine
{
    int uid;
    int parent;
    bool deleted = false;
};

std::unique_ptr<Chapter> makeChapter(const std::vector<CardLine> &lines)
{
    auto chapter = std::make_unique<Chapter>();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto card = chapter->NewCard();
        card->setUID(uidOf(lines[i].uid));
        card->setParentUID(uidOf(lines[i].parent));
        // The title is the index of the line, not the UID number, so a card can be traced back to
        // its line after it has moved or got a new UID.
        card->SetTitle(QString::number(i));
        card->SetDeleted(lines[i].deleted);
        chapter->InsertCard(card, nullptr, 2);
    }
    return chapter;
}

// The repair as its steps are written: pass after pass, each fixing the
// first card that needs it, until one finds nothing.
void repairPassByPass(Chapter &chapter)
{
    // The card itself does not count as a holder, so a card that is its own parent is an orphan.
    // Deleted cards do not count either.
    const auto otherLiveHolds = [&](const Card *self, const CompUID &uid) {
        for (const Card *other : chapter.Cards())
            if (other != self && !other->IsDeleted() && other->GetUID() == uid)
                return true;
        return false;
    };
    // The passes come to an end: a cleared parent is not set again, and a card is renamed only
    // while another live card keeps the old UID, so a rename orphans no children.
    for (bool fixed = true; fixed;) {
        fixed = false;
        for (int i = 0; i < chapter.CardCount() && !fixed; ++i) {
            Card *card = chapter.CardAt(i);
            if (card->IsDeleted())
                continue;
            // The orphan test comes first. A card that is both orphan and duplicate is moved to
            // the end in this pass and renamed in a later one, if its UID is still held twice.
            if (card->GetParentUID().uid1 != 0 && !otherLiveHolds(card, card->GetParentUID())) {
                // Out of its place, to the end.
                std::vector<Card *> order;
                for (Card *other : chapter.Cards())
                    if (other != card && !other->IsDeleted())
                        order.push_back(other);
                order.push_back(card);
                ASSERT_TRUE(chapter.reorderCards(order));
                card->setParentUID(CompUID{});
                fixed = true;
            } else if (otherLiveHolds(card, card->GetUID())) {
                card->AssignNewUID();
                fixed = true;
            }
        }
    }
}

// Titles in list order, each with the title of its parent ("-" for none).
QStringList shape(Chapter &chapter)
{
    // Deleted cards are left out, so a link to one shows as "?". Where two live cards share a UID
    // the later insert replaces the earlier, so children are shown under the later card.
    QHash<quint64, QString> titleOf;
    for (int i = 0; i < chapter.CardCount(); ++i)
        if (!chapter.CardAt(i)->IsDeleted())
            titleOf.insert(Card::uidKey(chapter.CardAt(i)->GetUID()), chapter.CardAt(i)->Title());
    QStringList out;
    for (int i = 0; i < chapter.CardCount(); ++i) {
        Card *c = chapter.CardAt(i);
        const CompUID p = c->GetParentUID();
        out << c->Title() + u'<' + (p.uid1 == 0 ? QStringLiteral("-") : titleOf.value(Card::uidKey(p), QStringLiteral("?")));
    }
    return out;
}

// Parents come before children and each subtree is contiguous; every parent
// is a live card of the chapter and UIDs are unique.
bool isSoundTree(Chapter &chapter)
{
    // Positions of all live cards are gathered before any parent is looked up, so a parent listed
    // too late is told apart from one that does not exist.
    QHash<quint64, int> at;
    std::vector<Card *> live;
    for (int i = 0; i < chapter.CardCount(); ++i) {
        Card *c = chapter.CardAt(i);
        if (c->IsDeleted())
            continue;
        if (at.contains(Card::uidKey(c->GetUID())))
            return false;
        at.insert(Card::uidKey(c->GetUID()), int(live.size()));
        live.push_back(c);
    }
    // The stack holds the path from a top-level card down to the card before. For parents -1, 0,
    // 1, 0 it is [0], [0,1], [0,1,2], then 2 and 1 are popped and it becomes [0,3].
    std::vector<int> stack;
    for (std::size_t i = 0; i < live.size(); ++i) {
        const CompUID p = live[i]->GetParentUID();
        // -1 is a top-level card and matches no index, so it empties the stack; -2 is a parent
        // that no live card holds.
        const int parent = p.uid1 == 0 ? -1 : at.value(Card::uidKey(p), -2);
        if (parent == -2)
            return false;
        while (!stack.empty() && stack.back() != parent)
            stack.pop_back();
        // An empty stack here means the parent is not on the path of the card before: it comes
        // later, is the card itself, or its subtree was already left.
        if (parent >= 0 && stack.empty())
            return false;
        stack.push_back(int(i));
    }
    return true;
}

using RepairFixture = ModelFixture;

} // namespace

TEST_F(RepairFixture, MendsOrphansDuplicatesLoopsAndOrder)
{
    // The cards are {uid, parent} with UIDs from 1, while the expected titles count from 0. In the
    // loop case {1,2}, {2,1}, {3,0}, the result "1<-", "0<1" means that the second card became top
    // level and the first hangs under it.
    const struct
    {
        const char *what;
        std::vector<CardLine> cards;
        QStringList expected;
    } cases[] = {
        {"a sound tree stays as it is", {{1, 0}, {2, 1}, {3, 2}, {4, 1}}, {"0<-", "1<0", "2<1", "3<0"}},
        {"an orphan goes last, at the top level", {{1, 0}, {2, 9}, {3, 1}}, {"0<-", "2<0", "1<-"}},
        {"orphans keep their order", {{1, 8}, {2, 0}, {3, 9}}, {"1<-", "0<-", "2<-"}},
        {"a parent that is deleted makes an orphan; deleted cards follow the live ones", {{1, 0, true}, {2, 1}},
         {"1<-", "0<-"}},
        {"the earlier duplicate is renamed; children follow the later", {{1, 0}, {1, 0}, {2, 1}},
         {"0<-", "1<-", "2<1"}},
        {"a card that is its own parent is an orphan", {{1, 1}, {2, 0}}, {"1<-", "0<-"}},
        {"a child before its parent is put after it", {{2, 1}, {1, 0}}, {"1<-", "0<1"}},
        {"an orphan with children brings its subtree along", {{1, 9}, {2, 1}, {3, 0}},
         {"2<-", "0<-", "1<0"}},
        {"a loop is cut where it closes", {{1, 2}, {2, 1}, {3, 0}}, {"1<-", "0<1", "2<-"}},
    };
    for (const auto &c : cases) {
        auto chapter = makeChapter(c.cards);
        // Building the chapter may have marked it modified; cleared here, the flag shows below
        // whether the repair itself sets it.
        chapter->SetModified(false);
        const CardTreeRepair::Result result = CardTreeRepair::Repair(*chapter);
        EXPECT_EQ(shape(*chapter), c.expected) << c.what;
        EXPECT_TRUE(isSoundTree(*chapter)) << c.what;
        EXPECT_FALSE(chapter->IsModified()) << c.what;
        // A rename does not show in the titles: the duplicate case has the same shape before and
        // after. That is why renamed counts as a change of its own.
        EXPECT_EQ(result.Changed(), c.expected != shape(*makeChapter(c.cards)) || result.renamed) << c.what;
    }
}

// The one-scan repair gives what pass after pass gives, wherever that is a
// sound tree; elsewhere its result is sound.
TEST_F(RepairFixture, GivesTheSameResultAsPassByPass)
{
    // The fixed seed gives the same chapters on each run, so a failing round number can be run
    // again.
    std::mt19937 random(1234);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<CardLine> lines(std::size_t(1 + random() % 9));
        // UIDs from 1 to 5 on up to nine cards make duplicates common. Parents run from 0 to 6,
        // and 6 belongs to no card, so it is sure to be an orphan's parent.
        for (CardLine &s : lines)
            s = {int(1 + random() % 5), int(random() % 7), random() % 6 == 0};
        auto byPasses = makeChapter(lines);
        auto byScan = makeChapter(lines);
        repairPassByPass(*byPasses);
        CardTreeRepair::Repair(*byScan);
        ASSERT_TRUE(isSoundTree(*byScan)) << round;
        // The passes do not see a loop such as 1 under 2 and 2 under 1, because each parent
        // exists. Such rounds have no reference result to compare with.
        if (!isSoundTree(*byPasses))
            continue;
        ++compared;
        ASSERT_EQ(shape(*byScan), shape(*byPasses)) << round;
        for (int i = 0; i < byScan->CardCount(); ++i) {
            // New UIDs need not be equal in the two chapters, so what is compared is whether each
            // card still has the UID of its line, found through its title.
            const bool renamedByScan = byScan->CardAt(i)->GetUID() != uidOf(lines[std::size_t(byScan->CardAt(i)->Title().toInt())].uid);
            const bool renamedByPasses = byPasses->CardAt(i)->GetUID() != uidOf(lines[std::size_t(byPasses->CardAt(i)->Title().toInt())].uid);
            ASSERT_EQ(renamedByScan, renamedByPasses) << round << " card " << i;
        }
    }
    // Guards against a test that passes because nearly all rounds were skipped.
    EXPECT_GT(compared, 1000);
}

// Ten thousand cards under a broken root, all with one UID, or listed
// children first: pass after pass would take hours.
TEST_F(RepairFixture, LargeChaptersAreRepairedInLinearTime)
{
    constexpr int kCards = 10000;
    std::vector<CardLine> orphans, sameUid, reversed;
    for (int i = 0; i < kCards; ++i) {
        // The parent number 10005 lies beyond the last UID, 10000, so each card is an orphan.
        orphans.push_back({i + 1, kCards + 5});
        sameUid.push_back({7, 0});
        // One chain 10000 cards deep with its root listed last: card 0 has UID 1 and parent 2, and
        // the last card has UID 10000 and parent 0.
        reversed.push_back({i + 1, i + 2 <= kCards ? i + 2 : 0});
    }
    // The work of the repairs alone; each card is looked at a few times.
    std::uint64_t work = 0;
    const auto repair = [&](Chapter &chapter) {
        // Counts steps instead of time, so the bound does not depend on the machine; building and
        // checking the chapters stay outside the scope.
        const platform::WorkCountScope counted;
        const CardTreeRepair::Result result = CardTreeRepair::Repair(chapter);
        work += counted.steps();
        return result;
    };

    auto a = makeChapter(orphans);
    EXPECT_EQ(repair(*a).orphans, kCards);
    EXPECT_EQ(a->CardAt(0)->Title(), QStringLiteral("0"));
    EXPECT_EQ(a->CardAt(kCards - 1)->Title(), QString::number(kCards - 1));
    EXPECT_TRUE(isSoundTree(*a));

    auto b = makeChapter(sameUid);
    EXPECT_EQ(repair(*b).renamed, kCards - 1);
    EXPECT_EQ(b->CardAt(kCards - 1)->GetUID(), uidOf(7)); // the last keeps the old UID
    EXPECT_TRUE(isSoundTree(*b));

    auto c = makeChapter(reversed);
    EXPECT_TRUE(repair(*c).reordered);
    EXPECT_EQ(c->CardAt(0)->Title(), QString::number(kCards - 1));
    EXPECT_EQ(c->CardAt(kCards - 1)->Title(), QStringLiteral("0"));
    EXPECT_TRUE(isSoundTree(*c));

    // Pass after pass, each from the first card, is 150 million steps.
    EXPECT_LE(work, 3u * 32u * kCards) << "the repair is not linear in the cards";
}

TEST_F(RepairFixture, TheControllerSaysWhenItRepairedAChapter)
{
    ProgramController pc(testenv::freshFolder(QStringLiteral("repair")));
    auto sound = makeChapter({{1, 0}, {2, 1}});
    // The answer is true for a sound chapter as well as for a repaired one; what tells them apart
    // is the box.
    EXPECT_TRUE(pc.schedule().RepairChapter(*sound));
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    auto broken = makeChapter({{1, 0}, {2, 5}});
    // The ampersand in the path must reach the box text unchanged.
    broken->SetPath(QStringLiteral("/home/a/R&D.chp"));
    EXPECT_TRUE(pc.schedule().RepairChapter(*broken));
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Chapter repaired ! ('/home/a/R&D.chp')")});
}
