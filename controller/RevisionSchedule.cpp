/*
 * Answers scheduling questions by handing forEachTestItem a lambda that folds each item into the
 * caller's locals or out-parameters. A next test of 0 means never scheduled, so time comparisons
 * must set it apart from real times. The pointers given out own nothing and hold only while the
 * chapters keep their objects.
 */
#include "controller/RevisionSchedule.h"

#include "model/SystemUtils.h"

bool RevisionSchedule::findNextDue(const ChapterList &chapters, std::uint32_t now, DueItem &choice)
{
    choice = {};
    std::uint32_t best = kNever;
    std::int32_t weight = 0;
    bool overdue = false;
    forEachTestItem(chapters, nullptr, [&](Assoc &a, Card &card, Chapter &chapter) {
        const std::uint32_t t = a.getNextTest();
        if (t == 0)
            return;
        bool take = false;
        if (!overdue) {
            // Before the first overdue item the earliest wins; the first
            // overdue one is always earlier than anything taken so far.
            take = t < best;
            overdue = take && t < now;
        } else if (t < now) {
            // With now = 100, items met as (time 150, weight 9), (90, 1), (80, 1), (95, 3) are
            // each taken in turn: 150 is not overdue, so its weight never competes, 80 wins the
            // tie on weight and 95 wins by weight 3.
            take = a.getWeight() > weight || (a.getWeight() == weight && t < best);
        }
        if (take) {
            choice = {&a, &card, &chapter};
            best = t;
            weight = a.getWeight();
        }
    });
    return best < kNever && best < now;
}

int RevisionSchedule::countDue(const ChapterList &chapters, std::uint32_t t)
{
    int count = 0;
    forEachTestItem(chapters, nullptr, [&](Assoc &a, Card &, Chapter &) {
        if (t == 0 ? a.getNextTest() == 0 : (a.getNextTest() != 0 && a.getNextTest() <= t))
            ++count;
    });
    return count;
}

void RevisionSchedule::collectInRange(const ChapterList &chapters, std::uint32_t t1, std::uint32_t t2,
                                      QList<Assoc *> &out)
{
    forEachTestItem(chapters, nullptr, [&](Assoc &a, Card &card, Chapter &chapter) {
        if (a.getNextTest() < t1 || a.getNextTest() > t2)
            return;
        // Only items that pass the range test get fresh references; those of skipped items stay as
        // they were.
        a.scratch().owningCard = &card;
        a.scratch().owningChapter = &chapter;
        out.append(&a);
    });
}

bool RevisionSchedule::testTimeRange(const ChapterList &chapters, const Chapter *only, std::uint32_t now,
                                     std::uint32_t &earliest, std::uint32_t &latest)
{
    earliest = kNever;
    latest = 0;
    forEachTestItem(chapters, only, [&](Assoc &a, Card &, Chapter &) {
        if (a.getNextTest() == 0)
            return;
        earliest = std::min(earliest, a.getNextTest());
        latest = std::max(latest, a.getNextTest());
    });
    // With nothing scheduled both ends become `now`, so the result is false.
    earliest = std::min(earliest, now);
    latest = std::max(latest, now);
    return latest != earliest;
}

Card *RevisionSchedule::PickUnseenCard(const ChapterList &chapters)
{
    // A card with three never-tested items is three times as likely.
    std::vector<Card *> weighted;
    forEachTestItem(chapters, nullptr, [&](Assoc &a, Card &card, Chapter &) {
        if (a.getNextTest() == 0)
            weighted.push_back(&card);
    });
    // Must come before the clamp below, whose upper bound would be -1 for an empty list.
    if (weighted.empty())
        return nullptr;
    const int pick = RandomBelow(int(weighted.size()), 0);
    return weighted[std::size_t(std::clamp(pick, 0, int(weighted.size()) - 1))];
}
