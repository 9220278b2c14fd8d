/*
 * Checks the desktop helpers: path splitting, time stamps, colours, points, folder deletion,
 * opening of links, window ids, registry enumeration, fonts and the clipboard. Scoped objects
 * replace the clock, the time zone, the message boxes and the desktop opener during a test, so
 * they must exist before the call being tested. File tests work on real folders from
 * testenv::freshFolder, whose path already ends in a separator. Where a helper must refuse, the
 * tests also look for side effects, such as a deleted file or an opened target.
 */
#include "model/SystemUtils.h"

#include "platform/system/Clock.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "platform/system/Registry.h"
#include "platform/system/WindowIds.h"
#include "platform/system/WorkCount.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ManualClock.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>
#include <memory>

namespace {

// Local-time helpers read TZ; each test that depends on it names its zone.
class ScopedTimeZone
{
public:
    // Both members read the old state in the initialiser list, before the body overwrites TZ.
    // tzset then makes the C library take up the new zone.
    explicit ScopedTimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // Tells an unset TZ from an empty one, since qgetenv gives an empty array for both; the
    // destructor unsets the variable or puts the old text back accordingly.
    bool m_had;
};

// A file of a byte or of `bytes`, with the folders it needs.
void makeFile(const QString &path, const QByteArray &bytes = "x") { testenv::writeFile(path, bytes); }

// Expected times are built in UTC, so they do not shift with the zone a test has set.
std::int64_t utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

TEST(SystemUtils, PathPartsWithBothSeparators)
{
    struct Case
    {
        QString path, dir, ext, title;
    };
    // The folder part keeps its last separator, and a path without any separator comes back whole
    // as its own folder. The extension is lowered but the title keeps its case. Only the last dot
    // after the last separator counts: "c.tar.gz" splits into "c.tar" and ".gz", and the dot in
    // "my.folder" is no extension.
    const Case cases[] = {
        {u"C:\\a\\b.chp"_qs, u"C:\\a\\"_qs, u".chp"_qs, u"b"_qs},
        {u"C:\\a\\B.CHP"_qs, u"C:\\a\\"_qs, u".chp"_qs, u"B"_qs},
        {u"/home/u/a/b.chp"_qs, u"/home/u/a/"_qs, u".chp"_qs, u"b"_qs},
        {u"C:\\a\\readme"_qs, u"C:\\a\\"_qs, u""_qs, u"readme"_qs},
        {u"a/b\\c.tar.gz"_qs, u"a/b\\"_qs, u".gz"_qs, u"c.tar"_qs},
        {u"C:\\my.folder\\notes"_qs, u"C:\\my.folder\\"_qs, u""_qs, u"notes"_qs},
        {u"b.chp"_qs, u"b.chp"_qs, u".chp"_qs, u"b"_qs},
        {u""_qs, u""_qs, u""_qs, u""_qs},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DirOfPath(c.path), c.dir) << c.path.toStdString();
        EXPECT_EQ(ExtOfPath(c.path), c.ext) << c.path.toStdString();
        EXPECT_EQ(FileTitleOfPath(c.path), c.title) << c.path.toStdString();
    }
}

TEST(SystemUtils, StampTexts)
{
    struct Case
    {
        QString stamp;
        bool american, withoutTime, withoutYear;
        QString text;
    };
    // A stamp is twelve digits: year, month, day, hour, minute. Two spaces stand between date and
    // time, and one of them stays at the end when the time is left out. With eleven digits or none
    // the result is the error text, whatever the flags say.
    const Case cases[] = {
        {u"202603141507"_qs, false, false, false, u"14/03/2026  15:07"_qs},
        {u"202603141507"_qs, true, false, false, u"03/14/2026  15:07"_qs},
        {u"202603141507"_qs, false, true, false, u"14/03/2026 "_qs},
        {u"202603141507"_qs, false, false, true, u"14/03  15:07"_qs},
        {u"202603141507"_qs, false, true, true, u"14/03 "_qs},
        {u"20260314150"_qs, false, false, false, u"InvalidTimeString"_qs},
        {u""_qs, true, true, true, u"InvalidTimeString"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatStampText(c.stamp, c.american, c.withoutTime, c.withoutYear), c.text) << c.stamp.toStdString();

    const ScopedTimeZone berlin("Europe/Berlin");
    // Berlin is one hour ahead of UTC in winter, so second 0 reads 01:00. In July it is two hours
    // ahead, which carries 22:05 past midnight.
    EXPECT_EQ(MakeStampText(0), u"197001010100"_qs);
    EXPECT_EQ(MakeStampText(utc(2026, 7, 4, 22, 5)), u"202607050005"_qs); // summer time, next day
    EXPECT_EQ(FormatDateTime(utc(2026, 7, 4, 22, 5), true, false, true), u"07/05  00:05"_qs);
}

TEST(SystemUtils, TomorrowAtHourFollowsLocalTime)
{
    platform::ManualClock clock;
    const platform::ScopedClock scoped(clock);
    const ScopedTimeZone london("Europe/London");
    clock.setSeconds(utc(2026, 3, 14, 15, 7));
    // London keeps UTC on these March days, so local and expected hours agree. Hours outside 0 to
    // 23 roll into the neighbouring day: 25 gives 01:00 on the 16th, and -1 gives 23:00 on the
    // 14th, which is still today.
    EXPECT_EQ(TomorrowAtHour(9), utc(2026, 3, 15, 9, 0));
    EXPECT_EQ(TomorrowAtHour(25), utc(2026, 3, 16, 1, 0));
    EXPECT_EQ(TomorrowAtHour(-1), utc(2026, 3, 14, 23, 0));
    clock.setSeconds(utc(2026, 3, 28, 12, 0)); // summer time starts in the night
    // Nine o'clock summer time is 08:00 UTC. Adding a fixed 24 hours to a winter-time value would
    // give 09:00 UTC, an hour late.
    EXPECT_EQ(TomorrowAtHour(9), utc(2026, 3, 29, 8, 0));
}

TEST(SystemUtils, RandomBelowRepeatsWithinASecond)
{
    // The start is a whole second, so advancing by 999 ms stays inside it; one millisecond more
    // would reach the next second, for which no equal result is promised.
    platform::ManualClock clock(1'700'000'000'000);
    const platform::ScopedClock scoped(clock);
    const int first = RandomBelow(1000, 7);
    clock.advanceMs(999);
    EXPECT_EQ(RandomBelow(1000, 7), first);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1000);
    EXPECT_EQ(RandomBelow(0, 7) % 1000, first); // n 0 gives the number itself
    EXPECT_EQ(RandomBelow(1, 3), 0);
}

TEST(SystemUtils, ShiftColor)
{
    struct Case
    {
        platform::COLORREF colour;
        int n;
        platform::COLORREF shifted;
        bool result;
    };
    // Each channel moves by n and stops at 0 or 255: 0x30 + 40 is 0x58, and 0x10 - 0x20 stops at
    // 0. In the last row the value is -1 as a signed number; remainder and division by 256 give -1
    // and 0, which fits the channels 39, 40 and 40.
    const Case cases[] = {
        {platform::rgb(255, 255, 255), 40, platform::rgb(255, 255, 255), true},
        {platform::rgb(0, 0, 0), -40, platform::rgb(0, 0, 0), true},
        {platform::rgb(0x30, 0x20, 0x10), 40, platform::rgb(0x58, 0x48, 0x38), true},
        {platform::rgb(0x30, 0x20, 0x10), -0x20, platform::rgb(0x10, 0x00, 0x00), true},
        {0x02000000u, 40, platform::rgb(40, 40, 255), false}, // above the colour range: shrinks
        {0xFFFFFFFFu, 40, platform::rgb(39, 40, 40), false},  // negative as a signed value
    };
    for (const Case &c : cases) {
        // A start value that no row expects shows whether the output was written. It must be
        // written even where the function returns false.
        platform::COLORREF out = 0xDEAD;
        EXPECT_EQ(ShiftColor(c.colour, c.n, out), c.result) << std::hex << c.colour;
        EXPECT_EQ(out, c.shifted) << std::hex << c.colour;
    }
}

TEST(SystemUtils, Points)
{
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5.0);
    QPoint mid;
    PointMidpoint({1, 1}, {2, 4}, mid);
    EXPECT_EQ(mid, QPoint(1, 2));
    // Halves are cut towards zero, not rounded down: -3 / 2 gives -1 and -1 / 2 gives 0.
    PointMidpoint({-3, 0}, {0, -1}, mid);
    EXPECT_EQ(mid, QPoint(-1, 0));
}

TEST(SystemUtils, DeleteDirectoryTreeStaysInsideTheTree)
{
    const QString root = testenv::freshFolder(QStringLiteral("deltree"));
    const QString tree = root + QStringLiteral("tree");
    const QString outside = root + QStringLiteral("outside/");
    makeFile(tree + QStringLiteral("/a.txt"));
    makeFile(tree + QStringLiteral("/.hidden"));
    makeFile(tree + QStringLiteral("/sub/b.txt"));
    makeFile(tree + QStringLiteral("/sub/deeper/c.txt"));
    makeFile(outside + QStringLiteral("keep.txt"));
    // Both links lead out of the tree, one to a folder and one to a file. Deleting must remove the
    // links themselves; following either would reach keep.txt.
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/sub/linked-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("keep.txt"), tree + QStringLiteral("/linked-file")));

    // The trailing backslash must be accepted as a separator. Folders are removed too but are not
    // part of the count.
    EXPECT_EQ(DeleteDirectoryTree(tree + QStringLiteral("\\")), 6); // 4 files and 2 links
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("keep.txt")));

    EXPECT_EQ(DeleteDirectoryTree(outside + QStringLiteral("keep.txt")), 0);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("keep.txt")));
    // A link given as the root is refused outright, unlike a link found inside the tree, which is
    // removed.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("link-to-outside")));
    EXPECT_EQ(DeleteDirectoryTree(root + QStringLiteral("link-to-outside")), 0);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("keep.txt")));
    EXPECT_EQ(DeleteDirectoryTree(root + QStringLiteral("missing")), 0);
}

TEST(SystemUtils, DeleteDirectoryTreeNeverRemovesTheHomeHoweverItIsSpelled)
{
    const QString root = testenv::freshFolder(QStringLiteral("deltree-home"));
    const QString home = root + QStringLiteral("learner");
    makeFile(home + QStringLiteral("/thesis.chp"));
    ASSERT_TRUE(QFile::link(home, root + QStringLiteral("to-home")));
    const QByteArray before = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    // The spellings reach the home through a link, through ".." behind a link and through a "."
    // step. The last one, root, is not the home but its parent, so deleting it would take the home
    // along.
    for (const QString &spelled : {root + QStringLiteral("to-home/."), root + QStringLiteral("to-home/../learner/"),
                                   home + QStringLiteral("/./"), root})
        EXPECT_EQ(DeleteDirectoryTree(spelled), 0) << spelled.toStdString();
    // The loop above uses EXPECT and not ASSERT, so a failed check still gets here and later tests
    // do not run with the test's HOME.
    qputenv("HOME", before);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/thesis.chp")));
}

// A file that cannot be deleted is left at once: only a busy one can come
// free by waiting. Before, each such file held the window for 2 seconds.
TEST(SystemUtils, DeleteDirectoryTreeDoesNotWaitOnFilesItMayNotDelete)
{
    const QString root = testenv::freshFolder(QStringLiteral("deltree-locked"));
    const QString own = testenv::freshFolder(QStringLiteral("deltree-own"));
    const QString tree = root + QStringLiteral("tree/");
    for (int i = 0; i < 4; ++i)
        makeFile(tree + QStringLiteral("locked/f%1.txt").arg(i));
    // The folder holding the files is read-only to whoever runs the delete.
    QFile::setPermissions(tree + QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The unprivileged user must be able to walk down to the locked folder. Without read and
    // search rights on the way, the delete would fail before it met a file it may not remove.
    QFile::setPermissions(tree, QFile::permissions(tree) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Root is not held back by permission bits, so the delete has to run as another user, who is
    // given a folder of their own first.
    if (geteuid() == 0)
        ASSERT_EQ(chown(QFile::encodeName(own).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()), 0);
    const int failed = testenv::asUnprivileged(
        [&] {
            // Opened before the delete so that its steps are counted. The result tells the
            // failures apart: 1 means something was deleted, 2 means the delete waited, 0 is the
            // wanted outcome.
            const platform::WorkCountScope waits;
            const int deleted = DeleteDirectoryTree(tree);
            return deleted != 0 ? 1 : waits.steps() != 0 ? 2 : 0;
        },
        own);
    // On POSIX systems, removing a file needs write permission on its folder. It is given back
    // here so that the files can be cleared away later.
    QFile::setPermissions(tree + QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(QFileInfo::exists(tree + QStringLiteral("locked/f3.txt")));
}

TEST(SystemUtils, WriteResourceToFileRefusals)
{
    const QString folder = testenv::freshFolder(QStringLiteral("resource"));
    makeFile(folder + QStringLiteral("there.bin"), "old");
    // Number, type and file name must each be present. The last argument allows overwriting: with
    // false, an existing file stays as it is. The 987654 row has well-formed arguments but no such
    // resource, and must not leave an empty a.bin behind.
    EXPECT_EQ(WriteResourceToFile(0, u"BIN"_qs, u"a.bin"_qs, folder, true), 0);
    EXPECT_EQ(WriteResourceToFile(5, u""_qs, u"a.bin"_qs, folder, true), 0);
    EXPECT_EQ(WriteResourceToFile(5, u"BIN"_qs, u""_qs, folder, true), 0);
    EXPECT_EQ(WriteResourceToFile(5, u"BIN"_qs, u"there.bin"_qs, folder, false), 0);
    EXPECT_EQ(WriteResourceToFile(987654, u"NOSUCHTYPE"_qs, u"a.bin"_qs, folder, true), 0);
    QFile f(folder + QStringLiteral("there.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("a.bin")));
}

TEST(SystemUtils, OpenWithShellOpensDocumentsAndAddresses)
{
    platform::ScopedRecordingUi ui;
    platform::ScopedRecordingShell shell;
    const QString folder = testenv::freshFolder(QStringLiteral("open"));
    makeFile(folder + QStringLiteral("sub/notes.txt"));
    makeFile(folder + QStringLiteral("a; rm -rf ~.txt"));

    struct Case
    {
        QString target;
        QUrl url;
    };
    const Case cases[] = {
        {u"http:\\\\www.example.org\\page"_qs, QUrl(u"http://www.example.org/page"_qs)},
        {u"www.example.org"_qs, QUrl(u"http://www.example.org"_qs)},
        {u"https://example.org/a?b=c"_qs, QUrl(u"https://example.org/a?b=c"_qs)},
        {folder + u"sub\\notes.txt"_qs, QUrl::fromLocalFile(folder + u"sub/notes.txt"_qs)},
        {folder + u"a; rm -rf ~.txt"_qs, QUrl::fromLocalFile(folder + u"a; rm -rf ~.txt"_qs)},
        {folder + u"sub"_qs, QUrl::fromLocalFile(folder + u"sub"_qs)},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(OpenWithShell(c.target)) << c.target.toStdString();
        // Calling last() on an empty list is not allowed, so the test stops here if nothing was
        // opened.
        ASSERT_FALSE(shell->opened().isEmpty());
        EXPECT_EQ(shell->opened().last(), c.url) << c.target.toStdString();
    }
    EXPECT_TRUE(shell->started().isEmpty());
    EXPECT_EQ(ui->boxCount(), 0);
}

TEST(SystemUtils, OpenWithShellFailuresAndPrograms)
{
    platform::ScopedRecordingUi ui;
    platform::ScopedRecordingShell shell;
    const QString folder = testenv::freshFolder(QStringLiteral("OpenFail"));

    // Missing with upper case: the lower-case spelling is another file here,
    // so it is not opened in its place (before, "report.pdf" opened when
    // "Report.pdf" was missing); the box names the path as given.
    QFile other(folder + u"missing.txt"_qs);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_FALSE(OpenWithShell(folder + u"Missing.TXT"_qs));
    EXPECT_TRUE(shell->opened().isEmpty());
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed to open '%1'"_qs.arg(folder + u"Missing.TXT"_qs)});
    EXPECT_EQ(ui->lastBoxTitle(), u"Problem"_qs);
    EXPECT_EQ(ui->entries().last().icon, platform::MsgIcon::Information);

    // The desktop opener refusing an address.
    ui->clear();
    // Queues the answer for the next request to the recording shell, here a refusal. The request
    // itself is still made, unlike for the programs below, which are turned away before the opener
    // is asked.
    shell->pushResult(false);
    EXPECT_FALSE(OpenWithShell(u"http://example.org"_qs));
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed to open 'http://example.org'"_qs});

    // Programs and desktop entries in links are refused, never run.
    const QString script = folder + u"run.sh"_qs;
    makeFile(script, "#!/bin/sh\n");
    // The targets cover different marks of a program: evil.desktop and setup.exe get no executable
    // bit and are known by their suffix, while runme has no suffix but is executable.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    makeFile(folder + u"evil.desktop"_qs);
    makeFile(folder + u"setup.exe"_qs);
    const QString noSuffix = folder + u"runme"_qs;
    makeFile(noSuffix, "#!/bin/sh\necho hi\n");
    QFile::setPermissions(noSuffix, QFile::permissions(noSuffix) | QFileDevice::ExeOwner);
    for (const QString &target : {script, folder + u"evil.desktop"_qs, folder + u"setup.exe"_qs, noSuffix}) {
        ui->clear();
        // The list of opened targets keeps growing through the test, so only the difference is
        // compared. The boxes are cleared for each target instead, because their whole list is
        // compared.
        const int openedBefore = int(shell->opened().size());
        EXPECT_FALSE(OpenWithShell(target)) << target.toStdString();
        EXPECT_EQ(int(shell->opened().size()), openedBefore);
        EXPECT_EQ(ui->boxTexts(),
                  QStringList{u"'%1' is a program. Programs are not started from links; if you trust it, start it "
                              "from its own folder."_qs.arg(target)});
    }
    EXPECT_TRUE(shell->started().isEmpty());

    // The policy goes by what the opener would act on: a link by its
    // target, and an executable file whatever its first bytes (a shell runs
    // one without "#!" as a script).
    const auto made = [](const QString &path, const QByteArray &bytes) {
        // Returning the path lets the calls nest, as in executable(made(...)).
        makeFile(path, bytes);
        return path;
    };
    const auto executable = [](const QString &path) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    };
    const QString plainNotes = made(folder + u"plain.txt"_qs, "Photosynthesis needs light.\n");
    const QString markedNotes = executable(made(folder + u"notes.txt"_qs, "Photosynthesis needs light.\n"));
    const QString bareScript = executable(made(folder + u"bare"_qs, "echo hi\n"));
    const QString entry = executable(made(folder + u"launcher.desktop"_qs, "[Desktop Entry]\nExec=sh\n"));
    const auto link = [&](const QString &name, const QString &to) {
        const QString path = folder + name;
        EXPECT_TRUE(QFile::link(to, path));
        return path;
    };
    // The links are made while this table is initialised, row by row, so all of them exist before
    // the first check. The chain row goes through two links to launcher.desktop: judging by the
    // first link's name, or by one step only, would see a harmless .txt file.
    const struct
    {
        QString target;
        bool refused;
    } policy[] = {
        {plainNotes, false},
        {link(u"plain-link.txt"_qs, plainNotes), false},
        {markedNotes, true},
        {bareScript, true},
        {link(u"entry.txt"_qs, entry), true},
        {link(u"bare.txt"_qs, bareScript), true},
        {link(u"chain.txt"_qs, folder + u"entry.txt"_qs), true},
    };
    for (const auto &c : policy) {
        ui->clear();
        const int openedBefore = int(shell->opened().size());
        EXPECT_EQ(OpenWithShell(c.target), !c.refused) << c.target.toStdString();
        EXPECT_EQ(int(shell->opened().size()), openedBefore + (c.refused ? 0 : 1)) << c.target.toStdString();
        EXPECT_EQ(ui->boxCount(), c.refused ? 1 : 0) << c.target.toStdString();
    }
    EXPECT_TRUE(shell->started().isEmpty());

    // With parameters the program starts with an argument list, never a shell.
    ui->clear();
    // The same script was refused above without parameters. Double quotes group "two words" into
    // one argument and are dropped, while $(id) stays plain text because no shell expands it.
    EXPECT_TRUE(OpenWithShell(script, u"-x \"two words\" $(id)"_qs));
    ASSERT_EQ(shell->started().size(), 1);
    EXPECT_EQ(shell->started()[0].program, script);
    EXPECT_EQ(shell->started()[0].arguments, (QStringList{u"-x"_qs, u"two words"_qs, u"$(id)"_qs}));
    // The queued refusal applies to starting a program as well as to opening an address, and leads
    // to the same message box.
    shell->pushResult(false);
    EXPECT_FALSE(OpenWithShell(u"nosuchprogram"_qs, u"a"_qs));
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed to open 'nosuchprogram'"_qs});
}

TEST(SystemUtils, AsPointerFindsOnlyLiveWindows)
{
    auto window = std::make_unique<QObject>();
    const std::uint32_t id = platform::WindowIds::idOf(window.get());
    EXPECT_NE(id, 0u);
    EXPECT_EQ(platform::WindowIds::idOf(window.get()), id);
    EXPECT_EQ(AsPointer(id), window.get());
    QObject other;
    // Compared while the first window is still alive, when two objects must not share an id.
    EXPECT_NE(platform::WindowIds::idOf(&other), id);
    window.reset();
    // The id outlives its window, so the lookup must give null and not the old address. Zero is
    // the id of no window, in both directions.
    EXPECT_EQ(AsPointer(id), nullptr);
    EXPECT_EQ(AsPointer(0), nullptr);
    EXPECT_EQ(AsPointer(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(platform::WindowIds::idOf(nullptr), 0u);
}

TEST(SystemUtils, EnumRegistryValue)
{
    const QString key = u"Software\\Tarnwickvale\\EnumTest\\Fonts"_qs;
    ASSERT_TRUE(platform::Registry::writeString(platform::Hive::CurrentUser, key, u"Alpha"_qs, u"a.ttf"_qs));
    ASSERT_TRUE(platform::Registry::writeString(platform::Hive::CurrentUser, key, u"Beta"_qs, u"b.ttf"_qs));
    QString name, data;
    const QString empty;
    // The calls share one running enumeration, so their order matters. A key with text opens it
    // and gives the first value; an empty or null key asks for the next one.
    EXPECT_EQ(EnumRegistryValue(&name, &data, platform::Hive::CurrentUser, &key), 0);
    QStringList seen{name + u'=' + data};
    EXPECT_EQ(EnumRegistryValue(&name, &data, platform::Hive::CurrentUser, &empty), 0);
    seen << name + u'=' + data;
    // Sorted because the order in which the values come is not part of the check.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{u"Alpha=a.ttf"_qs, u"Beta=b.ttf"_qs}));
    EXPECT_EQ(EnumRegistryValue(&name, &data, platform::Hive::CurrentUser, nullptr), kEnumNoMoreItems);
    // With all three pointers null the call ends the enumeration. That is why the next call
    // reports kEnumNotOpen and no longer kEnumNoMoreItems.
    EXPECT_EQ(EnumRegistryValue(nullptr, nullptr, platform::Hive::CurrentUser, nullptr), 0);
    EXPECT_EQ(EnumRegistryValue(&name, &data, platform::Hive::CurrentUser, nullptr), kEnumNotOpen);
    const QString missing = u"Software\\Tarnwickvale\\EnumTest\\Missing"_qs;
    EXPECT_EQ(EnumRegistryValue(&name, &data, platform::Hive::CurrentUser, &missing), kEnumKeyNotFound);
}

TEST(SystemUtils, SystemAndFontsAndClipboard)
{
    QString name;
    int code = 0;
    EXPECT_TRUE(GetWindowsVersionName(name, code));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(IsSupportedWindows(code));
    EXPECT_EQ(code, kLinuxVersionCode);

    QString display, file;
    // The family is found in spite of its lower-case spelling. The check is an ASSERT because
    // display and file mean nothing after a failed search.
    ASSERT_TRUE(FindFontFile(u"liberation sans"_qs, display, file)); // fonts-liberation2 is installed
    EXPECT_TRUE(display.startsWith(u"Liberation Sans"_qs));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(FindFontFile(u"No Such Font Family Anywhere"_qs, display, file));

    EXPECT_EQ(CopyTextToClipboard(u"Photosynthesis"_qs), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Photosynthesis"_qs);
}
