/*
 * Checks that program settings survive being written as tagged text and read back, and that
 * damaged, odd or absurd input is handled by fixed rules. Write and Read work on text alone, while
 * Save and Load work on a file of UTF-16 bytes and report a status. Most tests start from the text
 * of a known settings object, change one part of it and compare what is read with the expected
 * values. Values out of range are corrected and their keys listed, whereas a file that is not
 * whole leaves the settings as they were.
 */
#include "controller/SettingsFile.h"

#include "model/SBuffer.h"
#include "model/TagText.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every member away from its default, texts with the characters the
// format escapes.
ProgramSettings unusualSettings()
{
    // A new setting needs an unusual value here as well: a member left at its default would
    // compare equal even if it were never written or read.
    ProgramSettings s;
    s.AmericanDatesTF = true;
    s.qwrLeft = -8;
    s.qwrTop = 12;
    s.qwrRight = 1930;
    s.qwrBottom = 1090;
    // The value is above 2147483647, so as a signed 32-bit number it is 3000000000 - 4294967296 =
    // -1294967296.
    s.InstanceObjectCounter = 3000000000u; // written negative, read back the same
    s.WorkingDirectory = QStringLiteral("/home/ann/R&D <notes>/");
    s.LastActiveTemplate = QStringLiteral("Plain & simple");
    // Filled by position, so a field added or moved in the structure shifts the meaning of these
    // numbers.
    s.stats = {600, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1700000000u, 6, 1690000000u};
    InstanceData &d = s.data;
    d.SplashScreen = false;
    d.AutoJoin = false;
    d.ReturnTriggersCtrlMTF = true;
    d.ResizableEdgeToEditTextTF = false; // never read back as true
    d.CheckAllLinked = true;
    d.ShowTipsAtStartup = false;
    d.AutoAddInvisibleConnects = true;
    d.ShowTutorialAtStartupTF = false;
    d.ShowPracticeAnswerBox = true;
    d.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = false;
    d.MaxNoOpenChildWindowsBeforeStartClosingInIdleTime = 9;
    d.tStandardBackupInMins = 15;
    d.TimeBreakIntervalsInMins = 45;
    d.PercentagePullForward = 10;
    d.TextFontColor = 0x123456;
    d.TextNewIdeaTextFontColor = 0x654321;
    d.TextNewIdeaTextFontFace = QStringLiteral("Liberation <Serif>");
    d.TextNewIdeaTextSize = 22;
    // The fractions used here, 1.5, 3.25 and 0.5, are exact in binary, so they can be compared
    // with == after a trip through decimal text. They also show whether a decimal comma slips in.
    d.IdeaEdgeWidth = 1.5f;
    d.IdeaEdgeColor = 1;
    d.IdeaBGColor = 2;
    d.IdeaBGFillColor = 3;
    d.IdeaFillStyle = 4;
    d.IdeaShape = 5;
    d.AssocDefaultCurve = -30;
    d.AssocColor = 0xFF;
    d.AssocWidth = 3.25f;
    // The largest value that fits in the 16 bits kept for this key.
    d.AssocStyleEndArrow = 65535;
    d.EnhancementLineWidth = 0.5f;
    d.EnhancementLineColor = 7;
    d.EnhancementFillColor = 8;
    d.EnhancementFillStyle = 9;
    d.HyperlinkWormhole = QStringLiteral("Tunnel.bmp");
    d.FastAssociation = 250;
    d.TipNumber = 17;
    s.StartupLoadOption = 2;
    s.IsNotFirstTimeOpen = 1;
    // Gives 1, 101, 201 and so on: a different value for each interval, so one stored under a
    // neighbour's key is noticed.
    for (std::size_t i = 0; i < s.intervals.size(); ++i)
        s.intervals[i] = std::int32_t(1 + i * 100);
    s.recentFiles = {QStringLiteral("/a/one.chp"), QStringLiteral("/b/t&o <2>.chp")};
    return s;
}

// Reads into fresh settings, so a key the text lacks shows up with its default value.
ProgramSettings readBack(const QString &text)
{
    ProgramSettings s;
    SettingsFile::Read(text, s);
    return s;
}

// Replaces the first element of that name, from its opening tag through its closing tag; an empty
// `by` removes it. The element must be present, because the position found is used without a test.
// The tag is matched with its brackets, so WorkingDir does not hit WorkingDirectory.
QString replaced(QString text, const QString &element, const QString &by)
{
    const qsizetype at = text.indexOf(u'<' + element + u'>');
    const QString close = QStringLiteral("</%1>").arg(element);
    const qsizetype end = text.indexOf(close, at) + close.size();
    return text.replace(at, end - at, by);
}

// Gives the text in the form the settings file has on disk, so tests can cut or alter it at any
// unit or byte.
QByteArray utf16(const QString &text)
{
    SBuffer b;
    b.AppendText(text);
    return b.ToByteArray();
}

} // namespace

// What is saved comes back unchanged, also when the process locale writes
// "1,5" for one and a half.
TEST(SettingsFile, EverySettingSurvivesWriteAndReadInAnyLocale)
{
    const ProgramSettings saved = unusualSettings();
    ProgramSettings expected = saved;
    // The version read back is the one the writer stamps, whatever the saved object held, so the
    // expected copy needs it too.
    expected.version = ProgramSettings::kVersion;
    for (const char *name : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // The C library and Qt keep separate locales and a number could be formatted through
        // either, so both are switched. Qt gets the name without its encoding: "de_DE.UTF-8"
        // becomes "de_DE".
        std::setlocale(LC_ALL, name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
        EXPECT_EQ(readBack(SettingsFile::Write(saved)), expected) << name;
    }
    // Both locales are process-wide; left changed, they would carry over into the tests that run
    // after this one.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

// The stored format: exact keys, values and order, as other versions of the
// program read it. The fixture was checked key by key against the format.
TEST(SettingsFile, DefaultsAreWrittenInTheStoredForm)
{
    ProgramSettings s;
    // The fixture holds these same values, so changing one of them, or a default, means changing
    // the fixture too.
    s.WorkingDirectory = QStringLiteral("/home/ann/");
    s.stats.startTomorrow = 1700020800u;
    s.recentFiles = {QStringLiteral("/x/a.chp"), QStringLiteral("/x/b.chp")};
    QFile golden(testenv::fixture(QStringLiteral("controller/fixtures/mcf-defaults.txt")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Trimming takes off a line break at the end of the fixture, which the writer does not
    // produce.
    EXPECT_EQ(SettingsFile::Write(s), QString::fromUtf8(golden.readAll()).trimmed());
}

TEST(SettingsFile, KeysReadAsTheirRulesSay)
{
    // Default settings contain no recent files, so the case about them can append its own MRUFile
    // keys to this text.
    const QString base = SettingsFile::Write(ProgramSettings());
    struct Case
    {
        const char *what;
        QString text;
        // Tests only the member the case is about; the other keys of the text keep their default
        // values.
        std::function<bool(const ProgramSettings &)> holds;
    };
    // Some values worked out: 65543 is 65536 + 7, so its low 16 bits give 7; -1294967296 plus
    // 4294967296 gives the counter 3000000000. In the path, "&a" is the stored form of an
    // ampersand, so "/srv/&anotes" reads as "/srv/&notes". The base text also holds
    // WorkingDirectory, which has to lose against WorkingDir.
    const Case cases[] = {
        {"a missing StartupLoadOption keeps 1", replaced(base, QStringLiteral("StartupLoadOption"), QString()),
         [](auto &s) { return s.StartupLoadOption == 1; }},
        {"an empty StartupLoadOption keeps 1",
         replaced(base, QStringLiteral("StartupLoadOption"), QStringLiteral("<StartupLoadOption></StartupLoadOption>")),
         [](auto &s) { return s.StartupLoadOption == 1; }},
        {"StartupLoadOption 0 gives 0",
         replaced(base, QStringLiteral("StartupLoadOption"), QStringLiteral("<StartupLoadOption>0</StartupLoadOption>")),
         [](auto &s) { return s.StartupLoadOption == 0; }},
        {"an inactivity limit of 0 gives 300",
         replaced(base, QStringLiteral("tIntervalInactivityBeforeConsideredNotStudying"),
                  QStringLiteral("<tIntervalInactivityBeforeConsideredNotStudying>0</tIntervalInactivityBeforeConsideredNotStudying>")),
         [](auto &s) { return s.stats.inactivityLimit == 300; }},
        {"an inactivity limit below 30 is raised to 30",
         replaced(base, QStringLiteral("tIntervalInactivityBeforeConsideredNotStudying"),
                  QStringLiteral("<tIntervalInactivityBeforeConsideredNotStudying>7</tIntervalInactivityBeforeConsideredNotStudying>")),
         [](auto &s) { return s.stats.inactivityLimit == 30; }},
        {"an auto-save period of 0 or less is raised to 1",
         replaced(base, QStringLiteral("tStandardBackupInMins"), QStringLiteral("<tStandardBackupInMins>-4</tStandardBackupInMins>")),
         [](auto &s) { return s.data.tStandardBackupInMins == 1; }},
        {"AmericanDatesTF \"true\" is false",
         replaced(base, QStringLiteral("AmericanDatesTF"), QStringLiteral("<AmericanDatesTF>true</AmericanDatesTF>")),
         [](auto &s) { return !s.AmericanDatesTF; }},
        {"a flag of 7 is true",
         replaced(base, QStringLiteral("CheckAllLinked"), QStringLiteral("<CheckAllLinked>7</CheckAllLinked>")),
         [](auto &s) { return s.data.CheckAllLinked; }},
        {"ResizableEdgeToEditTextTF saved as 1 is false",
         replaced(base, QStringLiteral("ResizableEdgeToEditTextTF"),
                  QStringLiteral("<ResizableEdgeToEditTextTF>1</ResizableEdgeToEditTextTF>")),
         [](auto &s) { return !s.data.ResizableEdgeToEditTextTF; }},
        {"WorkingDir wins over WorkingDirectory",
         replaced(base, QStringLiteral("WorkingDir"), QStringLiteral("<WorkingDir>/srv/&anotes</WorkingDir>")),
         [](auto &s) { return s.WorkingDirectory == u"/srv/&notes"; }},
        {"a 16-bit value keeps its low 16 bits",
         replaced(base, QStringLiteral("AssocStyleEndArrow"), QStringLiteral("<AssocStyleEndArrow>65543</AssocStyleEndArrow>")),
         [](auto &s) { return s.data.AssocStyleEndArrow == 7; }},
        {"a negative counter reads as the same 32 bits",
         replaced(base, QStringLiteral("InstanceObjectCounter"),
                  QStringLiteral("<InstanceObjectCounter>-1294967296</InstanceObjectCounter>")),
         [](auto &s) { return s.InstanceObjectCounter == 3000000000u; }},
        {"recent files stop at the first empty key",
         base + QStringLiteral("<MRUFile0>/a.chp</MRUFile0><MRUFile1></MRUFile1><MRUFile2>/c.chp</MRUFile2>"),
         [](auto &s) { return s.recentFiles == QStringList{QStringLiteral("/a.chp")}; }},
        {"a missing interval keeps its default", replaced(base, QStringLiteral("Intervals3"), QString()),
         [](auto &s) { return s.intervals[3] == IntervalTable::Defaults()[3]; }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(readBack(c.text))) << c.what;
}

TEST(SettingsFile, KeepsTheNewestTenRecentFilesOldestFirst)
{
    ProgramSettings s;
    // Adds f0 to f11, two more than are kept. With f3 added again below, the ten newest are f2, f4
    // to f11 and f3, oldest first.
    for (int i = 0; i < 12; ++i)
        s.AddRecentFile(QStringLiteral("/f%1.chp").arg(i));
    s.AddRecentFile(QStringLiteral("/f3.chp")); // moves to the newest place
    const QString text = SettingsFile::Write(s);
    EXPECT_EQ(XmlGetElement(text, QStringLiteral("MRUFile0"), 0, true), QStringLiteral("/f2.chp"));
    EXPECT_EQ(XmlGetElement(text, QStringLiteral("MRUFile9"), 0, true), QStringLiteral("/f3.chp"));
    // The tenth file has number 9, so a key numbered 10 must not exist.
    EXPECT_EQ(XmlGetElement(text, QStringLiteral("MRUFile10"), 0, true), QString());
    EXPECT_EQ(readBack(text).recentFiles.size(), 10);
}

TEST(SettingsFile, AnAmpersandSurvivesManyCycles)
{
    ProgramSettings s;
    // "&a" and "&l" in the path look just like the stored forms of "&" and "<". Unless the writer
    // escapes the ampersand itself, they would be read back as those characters; escaping once too
    // often would make the path grow with each cycle.
    s.WorkingDirectory = QStringLiteral("/home/a&b/&a&l/");
    for (int i = 0; i < 5; ++i)
        s = readBack(SettingsFile::Write(s));
    EXPECT_EQ(s.WorkingDirectory, QStringLiteral("/home/a&b/&a&l/"));
}

// Nothing of a damaged file is taken: a half-read file would set the window
// rectangle and the counters to 0.
TEST(SettingsFile, EmptyCutShortOrOddFilesAreNotRead)
{
    const QString folder = testenv::freshFolder(QStringLiteral("settings-load"));
    const QString path = folder + SettingsFile::FileName();
    const QString full = SettingsFile::Write(unusualSettings());
    // What a load that fails must leave behind in fresh settings.
    const ProgramSettings defaults;

    struct Case
    {
        const char *what;
        QByteArray bytes;
        SettingsFile::Status status;
    };
    // The recent files come last, so dropping five characters leaves only the final closing tag
    // unfinished. Dropping one byte leaves half a UTF-16 unit. The stray word goes in 13
    // characters after the start of "</Intervals3>", which is that tag's length, so it stands
    // between two elements and not inside one.
    const Case cases[] = {
        {"empty", QByteArray(), SettingsFile::Status::Damaged},
        {"cut in the middle", utf16(full.left(full.size() / 2)), SettingsFile::Status::Damaged},
        {"cut inside the last recent file", utf16(full.left(full.size() - 5)), SettingsFile::Status::Damaged},
        {"cut inside the intervals", utf16(full.left(full.indexOf(QStringLiteral("</Intervals11>")))),
         SettingsFile::Status::Damaged},
        {"an odd byte short", utf16(full).chopped(1), SettingsFile::Status::Damaged},
        {"too large", QByteArray(SettingsFile::kMaxBytes + 2, 'a'), SettingsFile::Status::Damaged},
        {"whole", utf16(full), SettingsFile::Status::Loaded},
        {"whole, with a line break added", utf16(full + QStringLiteral("\r\n")), SettingsFile::Status::Loaded},
        // As an editor saves UTF-16 text: the byte-order mark is no setting.
        {"whole, behind a byte-order mark", utf16(QChar(0xFEFF) + full), SettingsFile::Status::Loaded},
        {"a byte-order mark alone", utf16(QString(QChar(0xFEFF))), SettingsFile::Status::Damaged},
        // Bytes overwritten in the middle: read, and said.
        {"random units in the middle",
         utf16(QString(full).replace(full.size() / 3, 24, QString::fromUtf16(u"\u00ff\u1234x>\u0007\u0600 9;&q!\u4e00>>zz%%y"))),
         SettingsFile::Status::Mended},
        {"a stray word between two keys",
         utf16(QString(full).insert(full.indexOf(QStringLiteral("</Intervals3>")) + 13, QStringLiteral("stray"))),
         SettingsFile::Status::Mended},
    };
    // What the whole file gives: every readable form of it gives the same.
    ProgramSettings whole;
    testenv::writeFile(path, utf16(full));
    // The yardstick goes through Load itself, so it already carries the version and any member
    // that is not read back as it was saved.
    ASSERT_EQ(SettingsFile::Load(path, whole), SettingsFile::Status::Loaded);
    for (const Case &c : cases) {
        testenv::writeFile(path, c.bytes);
        ProgramSettings s;
        QString error;
        EXPECT_EQ(SettingsFile::Load(path, s, &error), c.status) << c.what;
        // A mended file is read, yet the message is set all the same, so a caller cannot take an
        // empty message as the only sign of success. The settings are not compared here, since
        // those in the spoilt part fall back to their defaults.
        if (c.status == SettingsFile::Status::Mended) {
            EXPECT_EQ(error, QStringLiteral("\"%1\" holds text that is no setting; the settings in that part of it "
                                            "have their default values.").arg(path)) << c.what;
        } else if (c.status != SettingsFile::Status::Loaded) {
            // A refused file must change no member at all, not even those in front of the damage,
            // and must come with a message.
            EXPECT_EQ(s, defaults) << c.what;
            EXPECT_FALSE(error.isEmpty()) << c.what;
        } else {
            EXPECT_EQ(s, whole) << c.what;
        }
    }

    ProgramSettings s;
    // Missing is kept apart from Damaged and Refused, so a caller can tell a first start from a
    // file it should not overwrite unasked.
    EXPECT_EQ(SettingsFile::Load(folder + QStringLiteral("none.ini"), s), SettingsFile::Status::Missing);
    QDir().mkpath(folder + QStringLiteral("dir.ini"));
    EXPECT_EQ(SettingsFile::Load(folder + QStringLiteral("dir.ini"), s), SettingsFile::Status::Refused);
    // Opening a pipe for reading normally blocks until someone opens it for writing. No one does
    // here, so a loader that simply opened the path would hang the test instead of refusing it.
    const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_EQ(SettingsFile::Load(QFile::decodeName(fifo), s), SettingsFile::Status::Refused);
    // None of the three failed loads above may have touched `s`.
    EXPECT_EQ(s, defaults);
}

// A save killed at any moment leaves a whole file: the old one or the new.
TEST(SettingsFile, AKillDuringTheSaveLeavesAWholeFile)
{
    const QString path = testenv::freshFolder(QStringLiteral("settings-kill")) + SettingsFile::FileName();
    ProgramSettings s = unusualSettings();
    for (int i = 0; i < 2000; ++i)
        s.recentFiles << QStringLiteral("/some/rather/long/path/to/a/chapter/file-%1.chp").arg(i);
    // A whole file has to be there before the first child starts: a child killed before it
    // finished its first save would otherwise leave none.
    ASSERT_TRUE(SettingsFile::Save(path, s));
    // The waits are 20, 27, 34 and 41 milliseconds, so the kills fall at different points of the
    // saving.
    for (int round = 0; round < 4; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves until it is killed and never leaves this loop; otherwise it would
            // carry on with the tests as a second copy of the test program.
            for (;;)
                SettingsFile::Save(path, s);
        }
        ::usleep(useconds_t(20000 + round * 7000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been reaped by now, so nothing is writing while the file is loaded. Old
        // and new content are the same settings, so either one must load and hold the known
        // rectangle.
        ProgramSettings back;
        EXPECT_EQ(SettingsFile::Load(path, back), SettingsFile::Status::Loaded) << round;
        EXPECT_EQ(back.qwrRight, 1930);
    }
}

// The largest file the reader takes, built to make every key search run to
// its end, and a long tail of elements after the fixed keys.
TEST(SettingsFile, LargeHostileTextsAreReadInLinearTime)
{
    // Each key is searched once through the text: the work grows with the
    // text's size, eight times the text about eight times the work, where
    // scanning again from each near match makes it sixty-four times.
    const auto work = [](qsizetype units) {
        // Opening tags of real keys that are never closed: each one looks like the start of a
        // match, and the search for its end finds nothing.
        QString openTags;
        while (openTags.size() < units)
            openTags += QStringLiteral("<tStudyToday><MRUFile0><Intervals11>&");
        // A complete set of settings followed by many elements numbered 12. Reading recent files
        // starts at number 0, which is absent, so none of them is taken.
        QString tail = SettingsFile::Write(ProgramSettings());
        while (tail.size() < units)
            tail += QStringLiteral("<MRUFile12>/x</MRUFile12>");
        // Counting starts once both texts are built, so that only the reading and the completeness
        // checks are measured. Steps are used rather than time because they do not depend on how
        // busy the machine is.
        const platform::WorkCountScope counted;
        ProgramSettings s;
        SettingsFile::Read(openTags, s);
        EXPECT_FALSE(SettingsFile::IsComplete(openTags));
        EXPECT_TRUE(SettingsFile::IsComplete(tail));
        SettingsFile::Read(tail, s);
        EXPECT_TRUE(s.recentFiles.isEmpty());
        return double(counted.steps());
    };
    // The limit is in bytes and a UTF-16 unit takes two, hence the half.
    const qsizetype units = SettingsFile::kMaxBytes / 2;
    const double ratio = work(units) / work(units / 8);
    // Linear work gives a ratio near 8 and quadratic work near 64. The bound of 16 leaves room for
    // uneven costs and still catches the second.
    EXPECT_LT(ratio, 16) << "the key search is not linear in the text";
}

// Keys are looked up by name: a file whose keys stand in another order (an
// editor sorted it, another version wrote it) is read whole.
TEST(SettingsFile, KeysInReverseOrderKeepEveryValue)
{
    const QString text = SettingsFile::Write(unusualSettings());
    QStringList elements;
    // Cuts the text into its elements, each copied with its tags from `pos` to `next`, and puts
    // each in front of those before it. The text is never unescaped, so the values stay exactly as
    // written.
    for (qsizetype pos = 0; pos < text.size();) {
        QStringView tag, value;
        qsizetype next = 0;
        ASSERT_TRUE(XmlNextElement(text, pos, tag, value, next));
        elements.prepend(text.mid(pos, next - pos));
        pos = next;
    }
    const QString reversed = elements.join(QString());
    // Makes sure the order really changed; with the same text the rest would prove nothing about
    // order.
    ASSERT_NE(reversed, text);
    ASSERT_TRUE(SettingsFile::IsComplete(reversed));

    const QString path = testenv::freshFolder(QStringLiteral("settings-order")) + SettingsFile::FileName();
    testenv::writeFile(path, utf16(reversed));
    ProgramSettings s;
    QStringList corrected;
    // Goes through the file, so the check for a whole file has to accept the new order too, not
    // just the key lookup.
    ASSERT_EQ(SettingsFile::Load(path, s, nullptr, &corrected), SettingsFile::Status::Loaded);
    ProgramSettings expected = unusualSettings();
    expected.version = ProgramSettings::kVersion;
    EXPECT_EQ(s, expected);
    // A different order is no error: no key may be reported as corrected.
    EXPECT_TRUE(corrected.isEmpty()) << corrected.join(u',').toStdString();
}

// TipNumber is written as the unsigned number it is: every value the writer
// can store reads back as itself, with nothing said.
TEST(SettingsFile, TipNumberReadsBackEveryValueItsWriterStores)
{
    // The values lie on both sides of the signed limit: 2147483648 would turn negative if it
    // passed through a signed 32-bit number, and 4294967295 would become -1.
    for (const std::uint32_t value : {0u, 17u, 2147483647u, 2147483648u, 4294967295u}) {
        ProgramSettings written;
        written.data.TipNumber = value;
        ProgramSettings s;
        QStringList corrected;
        SettingsFile::Read(SettingsFile::Write(written), s, &corrected);
        EXPECT_EQ(s.data.TipNumber, value);
        EXPECT_TRUE(corrected.isEmpty()) << value << ": " << corrected.join(u',').toStdString();
        EXPECT_TRUE(SettingsFile::outOfRange(s).isEmpty()) << value;
    }
}

// Values no program writes: each is held to its key's range (or its default)
// and named once among the corrected keys; what is written then reads back
// without a correction.
TEST(SettingsFile, AbsurdValuesAreCorrectedAndNamed)
{
    const ProgramSettings defaults;
    struct Case
    {
        const char *key;
        const char *value;
        std::function<bool(const ProgramSettings &)> holds;
    };
    // Plain numbers mostly go to the nearer end of their range: a text size of 2147483647 gives
    // 1638 and -3 gives 1. Others do not: an hour of 99 gives 4, a start option of 7 gives 1, and
    // "nan" or "-inf" gives a width of 2, while the finite 1e38 is held to 100. "12abc" is not
    // read as 12, and a number too long for 64 bits still ends at its key's upper limit.
    const Case cases[] = {
        {"TextNewIdeaTextSize", "2147483647", [](auto &s) { return s.data.TextNewIdeaTextSize == 1638; }},
        {"TextNewIdeaTextSize", "-3", [](auto &s) { return s.data.TextNewIdeaTextSize == 1; }},
        {"Intervals0", "-1", [](auto &s) { return s.intervals[0] == 1; }},
        {"Intervals11", "2147483647", [](auto &s) { return s.intervals[11] == 10000000; }},
        {"PercentagePullForward", "-2147483648", [](auto &s) { return s.data.PercentagePullForward == 0; }},
        {"IdeaEdgeWidth", "1e38", [](auto &s) { return s.data.IdeaEdgeWidth == 100.0f; }},
        {"AssocWidth", "nan", [](auto &s) { return s.data.AssocWidth == 2.0f; }},
        {"EnhancementLineWidth", "-inf", [](auto &s) { return s.data.EnhancementLineWidth == 2.0f; }},
        {"tIntervalInactivityBeforeConsideredNotStudying", "100000000",
         [](auto &s) { return s.stats.inactivityLimit == 86400; }},
        {"tIntervalInactivityBeforeConsideredNotStudying", "7", [](auto &s) { return s.stats.inactivityLimit == 30; }},
        {"tStudyToday", "4294967296", [](auto &s) { return s.stats.studyToday == 0; }},
        {"TimeBreakIntervalsInMins", "4294967295", [](auto &s) { return s.data.TimeBreakIntervalsInMins == 1440; }},
        {"tStandardBackupInMins", "-4", [](auto &s) { return s.data.tStandardBackupInMins == 1; }},
        {"HourOfDay_Start_RefersTo", "99", [](auto &s) { return s.stats.dayStartHour == 4; }},
        {"StartupLoadOption", "7", [](auto &s) { return s.StartupLoadOption == 1; }},
        {"IdeaBGColor", "-1", [](auto &s) { return s.data.IdeaBGColor == 16777215; }},
        {"FastAssociation", "99999999999999999999", [](auto &s) { return s.data.FastAssociation == 1000; }},
        {"QWR Right", "12abc", [](auto &s) { return s.qwrRight == 0; }},
    };
    // The base text needs no correction itself, so any key reported below comes from the one value
    // put in.
    const QString base = SettingsFile::Write(defaults);
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString text =
            replaced(base, key, QStringLiteral("<%1>%2</%1>").arg(key, QString::fromLatin1(c.value)));
        ProgramSettings s;
        QStringList corrected;
        SettingsFile::Read(text, s, &corrected);
        EXPECT_TRUE(c.holds(s)) << c.key << " = " << c.value;
        // Compares the whole list, so a key named twice, or a second key named along with it,
        // fails as well.
        EXPECT_EQ(corrected, QStringList{key}) << c.key << " = " << c.value;
        EXPECT_TRUE(SettingsFile::outOfRange(s).isEmpty()) << c.key;

        // A second trip shows that the corrected value is stable: it is stored as it is and needs
        // no further correction.
        ProgramSettings again;
        QStringList none;
        SettingsFile::Read(SettingsFile::Write(s), again, &none);
        EXPECT_EQ(again, s) << c.key;
        EXPECT_TRUE(none.isEmpty()) << c.key;
    }

    // A member set out of range in the program is written within it.
    ProgramSettings odd;
    // 1073741824, far above the 1638 this key may hold.
    odd.data.TextNewIdeaTextSize = 1 << 30;
    odd.intervals[4] = -8;
    // The names are the stored keys, with the interval's index as part of the name, and nothing is
    // changed by asking.
    EXPECT_EQ(SettingsFile::outOfRange(odd), (QStringList{QStringLiteral("TextNewIdeaTextSize"),
                                                          QStringLiteral("Intervals4")}));
    EXPECT_TRUE(SettingsFile::outOfRange(readBack(SettingsFile::Write(odd))).isEmpty());
}
