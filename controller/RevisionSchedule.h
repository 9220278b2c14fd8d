#pragma once
// The schedule-wide services of spaced repetition over the open chapters:
// the choice of the next association to test, the counts and lists of
// associations due in a time range, the time range itself and the pick of a
// card never tested. A test item is a live association (not deleted) on a
// live card. Every service walks the chapters in list order, their cards in
// list order and each card's objects in list order, once: O(objects) time,
// O(1) memory unless a list is returned. Nothing is cached, so no service can
// answer from stale data.
#include "model/Assoc.h"

#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

class Card;
class Chapter;

using ChapterList = std::vector<std::unique_ptr<Chapter>>;

struct DueItem
{
    Assoc *assoc = nullptr;
    Card *card = nullptr;
    Chapter *chapter = nullptr;
};

class RevisionSchedule
{
public:
    static constexpr std::uint32_t kNever = 4294967295u;

    // Calls fn(Assoc&, Card&, Chapter&) for every test item, in walk order;
    // only over `only` when it is given. The one place that walks the model.
    template <typename F>
    static void forEachTestItem(const ChapterList &chapters, const Chapter *only, F &&fn);

    // Among overdue items (next test before `now`) the highest Weight, ties
    // to the earliest next test, then to the first in walk order; with none
    // overdue the earliest next test. Items never scheduled (0) are passed
    // over. True when the choice is overdue; `choice` is empty when no item
    // is scheduled.
    static bool findNextDue(const ChapterList &chapters, std::uint32_t now, DueItem &choice);
    // Items with 0 < next test <= t; with t = 0 the items never scheduled.
    static int countDue(const ChapterList &chapters, std::uint32_t t);
    // Appends the items with t1 <= next test <= t2 (t1 = 0 takes the never
    // scheduled ones too) and points their back-references at their card and
    // chapter.
    static void collectInRange(const ChapterList &chapters, std::uint32_t t1, std::uint32_t t2,
                               QList<Assoc *> &out);
    // The earliest and latest next test of scheduled items (of `only` when
    // given), widened to include `now`. False when they are equal.
    static bool testTimeRange(const ChapterList &chapters, const Chapter *only, std::uint32_t now,
                              std::uint32_t &earliest, std::uint32_t &latest);
    // A card weighted by its number of never-scheduled items, or null.
    static Card *PickUnseenCard(const ChapterList &chapters);
};

#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/system/WorkCount.h"

template <typename F>
void RevisionSchedule::forEachTestItem(const ChapterList &chapters, const Chapter *only, F &&fn)
{
    for (const auto &chapter : chapters) {
        if (!chapter || (only && chapter.get() != only))
            continue;
        const int cards = chapter->CardCount();
        for (int c = 0; c < cards; ++c) {
            Card *card = chapter->CardAt(c);
            if (!card || card->IsDeleted())
                continue;
            const int objects = card->ObjectCount();
            platform::WorkCount::add(std::uint64_t(objects) + 1);
            for (int o = 0; o < objects; ++o) {
                CardObject *object = card->objectAt(o);
                if (object && object->Kind() == 2 && !object->IsDeleted())
                    fn(static_cast<Assoc &>(*object), *card, *chapter);
            }
        }
    }
}
