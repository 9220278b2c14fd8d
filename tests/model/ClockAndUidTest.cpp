/*
 * Checks the clock helpers, the text form of unique ids and the exception log against a clock that
 * moves only when a test sets it. Each time-dependent test puts a manual clock in place through a
 * scoped object, so results follow from fixed numbers instead of real waiting. The exception tests
 * read back both the log file and the recorded message boxes, because one report yields both. The
 * throttle, the log file and the installed reporter outlive a single test and are therefore reset
 * by hand.
 */
#include "model/CompUID.h"
#include "model/ExceptionLog.h"
#include "model/SBuffer.h"
#include "model/TimeStamp.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "platform/system/Guard.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using platform::ManualClock;
using platform::ScopedClock;

TEST(Clock, ElapsedMs)
{
    ManualClock clock;
    ScopedClock scope(clock);
    clock.setSeconds(1700000000, 500);
    TimeStamp stamp;
    NowStamp(stamp);
    EXPECT_EQ(stamp.time, 1700000000u);
    EXPECT_EQ(stamp.millitm, 500);

    struct Case
    {
        std::int64_t advanceMs;
        std::int64_t expected;
    };
    // The far-past result is a fixed value and not an upper limit: 999999 s still comes back
    // exactly, as 999999000, which is larger than the 99999999 given for 2000000 s.
    const std::vector<Case> cases = {
        {2300, 2300},
        {0, 0},
        {-1500, 0},                       // a stamp in the future
        {2000000LL * 1000, 99999999},     // long ago
        {999999LL * 1000, 999999000},
    };
    for (const Case &c : cases) {
        // Advancing moves the same clock on, so each case first goes back to the stamp's own
        // moment; otherwise the offsets would add up.
        clock.setSeconds(1700000000, 500);
        clock.advanceMs(c.advanceMs);
        EXPECT_EQ(ElapsedMs(stamp), c.expected) << c.advanceMs;
    }
    std::uint16_t ms = 0;
    clock.setSeconds(1700000042, 7);
    EXPECT_EQ(NowSeconds(&ms), 1700000042u);
    EXPECT_EQ(ms, 7);
}

TEST(CompUID, TextForm)
{
    // The two numbers are joined in decimal with no separator or padding, so 1700000000 and 12345
    // give 15 characters.
    EXPECT_EQ(FormatCompUID({1700000000u, 12345u}), "170000000012345");
    EXPECT_EQ(FormatCompUID({4294967295u, 4294967295u}), "42949672954294967295");

    struct Case
    {
        QString text;
        bool ok;
        CompUID expected;
    };
    // Parsing takes the first 10 characters as the first number and the rest as the second, and
    // needs at least 13 in all.
    const std::vector<Case> cases = {
        {"170000000012345", true, {1700000000u, 12345u}},
        {"1700000000123", true, {1700000000u, 123u}},      // 13 characters: 10 and 3
        {"170000000012", false, {0u, 99u}},                // 12: fails, UID2 untouched
        {"17000000005", false, {0u, 99u}},                 // UID2 below 100 never parses
        {"42949672954294967295", true, {4294967295u, 4294967295u}},
        {"abcdefghijklm", true, {0u, 0u}},                 // letters read as 0
    };
    for (const Case &c : cases) {
        // Neither start value is expected by chance: a failed parse turns 55 into 0 but leaves 99
        // standing.
        CompUID uid{55u, 99u};
        EXPECT_EQ(ParseCompUID(c.text, uid), c.ok) << c.text.toStdString();
        EXPECT_EQ(uid, c.expected) << c.text.toStdString();
    }
}

TEST(CompUID, NewUidsAlwaysParse)
{
    ManualClock clock;
    ScopedClock scope(clock);
    UidSource source(0); // a fresh settings file: counter 0 is lifted to 1
    // Small millisecond values are the risky ones, since a second number below 100 would give
    // fewer than 13 characters and could not be read back.
    for (int ms : {0, 5, 99, 999}) {
        clock.setSeconds(1700000000, ms);
        const CompUID uid = source.next();
        EXPECT_GE(uid.uid2, 100u);
        CompUID back;
        ASSERT_TRUE(ParseCompUID(FormatCompUID(uid), back));
        EXPECT_EQ(back, uid);
    }
    // Lifted from 0 to 1 at the start, then one step for each of the four ids: 1 + 4 = 5.
    EXPECT_EQ(source.counter(), 5u);
}

class ExceptionLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetExceptionThrottle();
        QFile::remove(logPath());
        clock.setSeconds(1700000000);
    }
    static QString logPath() { return platform::AppPaths::programFolder() + "ExceptionList.txt"; }
    static QString logText()
    {
        SBuffer b;
        b.LoadFile(logPath());
        return b.ToText();
    }

    ManualClock clock;
    // Declared after the clock it refers to, so it is built later and destroyed earlier.
    ScopedClock scope{clock};
    platform::ScopedRecordingUi ui;
};

TEST_F(ExceptionLogTest, WritesOneLineAndOneBoxPerFiveSeconds)
{
    ReportException(125);
    clock.advanceMs(4000);
    ReportException(126); // within 5 s: nothing at all
    // Exactly 5 s after the first report, which already counts as outside the quiet period. The
    // dropped report at 4 s leaves no trace in the log.
    clock.setSeconds(1700000005);
    ReportException(-3);

    SBuffer raw;
    ASSERT_TRUE(raw.LoadFile(logPath()));
    SBuffer expected;
    expected.AppendText(u"<time>u1700000000</time><Exception>125</Exception>\r\n"
                        u"<time>u1700000005</time><Exception>-3</Exception>\r\n");
    EXPECT_EQ(raw.ToByteArray(), expected.ToByteArray()); // UTF-16LE, no byte-order mark

    ASSERT_EQ(ui->boxCount(), 2);
    EXPECT_EQ(ui->lastBoxTitle(), "Severe Problem !!");
    EXPECT_EQ(ui->boxTexts().first(),
              "Exception in Quillarbor program. Suggest shut down program and restart to assure you do not "
              "lose data.\nPlease contact Quillarbor support and report that error 125 has occurred.");
    EXPECT_EQ(ui->entries().first().icon, platform::MsgIcon::Error);
}

TEST_F(ExceptionLogTest, FailedLogWriteStillShowsTheBox)
{
    QFile::remove(logPath());
    ASSERT_TRUE(QDir().mkpath(logPath())); // a folder in the file's place
    ReportException(7);
    // Removed at once, because the file removal in SetUp cannot delete a folder and later tests
    // would meet it again.
    QDir(logPath()).removeRecursively();
    // The second text is compared with itself, so this line checks the first text and that there
    // are exactly two boxes; the title below identifies the second.
    EXPECT_EQ(ui->boxTexts(), QStringList({"ExceptionError", ui->boxTexts().value(1)}));
    EXPECT_EQ(ui->lastBoxTitle(), "Severe Problem !!");
}

TEST_F(ExceptionLogTest, GuardReportsThroughTheLog)
{
    installExceptionLog();
    EXPECT_TRUE(platform::guarded(1, [] {}));
    EXPECT_FALSE(platform::guarded(549, [] { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(logText().contains("<Exception>549</Exception>"));
    // Moves past the 5 s quiet period, so the earlier report cannot hide this one.
    clock.advanceMs(10000);
    EXPECT_FALSE(platform::guarded(2, [] { throw std::bad_alloc(); }));
    EXPECT_EQ(ui->lastBoxText(), "Out of memory.");
    // The reporter is global to the process; clearing it keeps later tests from reporting through
    // this log.
    platform::setExceptionReporter(nullptr);
}
