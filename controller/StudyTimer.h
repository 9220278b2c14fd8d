#pragma once
// Study statistics and the break reminder: study time today and since the
// last reset, ideas created, items revised and the time spent on them, the
// green/orange/red counts, breaks noticed from inactivity, and a reminder to
// take a break after each block of study.
//
// Times are whole seconds since 1970, given by the callers from the program
// clock. A clock set back never adds time: a difference whose later end lies
// before its earlier one counts as 0 and moves the reference to now.
#include "controller/InstanceData.h"
#include "model/TimeStamp.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class MessageNotifier;
class RequestQueue;

class StudyTimer
{
public:
    static const QString &breakDueText();
    static const QString &breakStartedText();
    static const QString &breakFinishedText();

    // Works on the statistics of `settings` (the ones the settings file
    // keeps) and its break interval; none is owned.
    StudyTimer(ProgramSettings &settings, MessageNotifier &notifier, RequestQueue &requests);

    // The next reminder comes after one more break interval of study.
    void ScheduleNextBreak();
    void Reset(std::uint32_t t);
    void CountIdeaCreated();
    // Takes back one idea counted today and since the reset; a count that
    // is already 0 stays 0.
    void uncountIdeaCreated();
    void AddRevisedItems(int n);
    void ShiftGreenToOrange();
    void ShiftOrangeToRed();
    void ShiftRedToGreen();
    std::uint32_t GetBreakSeconds(std::uint32_t t) const;
    void StartRevisionStopwatch();
    // Adds the time since the stopwatch started to the revision time; gives
    // the seconds added to today. The stopwatch keeps running.
    std::uint32_t StopRevisionStopwatch();
    void CheckBreakDue();
    // Every user action in a card window or the idea editor.
    void NoteActivity(std::uint32_t t, QWidget *focus = nullptr);
    // The statistics timer, after CheckInactivity.
    void AccumulateStudyTime();
    // The statistics timer: starts a new day or a break as due; gives the
    // idle seconds.
    std::uint32_t CheckInactivity(std::uint32_t t);

    // Called after every change of the counters or the revision time, so a
    // window showing them stays up to date without waiting for its timer;
    // an empty function stops the calls.
    void setChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

    const StudyStats &Stats() const { return m_stats; }
    bool inBreak() const { return m_inBreak; }
    std::uint32_t nextBreak() const { return m_nextBreak; }

private:
    std::int64_t breakIntervalSeconds() const;
    // The study time `seconds` after the one counted so far.
    std::uint32_t breakMarkAfter(std::int64_t seconds) const;
    void changed() const
    {
        if (m_changed)
            m_changed();
    }

    StudyStats &m_stats;
    const InstanceData &m_options;
    MessageNotifier &m_notifier;
    RequestQueue &m_requests;

    bool m_inBreak = false;
    std::uint32_t m_lastActivity = 0;
    std::uint32_t m_countingStart = 0;
    std::uint32_t m_breakStart = 0;
    std::uint32_t m_nextBreak = 0;
    std::uint32_t m_now = 0;
    std::uint32_t m_previousCheck = 0;
    std::uint32_t m_msToday = 0;
    std::uint32_t m_msReset = 0;
    TimeStamp m_stopwatch; // time 0: not running
    std::function<void()> m_changed;
};
