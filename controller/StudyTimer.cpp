#include "controller/StudyTimer.h"

#include "controller/MessageNotifier.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "model/SystemUtils.h"

#include <algorithm>
#include <limits>

namespace {

// later - earlier, or 0 when the clock went back; then `earlier` becomes
// `later`, so the time before the change is not counted again.
std::uint32_t forwardDifference(std::uint32_t later, std::uint32_t &earlier)
{
    if (later < earlier) {
        earlier = later;
        return 0;
    }
    return later - earlier;
}

// A counter moved by `n`, held between 0 and the largest 32-bit count: a mark
// taken back after the reset or the new day that cleared what it counted
// leaves the counter at 0 rather than wrapping round to four thousand million.
void addClamped(std::uint32_t &counter, std::int64_t n)
{
    counter = std::uint32_t(std::clamp<std::int64_t>(std::int64_t(counter) + n, 0,
                                                     std::numeric_limits<std::uint32_t>::max()));
}

// One item from one colour to another; none to move when the first holds
// none (the item was counted before the reset).
void shiftOne(std::uint32_t &from, std::uint32_t &to)
{
    if (from == 0)
        return;
    --from;
    addClamped(to, 1);
}

} // namespace

const QString &StudyTimer::breakDueText()
{
    static const QString text = QStringLiteral(
        "\n\n\t\tYou have completed another block of study time...\n\n\t\tTime for a break - well done !!  "
        "(5 mins per 30 is optimal)\t\t\n\n");
    return text;
}

const QString &StudyTimer::breakStartedText()
{
    static const QString text = QStringLiteral("\r\n\r\n\t\tBreak from study being recorded\t\t\r\n\r\n");
    return text;
}

const QString &StudyTimer::breakFinishedText()
{
    static const QString text = QStringLiteral("Break Finished");
    return text;
}

StudyTimer::StudyTimer(ProgramSettings &settings, MessageNotifier &notifier, RequestQueue &requests)
    : m_stats(settings.stats), m_options(settings.data), m_notifier(notifier), m_requests(requests)
{
    const std::uint32_t now = NowSeconds();
    m_lastActivity = now;
    m_countingStart = now;
    if (m_stats.startTomorrow == 0)
        m_stats.startTomorrow = std::uint32_t(TomorrowAtHour(int(m_stats.dayStartHour)));
    ScheduleNextBreak();
}

std::int64_t StudyTimer::breakIntervalSeconds() const { return std::int64_t(m_options.TimeBreakIntervalsInMins) * 60; }

std::uint32_t StudyTimer::breakMarkAfter(std::int64_t seconds) const
{
    // The study time counts in 32 bits: a mark past its end is never reached
    // rather than wrapped round to a break at once.
    const std::int64_t mark = std::int64_t(m_stats.studyReset) + seconds;
    return std::uint32_t(std::min<std::int64_t>(mark, std::numeric_limits<std::uint32_t>::max()));
}

void StudyTimer::ScheduleNextBreak()
{
    m_now = 0;
    m_nextBreak = breakMarkAfter(breakIntervalSeconds());
}

void StudyTimer::Reset(std::uint32_t t)
{
    m_now = t;
    m_stats.lastReset = t;
    m_stats.studyReset = 0;
    m_stats.ideasReset = 0;
    m_stats.revisedReset = 0;
    m_stats.revisionSecondsReset = 0;
    m_stats.green = 0;
    m_stats.orange = 0;
    m_stats.red = 0;
    changed();
}

void StudyTimer::CountIdeaCreated()
{
    addClamped(m_stats.ideasToday, 1);
    addClamped(m_stats.ideasReset, 1);
    changed();
}

void StudyTimer::uncountIdeaCreated()
{
    if (m_stats.ideasToday > 0)
        --m_stats.ideasToday;
    if (m_stats.ideasReset > 0)
        --m_stats.ideasReset;
    changed();
}

void StudyTimer::AddRevisedItems(int n)
{
    addClamped(m_stats.revisedToday, n);
    addClamped(m_stats.revisedReset, n);
    addClamped(m_stats.green, n);
    changed();
}

void StudyTimer::ShiftGreenToOrange()
{
    shiftOne(m_stats.green, m_stats.orange);
    changed();
}

void StudyTimer::ShiftOrangeToRed()
{
    shiftOne(m_stats.orange, m_stats.red);
    changed();
}

void StudyTimer::ShiftRedToGreen()
{
    shiftOne(m_stats.red, m_stats.green);
    changed();
}

std::uint32_t StudyTimer::GetBreakSeconds(std::uint32_t t) const
{
    if (!m_inBreak || t < m_breakStart)
        return 0;
    return t - m_breakStart;
}

void StudyTimer::StartRevisionStopwatch() { NowStamp(m_stopwatch); }

std::uint32_t StudyTimer::StopRevisionStopwatch()
{
    if (m_stopwatch.time == 0)
        return 0;
    // ElapsedMs counts a stamp in the future as 0 ms.
    const std::uint64_t e = std::uint64_t(ElapsedMs(m_stopwatch));
    const std::uint32_t s = std::uint32_t(e / 1000);
    const std::uint32_t r = std::uint32_t(e % 1000);
    m_stats.revisionSecondsReset += s + (r + m_msReset) / 1000;
    m_msReset = (r + m_msReset) % 1000;
    const std::uint32_t a = s + (r + m_msToday) / 1000;
    m_stats.revisionSecondsToday += a;
    m_msToday = (r + m_msToday) % 1000;
    changed();
    return a;
}

void StudyTimer::CheckBreakDue()
{
    if (m_stats.studyReset <= m_nextBreak)
        return;
    m_nextBreak = breakMarkAfter(breakIntervalSeconds() + 300);
    m_notifier.ShowMessage(breakDueText(), QString(), 0, 99999);
    m_requests.Send(toRequest(requests::DoCommand{QStringLiteral("FileStudyTips")}));
}

void StudyTimer::NoteActivity(std::uint32_t t, QWidget *focus)
{
    m_lastActivity = t;
    m_now = t;
    if (!m_inBreak) {
        CheckBreakDue();
        return;
    }
    m_inBreak = false;
    m_notifier.ShowMessage(breakFinishedText(), QString(), 0, 2000, 0, focus);
    m_countingStart = t;
}

void StudyTimer::AccumulateStudyTime()
{
    if (!m_inBreak) {
        const std::uint32_t d = forwardDifference(m_now, m_countingStart);
        m_stats.studyReset += d;
        m_stats.studyToday += d;
        m_countingStart = m_now;
    }
    CheckBreakDue();
}

std::uint32_t StudyTimer::CheckInactivity(std::uint32_t t)
{
    m_now = t;
    m_previousCheck = t;
    if (m_stats.startTomorrow < t) {
        m_stats.startTomorrow = std::uint32_t(TomorrowAtHour(int(m_stats.dayStartHour)));
        m_stats.studyToday = 0;
        m_stats.ideasToday = 0;
        m_stats.revisedToday = 0;
        m_stats.revisionSecondsToday = 0;
    }
    const std::uint32_t idle = forwardDifference(m_now, m_lastActivity);
    if (idle <= m_stats.inactivityLimit || m_inBreak)
        return idle;
    m_notifier.ShowMessage(breakStartedText(), QString(), 0, 9999999);
    AccumulateStudyTime();
    m_stopwatch.time = 0;
    m_inBreak = true;
    m_breakStart = m_now;
    return idle;
}
