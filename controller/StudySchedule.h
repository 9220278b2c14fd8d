#pragma once
// The schedule-wide side of spaced repetition and the study statistics: the
// interval table, the next-due choice, the counts and lists of items due, the
// pick of a card never tested, the repair of a chapter's card tree, and the
// study timer with its break reminder. The program controller owns one; a
// window that only schedules or counts takes this alone.
#include "controller/RevisionSchedule.h"
#include "controller/StudyTimer.h"
#include "platform/system/ColorRef.h"

#include <QList>
#include <cstdint>
#include <memory>

class Assoc;
class Card;
class Chapter;
class ChapterRegistry;
class MessageNotifier;
class RequestQueue;
struct ProgramSettings;

class StudySchedule
{
public:
    // Works on the open chapters of `chapters` and the interval table and
    // statistics of `settings`; none is owned and all outlive this.
    StudySchedule(ChapterRegistry &chapters, ProgramSettings &settings, MessageNotifier &notifier,
                  RequestQueue &requests);
    ~StudySchedule();
    StudySchedule(const StudySchedule &) = delete;
    StudySchedule &operator=(const StudySchedule &) = delete;

    // Each service is one walk over the open chapters, O(objects).
    // Entry `index` of the interval table, clamped to 0..11.
    std::int32_t intervalMinutes(int index) const;
    // Makes the next-due choice afresh and queues
    // "ReviewDueForTestingColors"; true when the choice is overdue.
    bool FindNextDueItem();
    const DueItem &nextDue() const { return m_nextDue; }
    // The choice is dropped when it lies in `chapter` (null: any chapter), so
    // that it never points into a chapter that has been closed.
    void forgetChapter(const Chapter *chapter);
    // Light red when the choice is overdue, light green when not; 0 when
    // there is no choice or it was never scheduled.
    platform::COLORREF NextDueColour() const;
    int CountDueItems(std::uint32_t t);
    void CollectDueItemsInRange(std::uint32_t t1, std::uint32_t t2, QList<Assoc *> &out);
    bool GetTestTimeRange(std::uint32_t *earliest, std::uint32_t *latest, const Chapter *only = nullptr);
    Card *PickUnseenCard();
    // Mends the chapter's card tree (CardTreeRepair) and says so with
    // "Chapter repaired ! ('<path>')" when anything changed. O(cards).
    bool RepairChapter(Chapter &chapter);

    // The study statistics and the break reminder.
    StudyTimer &Timer() { return *m_studyTimer; }

private:
    ChapterRegistry &m_chapters;
    ProgramSettings &m_settings;
    MessageNotifier &m_notifier;
    RequestQueue &m_requests;
    std::unique_ptr<StudyTimer> m_studyTimer;
    DueItem m_nextDue;
};
