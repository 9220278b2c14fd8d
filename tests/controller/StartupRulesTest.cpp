/*
 * Feeds fixed inputs to the functions that settle how the program starts and compares the answers
 * with literal values. The command tail comes first: reading it yields an action, a start mode and
 * a possibly replaced tail, and a tail of that kind then helps to choose the first layout. The
 * crash check is tested in two halves, finding the last logged time and judging its age. The tests
 * share only a constant folder path, so they can run in any order.
 */
#include "controller/StartupRules.h"

#include <gtest/gtest.h>

using namespace startup;

namespace {

// The closing slash is needed, because the expected paths append the file name straight to this
// string.
const QString kFolder = QStringLiteral("/home/me/.local/share/Tarnwickvale/Quillarbor/");

TEST(CommandLine, TailKeepsOnePathWithBlanksWhole)
{
    EXPECT_EQ(CommandTail({}), "");
    EXPECT_EQ(CommandTail({"/home/me/My Notes/a b.chp"}), "/home/me/My Notes/a b.chp");
    // The quotes around the path go, and the blank second argument leaves no trailing space
    // behind.
    EXPECT_EQ(CommandTail({"\"/n/x.qlx\"", " "}), "/n/x.qlx");
    EXPECT_EQ(CommandTail({"-C:Test", "extra"}), "-C:Test extra");
}

TEST(CommandLine, TableOfTails)
{
    // INSTALL is recognised despite its blanks and capitals, yet its tail comes back untouched.
    // The -C: switches do depend on case: "-c:test" stays an ordinary tail. A recognised switch
    // replaces the whole tail, so the leading "x" is lost too, and Test wins over the NewChapter
    // before it.
    const struct
    {
        QString tail;
        CommandAction action;
        int startMode;
        QString newTail;
    } cases[] = {
        {"", CommandAction::Run, kStartNone, ""},
        {"  INSTALL ", CommandAction::Install, kStartNone, "  INSTALL "},
        {"uninstall", CommandAction::Uninstall, kStartNone, "uninstall"},
        {"-C:Test", CommandAction::Run, kStartTest, kFolder + "latestlayout.qlx"},
        {"-C:NewChapter", CommandAction::Run, kStartNewChapter, ""},
        {"-C:UserPreferences", CommandAction::Run, kStartPreferences, ""},
        {"x -C:NewChapter -C:Test", CommandAction::Run, kStartTest, kFolder + "latestlayout.qlx"},
        {"-c:test", CommandAction::Run, kStartNone, "-c:test"},
        {"/home/me/My Notes/a.chp", CommandAction::Run, kStartNone, "/home/me/My Notes/a.chp"},
        {"/home/me/work.qlx", CommandAction::Run, kStartNone, "/home/me/work.qlx"},
    };
    for (const auto &c : cases) {
        const CommandLine got = readCommandTail(c.tail, kFolder);
        EXPECT_EQ(got.action, c.action) << c.tail.toStdString();
        EXPECT_EQ(got.startMode, c.startMode) << c.tail.toStdString();
        EXPECT_EQ(got.tail, c.newTail) << c.tail.toStdString();
    }
}

TEST(FirstLayout, BySettingCrashCheckAndTail)
{
    // A tail outranks both the setting and the blank start: one ending in .qlx gives the latest
    // layout, and a .chp path gives a blank one. Only the last ending counts, as "/n/a.chp.qlx"
    // shows. With no tail, a blank start overrides the setting.
    const struct
    {
        int option;
        bool blankStart;
        QString tail;
        int expected;
    } cases[] = {
        {kLayoutBlank, false, "", kLayoutBlank},
        {kLayoutLatest, false, "", kLayoutLatest},
        {kLayoutLibrary, false, "", kLayoutLibrary},
        {kLayoutLatest, true, "", kLayoutBlank},
        {kLayoutLibrary, true, "", kLayoutBlank},
        {kLayoutLatest, false, "/n/a.chp", kLayoutBlank},
        {kLayoutLibrary, false, "/n/a.chp", kLayoutBlank},
        {kLayoutBlank, false, "/n/w.qlx", kLayoutLatest},
        {kLayoutBlank, true, "/n/w.qlx", kLayoutLatest},
        {kLayoutLibrary, false, "/n/a.chp.qlx", kLayoutLatest},
        {kLayoutBlank, false, kFolder + "latestlayout.qlx", kLayoutLatest}, // what -C:Test leaves
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseFirstLayout(c.option, c.blankStart, c.tail), c.expected)
            << c.option << " " << c.blankStart << " " << c.tail.toStdString();
}

// Writes the low byte of each unit first, whatever the host's byte order, so "<" becomes 3c 00.
QByteArray utf16Bytes(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out += char(c.unicode() & 0xff);
        out += char(c.unicode() >> 8);
    }
    return out;
}

TEST(CrashCheck, LastCompleteRecordGivesTheTime)
{
    const QString one = "<time>u1700000000</time><Exception>39</Exception>\r\n";
    const QString two = "<time>u1700000299</time><Exception>611</Exception>\r\n";
    const QByteArray log = utf16Bytes(one + two);
    EXPECT_EQ(lastLoggedErrorTime(log, 0), 1700000299u);
    // A torn write: half a unit, or a record cut inside its time.
    EXPECT_EQ(lastLoggedErrorTime(log + "\x3c", 0), 1700000299u);
    // The cut record has no closing tag, so the time of the complete record before it must still
    // be found.
    EXPECT_EQ(lastLoggedErrorTime(log + utf16Bytes("<time>u17000"), 0), 1700000299u);
    // Units count from the file's start: a tail read from an odd offset
    // drops its first byte, the second half of a unit.
    const QByteArray odd = QByteArray("x") + log;
    EXPECT_EQ(lastLoggedErrorTime(odd, 1), 1700000299u);
    // With the extra byte sliced off, the log begins at an even offset and nothing may be dropped.
    EXPECT_EQ(lastLoggedErrorTime(QByteArrayView(odd).sliced(1), 2), 1700000299u);
    EXPECT_EQ(lastLoggedErrorTime(QByteArrayView(odd).sliced(1), 1), std::nullopt); // misaligned: no time
    EXPECT_EQ(lastLoggedErrorTime({}, 0), std::nullopt);
    // 99999999999 exceeds the 32-bit maximum of 4294967295, so the result is no time instead of a
    // wrapped one.
    EXPECT_EQ(lastLoggedErrorTime(utf16Bytes("<time>u99999999999</time>"), 0), std::nullopt);
}

TEST(CrashCheck, RecentMeansUnderFiveMinutesBefore)
{
    const std::uint32_t now = 1700000300;
    EXPECT_TRUE(isRecentError(now, now - 299));
    EXPECT_FALSE(isRecentError(now, now - 300));
    EXPECT_TRUE(isRecentError(now, now));
    // An entry stamped later than now does not count as recent.
    EXPECT_FALSE(isRecentError(now, now + 10));
}

TEST(Titles, OneTitlePerMode)
{
    EXPECT_EQ(titleForMode(1), "Quillarbor - Navigation Mode");
    EXPECT_EQ(titleForMode(2), "Quillarbor - Testing Mode");
    EXPECT_EQ(titleForMode(3), "Quillarbor - Edit Text Mode");
    EXPECT_EQ(titleForMode(4), "Quillarbor - Idea Enhancement Mode");
    EXPECT_EQ(titleForMode(5), "Quillarbor - Wormhole View Mode");
    EXPECT_EQ(titleForMode(6), "Quillarbor - Define Hyperlink Wormhole Mode");
    // A mode without a title gives an empty optional, which callers have to handle.
    EXPECT_EQ(titleForMode(0), std::nullopt);
    EXPECT_EQ(titleForMode(20), std::nullopt);
}

TEST(FitRect, ClampsTheSavedRectangleToTheDesktop)
{
    // Rectangles hold left, top, right and bottom, not a width and height. In the row that is
    // moved inside, the saved window measures 600 by 400 and overhangs by 2100 - 1920 = 180 and
    // 1200 - 1080 = 120, so both edges shift by those amounts to 1320 and 680 and the size is
    // kept.
    const WinRect desktop{0, 0, 1920, 1080};
    const struct
    {
        WinRect saved;
        WinRect expected;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1900, 1040}},          // maximised size
        {{100, 100, 250, 700}, {0, 100, 960, 700}},  // too narrow: left half
        {{-60, 100, 900, 700}, {0, 100, 960, 700}},  // too far left: left half
        {{100, -51, 900, 700}, {100, 0, 900, 540}},  // too far up: top half
        {{100, 100, 2500, 900}, {0, 100, 1920, 900}}, // too wide: cut, then moved in
        {{1500, 800, 2100, 1200}, {1320, 680, 1920, 1080}}, // moved inside
        {{10, 20, 810, 620}, {10, 20, 810, 620}},    // kept
    };
    for (const auto &c : cases) {
        const WinRect got = FitRectToDesktop(c.saved, desktop, 1900, 1040);
        EXPECT_EQ(got, c.expected) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

// The screen check asks only off 96 DPI, names the measured value, and asks
// about the webpage only while it can be reached.
TEST(ScreenCheck, NamesTheResolutionAndAsksOnlyWhenThePageIsReachable)
{
    EXPECT_FALSE(startup::screenCheckText(96, true));
    EXPECT_FALSE(startup::screenCheckText(96, false));
    const auto asked = startup::screenCheckText(120, true);
    // Stops the test here if there is no text, since the next check dereferences the optional.
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked,
              QStringLiteral("Your screen is set to 120DPI, which is not the typical screen DPI setting. \r\nQuillarbor, "
                             "at this setting, will not show it's graphics predictably.\t\r\nIt is suggested that you "
                             "alter the screen settings back to the normal 96DPI setting of most computers.\r\n\r\nFor a "
                             "full discussion of this topic, please visit our webpage on the topic.\t\r\n\r\nWould you "
                             "like to jump to the webpage discussing this problem?"));
    const auto told = startup::screenCheckText(144, false);
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->startsWith(u"Your screen is set to 144DPI,"));
    EXPECT_FALSE(told->contains(u"webpage"));
    EXPECT_EQ(QString::fromLatin1(startup::kScreenCheckTitle), QStringLiteral("Please alter display settings"));
}

} // namespace
