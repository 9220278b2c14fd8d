#include "controller/StudyTimer.h"

#include "controller/MessageNotifier.h"
#include "controller/RequestQueue.h"
#include "model/SystemUtils.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kStart = 1700000000; // 2023-11-14 22:13:20 UTC

// A study timer over fresh settings, with the clock standing at kStart.
struct StudyFixture : ::testing::Test
{
    platform::ManualClock clock{std::int64_t(kStart) * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    ProgramSettings settings;
    MessageNotifier notifier;
    RequestQueue requests;
    StudyTimer timer{settings, notifier, requests};

    // One statistics tick at `t`, as the Revision and Testing window runs it.
    void tick(std::uint32_t t)
    {
        timer.CheckInactivity(t);
        timer.AccumulateStudyTime();
    }
    QStringList notices() { return ui->noticeTexts(); }
};

} // namespace

TEST_F(StudyFixture, CountsStudyTimeIdeasAndRevisions)
{
    timer.ScheduleNextBreak();
    timer.NoteActivity(kStart + 10);
    tick(kStart + 60);
    tick(kStart + 120);
    EXPECT_EQ(settings.stats.studyToday, 120u);
    EXPECT_EQ(settings.stats.studyReset, 120u);

    timer.CountIdeaCreated();
    timer.CountIdeaCreated();
    timer.AddRevisedItems(3);
    timer.AddRevisedItems(-1); // a mark taken back
    timer.ShiftGreenToOrange();
    timer.ShiftOrangeToRed();
    EXPECT_EQ(settings.stats.ideasToday, 2u);
    EXPECT_EQ(settings.stats.ideasReset, 2u);
    EXPECT_EQ(settings.stats.revisedToday, 2u);
    EXPECT_EQ(settings.stats.revisedReset, 2u);
    EXPECT_EQ(settings.stats.green, 1u);
    EXPECT_EQ(settings.stats.orange, 0u);
    EXPECT_EQ(settings.stats.red, 1u);

    timer.Reset(kStart + 130);
    EXPECT_EQ(settings.stats.studyReset, 0u);
    EXPECT_EQ(settings.stats.ideasReset, 0u);
    EXPECT_EQ(settings.stats.red, 0u);
    EXPECT_EQ(settings.stats.studyToday, 120u);
    EXPECT_EQ(settings.stats.lastReset, kStart + 130);
    EXPECT_TRUE(notices().isEmpty());
}

// The counters are shown and saved: a mark taken back after the reset or the
// new day that cleared what it counted leaves them at 0, never wrapped round.
TEST_F(StudyFixture, CountersNeverGoBelowNothing)
{
    enum Op { Revise1, Revise3, TakeBack, ToOrange, ToRed, ToGreen, ResetTimer, NewDay };
    struct Case
    {
        const char *what;
        std::vector<Op> ops;
        std::uint32_t revisedToday, revisedReset, green, orange, red;
    } const cases[] = {
        {"a pass, one idea marked red", {Revise3, ToOrange, ToRed}, 3, 3, 2, 0, 1},
        {"reset during a test, then an orange mark", {Revise3, ResetTimer, ToOrange}, 3, 0, 0, 0, 0},
        {"reset during a test, then a red mark", {Revise3, ResetTimer, ToOrange, ToRed}, 3, 0, 0, 0, 0},
        {"reset, then a red mark taken back", {Revise1, ToOrange, ToRed, ResetTimer, ToGreen, TakeBack}, 0, 0, 0, 0,
         0},
        {"a new day, then a red mark taken back", {Revise1, ToOrange, ToRed, NewDay, ToGreen, TakeBack}, 0, 0, 0, 0,
         0},
        {"marks after the reset count from there", {Revise3, ResetTimer, Revise1, ToOrange, ToRed, ToRed}, 4, 1, 0, 0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settings.stats = StudyStats();
        settings.stats.startTomorrow = kStart + 3600;
        std::uint32_t t = kStart;
        for (const Op op : c.ops) {
            switch (op) {
            case Revise1: timer.AddRevisedItems(1); break;
            case Revise3: timer.AddRevisedItems(3); break;
            case TakeBack: timer.AddRevisedItems(-1); break;
            case ToOrange: timer.ShiftGreenToOrange(); break;
            case ToRed: timer.ShiftOrangeToRed(); break;
            case ToGreen: timer.ShiftRedToGreen(); break;
            case ResetTimer: timer.Reset(t); break;
            case NewDay:
                t = settings.stats.startTomorrow + 1;
                timer.NoteActivity(t);
                timer.CheckInactivity(t);
                break;
            }
        }
        const StudyStats &st = settings.stats;
        EXPECT_EQ(st.revisedToday, c.revisedToday);
        EXPECT_EQ(st.revisedReset, c.revisedReset);
        EXPECT_EQ(st.green, c.green);
        EXPECT_EQ(st.orange, c.orange);
        EXPECT_EQ(st.red, c.red);
    }
}

// A clock set back (by hand, NTP or a resumed machine) must add nothing, and
// must not start a break; counting goes on from the new time.
TEST_F(StudyFixture, AClockSetBackNeverAddsTime)
{
    timer.ScheduleNextBreak();
    tick(kStart + 100);
    ASSERT_EQ(settings.stats.studyToday, 100u);
    tick(kStart - 5000);
    EXPECT_EQ(settings.stats.studyToday, 100u);
    EXPECT_EQ(settings.stats.studyReset, 100u);
    EXPECT_FALSE(timer.inBreak());
    tick(kStart - 4990);
    EXPECT_EQ(settings.stats.studyToday, 110u);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(StudyFixture, ABreakStartsAfterTheInactivityLimitAndIsNotCounted)
{
    timer.ScheduleNextBreak();
    timer.NoteActivity(kStart);
    EXPECT_EQ(timer.CheckInactivity(kStart + 300), 300u); // exactly the limit: no break
    EXPECT_FALSE(timer.inBreak());
    EXPECT_EQ(timer.CheckInactivity(kStart + 301), 301u);
    EXPECT_TRUE(timer.inBreak());
    EXPECT_EQ(notices(), QStringList{StudyTimer::breakStartedText()});
    EXPECT_EQ(ui->entries().last().ms, 9999999);
    EXPECT_EQ(settings.stats.studyToday, 301u); // idle time up to the break counts
    EXPECT_EQ(timer.GetBreakSeconds(kStart + 400), 99u);
    EXPECT_EQ(timer.GetBreakSeconds(kStart), 0u); // clock set back

    tick(kStart + 900);
    timer.NoteActivity(kStart + 1000);
    EXPECT_FALSE(timer.inBreak());
    EXPECT_EQ(notices().last(), QStringLiteral("Break Finished"));
    EXPECT_EQ(ui->entries().last().ms, 2000);
    tick(kStart + 1010);
    EXPECT_EQ(settings.stats.studyToday, 311u);
}

TEST_F(StudyFixture, RemindsOfABreakAfterEachBlockOfStudy)
{
    settings.data.TimeBreakIntervalsInMins = 30;
    timer.ScheduleNextBreak();
    timer.NoteActivity(kStart);
    for (std::uint32_t t = kStart + 60; t <= kStart + 1800; t += 60) {
        timer.NoteActivity(t);
        tick(t);
    }
    EXPECT_TRUE(notices().isEmpty()); // 1800 s is not past the mark
    timer.NoteActivity(kStart + 1801);
    tick(kStart + 1801);
    ASSERT_EQ(notices(), QStringList{StudyTimer::breakDueText()});
    EXPECT_EQ(ui->entries().last().ms, 99999);
    EXPECT_EQ(requests.Pop(), QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>FileStudyTips</Cmd>"));
    // The next one comes 30 minutes and 5 more later.
    EXPECT_EQ(timer.nextBreak(), 1801u + 2100u);
    EXPECT_EQ(StudyTimer::breakDueText(),
              QStringLiteral("\n\n\t\tYou have completed another block of study time...\n\n\t\tTime for a break - well "
                             "done !!  (5 mins per 30 is optimal)\t\t\n\n"));
    EXPECT_EQ(StudyTimer::breakStartedText(),
              QStringLiteral("\r\n\r\n\t\tBreak from study being recorded\t\t\r\n\r\n"));

    // Minutes times 60 in 64 bits: a huge interval puts the mark at the end
    // of the study clock instead of wrapping it to a break at once.
    settings.data.TimeBreakIntervalsInMins = 0xFFFFFFFFu;
    timer.ScheduleNextBreak();
    EXPECT_EQ(timer.nextBreak(), 0xFFFFFFFFu);
}

TEST_F(StudyFixture, ANewDayRestartsTheDayCounters)
{
    timer.ScheduleNextBreak();
    tick(kStart + 50);
    timer.CountIdeaCreated();
    timer.AddRevisedItems(1);
    const std::uint32_t tomorrow = settings.stats.startTomorrow;
    ASSERT_GT(tomorrow, kStart);
    clock.setSeconds(tomorrow + 10);
    timer.NoteActivity(tomorrow + 10);
    timer.CheckInactivity(tomorrow + 10);
    EXPECT_EQ(settings.stats.studyToday, 0u);
    EXPECT_EQ(settings.stats.ideasToday, 0u);
    EXPECT_EQ(settings.stats.revisedToday, 0u);
    EXPECT_EQ(settings.stats.ideasReset, 1u);
    EXPECT_EQ(settings.stats.startTomorrow, std::uint32_t(TomorrowAtHour(4)));
    EXPECT_GT(settings.stats.startTomorrow, tomorrow);
}

// The stopwatch carries milliseconds, and is not cleared by a stop.
TEST_F(StudyFixture, TheRevisionStopwatchCarriesMilliseconds)
{
    timer.StartRevisionStopwatch();
    clock.advanceMs(2500);
    EXPECT_EQ(timer.StopRevisionStopwatch(), 2u);
    EXPECT_EQ(timer.StopRevisionStopwatch(), 3u);
    EXPECT_EQ(settings.stats.revisionSecondsToday, 5u);
    EXPECT_EQ(settings.stats.revisionSecondsReset, 5u);
    clock.advanceMs(-60000); // set back: nothing added
    EXPECT_EQ(timer.StopRevisionStopwatch(), 0u);
}
