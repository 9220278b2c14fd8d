/*
 * Answers questions about due items by handing the open chapters to RevisionSchedule, and mends
 * card trees through CardTreeRepair. The calls into both run inside platform::guarded and write to
 * a result that was given its fallback beforehand. The one piece of state kept between calls here
 * is m_nextDue: FindNextDueItem sets it, NextDueColour reads it, and forgetChapter has to clear it
 * when its chapter closes, since it holds plain pointers.
 */
#include "controller/StudySchedule.h"

#include "controller/CardTreeRepair.h"
#include "controller/ChapterRegistry.h"
#include "controller/InstanceData.h"
#include "controller/MessageNotifier.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ModelServices.h"
#include "model/Request.h"
#include "model/TimeStamp.h"
#include "platform/system/Guard.h"

StudySchedule::StudySchedule(ChapterRegistry &chapters, ProgramSettings &settings, MessageNotifier &notifier,
                             RequestQueue &requests)
    : m_chapters(chapters), m_settings(settings), m_notifier(notifier), m_requests(requests),
      m_studyTimer(std::make_unique<StudyTimer>(settings, notifier, requests))
{
}

StudySchedule::~StudySchedule() = default;

void StudySchedule::forgetChapter(const Chapter *chapter)
{
    // Compares pointers without reading the chapter itself.
    if (!chapter || m_nextDue.chapter == chapter)
        m_nextDue = {};
}

std::int32_t StudySchedule::intervalMinutes(int index) const
{
    // The clamp comes before the cast, since a negative index would turn into a huge unsigned one;
    // -1 reads entry 0.
    return m_settings.intervals[std::size_t(IntervalTable::Clamp(index))];
}

bool StudySchedule::FindNextDueItem()
{
    bool overdue = false;
    // Cleared first, so a search that finds nothing or is cut short cannot leave the former choice
    // standing.
    m_nextDue = {};
    platform::guarded(178, [&] { overdue = RevisionSchedule::findNextDue(m_chapters.Chapters(), NowSeconds(), m_nextDue); });
    // Sent after the new choice is in place, and also when there is none.
    m_requests.Send(toRequest(requests::ReviewDueForTestingColors{}));
    return overdue;
}

platform::COLORREF StudySchedule::NextDueColour() const
{
    platform::COLORREF colour = 0;
    platform::guarded(511, [&] {
        if (!m_nextDue.assoc || m_nextDue.assoc->getNextTest() == 0)
            return;
        // The clock is read on each call, so the same choice can turn from green to red without a
        // new search. An item due exactly now is still green.
        colour = m_nextDue.assoc->getNextTest() < NowSeconds() ? platform::rgb(255, 220, 220)
                                                            : platform::rgb(200, 255, 200);
    });
    return colour;
}

int StudySchedule::CountDueItems(std::uint32_t t)
{
    int count = 0;
    platform::guarded(225, [&] { count = RevisionSchedule::countDue(m_chapters.Chapters(), t); });
    return count;
}

void StudySchedule::CollectDueItemsInRange(std::uint32_t t1, std::uint32_t t2, QList<Assoc *> &out)
{
    platform::guarded(225, [&] { RevisionSchedule::collectInRange(m_chapters.Chapters(), t1, t2, out); });
}

bool StudySchedule::GetTestTimeRange(std::uint32_t *earliest, std::uint32_t *latest, const Chapter *only)
{
    bool spread = false;
    platform::guarded(193, [&] {
        std::uint32_t e = 0;
        std::uint32_t l = 0;
        spread = RevisionSchedule::testTimeRange(m_chapters.Chapters(), only, NowSeconds(), e, l);
        // Either pointer may be null. Both are written only after the walk has finished; if it
        // does not, the caller's values stay and the result is false.
        if (earliest)
            *earliest = e;
        if (latest)
            *latest = l;
    });
    return spread;
}

Card *StudySchedule::PickUnseenCard()
{
    Card *card = nullptr;
    platform::guarded(539, [&] { card = RevisionSchedule::PickUnseenCard(m_chapters.Chapters()); });
    return card;
}

bool StudySchedule::RepairChapter(Chapter &chapter)
{
    CardTreeRepair::Result result;
    // False means the guarded repair failed; a tree that needed no change still returns true,
    // without a message.
    if (!platform::guarded(636, [&] { result = CardTreeRepair::Repair(chapter); }))
        return false;
    if (result.Changed())
        m_notifier.ShowMessageBoxes(QStringLiteral("Chapter repaired ! ('%1')").arg(chapter.GetPath()));
    return true;
}
