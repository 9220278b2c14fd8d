/*
 * Runs the desktop registration calls against a home folder and checks the files they write: menu
 * entries, desktop launcher, file type handlers, MIME definitions, icons and default programs.
 * Most tests follow one path: build a small program folder, record what the home holds, register,
 * inspect the results as text, then remove and compare the home with the record. The record must
 * be taken after the desktop folder exists and before the first registration, or the comparison at
 * the end means nothing. Tests that plant their own files in the home delete them again, so that
 * later records start from the same state.
 */
#include "setup/DesktopEntry.h"
#include "setup/MimeAppsList.h"
#include "setup/ShellRegistration.h"
#include "tests/setup/InstallSandbox.h"

#include "tests/support/RecordingUiServices.h"
#include "platform/system/Registry.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'; }
QString applications() { return dataHome() + u"applications/"_qs; }

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders first, so callers can name a path in a folder that does not
// exist yet. An existing file is replaced as a whole. The assertion leaves only this helper when
// the open fails: the test is marked as failed, but its next lines still run.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An installed program folder with its icons, outside the home.
struct InstalledProgram
{
    // Ends with a slash, since file names are appended to it directly.
    QString folder;
    QString program;

    explicit InstalledProgram(const QString &name)
    {
        folder = testenv::freshFolder(name) + u"Quillarbor Study $HOME/"_qs; // blanks and a $ on purpose
        program = folder + u"Quillarbor"_qs;
        writeBytes(program, "#!/bin/sh\n");
        // Adds the execute bit to the permissions the new file already has, so that read and write
        // access stay as they were.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        // The three bitmaps get different sizes on purpose. Each size names the theme folder its
        // icon must land in: 48 gives 48x48/apps, 32 gives 32x32/apps for the uninstaller, and 64
        // gives 64x64/mimetypes for the chapter type. There is deliberately no picture for the
        // layout type.
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(Qt::darkGreen);
        icon.save(folder + u"Quillarbor.png"_qs);
        icon.scaled(32, 32).save(folder + u"Uninstall.png"_qs);
        icon.scaled(64, 64).save(folder + u"QuillarborChapter.png"_qs);
        writeBytes(folder + u"Help.svg"_qs,
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" "
                   "height=\"16\"/></svg>");
    }
};

// The user's desktop folder, as a desktop session has it.
void ensureDesktopFolder()
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

// The entries a menu gets from an install without a help file. A help file adds a fourth one,
// which the menu entry test checks separately.
QStringList menuEntries()
{
    return {menuEntryId(), menuEntryId(u"-tutorial"_qs), menuEntryId(u"-uninstall"_qs)};
}

} // namespace

TEST(ShellRegistration, InstallRegistersEverythingAndRemovalLeavesNothing)
{
    platform::ScopedRecordingUi ui;
    const InstalledProgram installed(u"install"_qs);
    ensureDesktopFolder();
    // Everything the later calls add has to be gone again when the home is compared with this list
    // at the end.
    const QStringList before = installtest::snapshot(QDir::homePath());

    // The first flag picks the menu entries and the second the desktop launcher; the last one says
    // whether the picked ones are made (true) or removed (false).
    EXPECT_TRUE(CreateShortcuts(installed.program, u"Quillarbor V3"_qs, true, true, true));
    EXPECT_TRUE(RegisterUninstallEntry(installed.folder));
    EXPECT_TRUE(RegisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    EXPECT_TRUE(RegisterFileType(u".qlx"_qs, u"Quillarbor_Layout"_qs));
    // The quotes keep the program path one word although its folder holds blanks.
    const QString command = u'"' + installed.program + u'"';
    // The icon is named with .ico, while the folder holds QuillarborChapter.png. The 64x64 icon
    // expected further down shows that the bitmap of the same base name is used. The layout type
    // has no such bitmap, so its handler must come out without an Icon line.
    EXPECT_TRUE(RegisterFileTypeCommand(u"Quillarbor_ChapterFile"_qs, installed.folder + u"QuillarborChapter.ico"_qs,
                                        command));
    EXPECT_TRUE(RegisterFileTypeCommand(u"Quillarbor_Layout"_qs, installed.folder + u"QuillarborLayout.ico"_qs,
                                        command));
    // Successful registration stays silent: a message box is how these calls report a failure.
    EXPECT_EQ(ui->boxCount(), 0);

    QStringList entries;
    for (const QString &id : menuEntries())
        entries << applications() + id;
    entries << desktopLauncherPath() << applications() + fileTypeEntryId(u"Quillarbor_ChapterFile"_qs)
            << applications() + fileTypeEntryId(u"Quillarbor_Layout"_qs);
    for (const QString &entry : entries) {
        // Stops the test at the first missing entry, because validating a file that is not there
        // would only add a misleading second failure.
        ASSERT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
        EXPECT_EQ(installtest::validationErrors(entry), std::string()) << entry.toStdString();
    }
    EXPECT_TRUE(QFileInfo(desktopLauncherPath()).isExecutable());
    const QString handler = QString::fromUtf8(readFileBytes(applications() + fileTypeEntryId(u"Quillarbor_ChapterFile"_qs)));
    // The folder holds blanks and "$HOME": quoted, so the desktop runs exactly this program.
    EXPECT_TRUE(handler.contains(u"\nExec=\""_qs + QString(installed.folder).replace(u"$"_qs, u"\\\\$"_qs)
                                 + u"Quillarbor\" %f\n"_qs))
        << handler.toStdString();
    EXPECT_TRUE(handler.contains(u"\nMimeType=application/x-quillarbor-chapterfile;\n"_qs)) << handler.toStdString();
    EXPECT_TRUE(handler.contains(u" %f\n"_qs)) << handler.toStdString();
    EXPECT_TRUE(handler.contains(u"\nIcon=application-x-quillarbor-chapterfile\n"_qs)) << handler.toStdString();
    const QString layoutHandler = QString::fromUtf8(readFileBytes(applications() + fileTypeEntryId(u"Quillarbor_Layout"_qs)));
    EXPECT_FALSE(layoutHandler.contains(u"\nIcon="_qs)); // no icon file: the type keeps the theme's

    // The MIME database maps both extensions, and the program opens both types.
    const QString globs = QString::fromUtf8(readFileBytes(dataHome() + u"mime/globs2"_qs));
    EXPECT_TRUE(globs.contains(u"application/x-quillarbor-chapterfile:*.chp"_qs)) << globs.toStdString();
    EXPECT_TRUE(globs.contains(u"application/x-quillarbor-layout:*.qlx"_qs)) << globs.toStdString();
    EXPECT_EQ(MimeAppsList::defaultFor(u"application/x-quillarbor-chapterfile"_qs),
              fileTypeEntryId(u"Quillarbor_ChapterFile"_qs));
    EXPECT_EQ(MimeAppsList::defaultFor(u"application/x-quillarbor-layout"_qs), fileTypeEntryId(u"Quillarbor_Layout"_qs));

    const QString icons = dataHome() + u"icons/hicolor/"_qs;
    // The help icon is a vector drawing, so it belongs in the scalable folder rather than in one
    // named after a pixel size.
    for (const QString &icon : {u"48x48/apps/tarnwickvale-quillarbor-v3.png"_qs,
                                u"scalable/apps/tarnwickvale-quillarbor-v3-help.svg"_qs,
                                u"32x32/apps/tarnwickvale-quillarbor-v3-uninstall.png"_qs,
                                u"64x64/mimetypes/application-x-quillarbor-chapterfile.png"_qs})
        EXPECT_TRUE(QFileInfo::exists(icons + icon)) << icon.toStdString();
    EXPECT_EQ(platform::Registry::readString(platform::Hive::LocalMachine, uninstallKey(), u"UninstallString"_qs),
              std::optional<QString>(uninstallCommand(installed.folder)));
    // The folder holds blanks: the stored command is quoted, so it reads back as the program and its word.
    EXPECT_EQ(QProcess::splitCommand(uninstallCommand(installed.folder)),
              (QStringList{installed.folder + u"Quillarbor"_qs, u"Uninstall"_qs}));
    // Quotes inside the folder name must survive too. splitCommand reads three double quotes in a
    // row as one literal quote, so the command has to write them that way to come back as the same
    // path.
    EXPECT_EQ(QProcess::splitCommand(uninstallCommand(u"/opt/say \"hi\"/"_qs)),
              (QStringList{u"/opt/say \"hi\"/Quillarbor"_qs, u"Uninstall"_qs}));

    // The uninstaller's calls.
    EXPECT_TRUE(CreateShortcuts(installed.program, u"deleting"_qs, true, true, false));
    EXPECT_TRUE(unregisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    EXPECT_TRUE(unregisterFileType(u".qlx"_qs, u"Quillarbor_Layout"_qs));
    EXPECT_TRUE(removeUninstallEntry());
    EXPECT_EQ(installtest::snapshot(QDir::homePath()), before);
}

// Removing our last MIME type leaves what others keep in the MIME folder.
// Before, with no package left the whole ~/.local/share/mime was deleted.
TEST(ShellRegistration, RemovalKeepsWhatOthersKeepInTheMimeFolder)
{
    // A file that defines no MIME type, so only the rule about other people's files can keep it
    // alive.
    const QString foreign = dataHome() + u"mime/packages/README"_qs;
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    writeBytes(foreign, "kept by the user\n");
    ASSERT_TRUE(RegisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    ASSERT_TRUE(unregisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    EXPECT_EQ(readFileBytes(foreign), QByteArray("kept by the user\n"));
    // The database has to be rebuilt after the removal as well, or it would still map .chp to a
    // type whose definition is gone. A database file that no longer exists reads as empty and
    // passes too.
    const QString globs = QString::fromUtf8(readFileBytes(dataHome() + u"mime/globs2"_qs));
    EXPECT_FALSE(globs.contains(u"quillarbor"_qs)) << globs.toStdString();
    // Takes the planted file and the generated database out of the home again.
    QDir(dataHome() + u"mime"_qs).removeRecursively();
}

// Goes through the flags one at a time, each time from a home that matches the recorded one, so a
// file made by the wrong flag shows up either in the direct checks or in the comparison.
TEST(ShellRegistration, FlagsDecideWhichShortcutsAreMade)
{
    const InstalledProgram installed(u"flags"_qs);
    ensureDesktopFolder();
    const QStringList before = installtest::snapshot(QDir::homePath());

    CreateShortcuts(installed.program, u"Quillarbor V3"_qs, false, true, true);
    EXPECT_TRUE(QFileInfo::exists(desktopLauncherPath()));
    for (const QString &id : menuEntries())
        EXPECT_FALSE(QFileInfo::exists(applications() + id)) << id.toStdString();
    // Removing with only the launcher flag set is enough here, since the call before made nothing
    // else.
    CreateShortcuts(installed.program, u"Quillarbor V3"_qs, false, true, false);
    EXPECT_EQ(installtest::snapshot(QDir::homePath()), before);

    CreateShortcuts(installed.program, u"Quillarbor V3"_qs, true, false, true);
    EXPECT_FALSE(QFileInfo::exists(desktopLauncherPath()));
    for (const QString &id : menuEntries())
        EXPECT_TRUE(QFileInfo::exists(applications() + id)) << id.toStdString();
    const QString menu = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + u"/menus/applications-merged/tarnwickvale-quillarbor-v3.menu"_qs;
    // The name passed to the call becomes the title of the submenu, while the file names stay
    // fixed.
    EXPECT_TRUE(readFileBytes(menu).contains("<Name>Quillarbor V3</Name>"));
    EXPECT_EQ(installtest::validationErrors(dataHome() + u"desktop-directories/tarnwickvale-quillarbor-v3.directory"_qs), std::string());
    // Deleting the launcher only keeps the menu; deleting both leaves nothing.
    CreateShortcuts(installed.program, u"deleting"_qs, false, true, false);
    EXPECT_TRUE(QFileInfo::exists(applications() + menuEntryId()));
    CreateShortcuts(installed.program, u"deleting"_qs, true, true, false);
    EXPECT_EQ(installtest::snapshot(QDir::homePath()), before);

    // Without a desktop folder there is no desktop to put a launcher on.
    const QString desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // rmdir deletes only an empty folder, so this step also proves that the earlier removals left
    // nothing on the desktop.
    ASSERT_TRUE(QDir().rmdir(desktopFolder));
    CreateShortcuts(installed.program, u"Quillarbor V3"_qs, false, true, true);
    // The call must not create the missing folder just to have a place for the launcher.
    EXPECT_FALSE(QFileInfo::exists(desktopFolder));
    // Put back for the tests that follow.
    ensureDesktopFolder();
}

// Two layers of escaping are tested first separately and then together: quoting for one word of an
// Exec line, and escaping for any string value in the file.
TEST(ShellRegistration, DesktopEntryQuoting)
{
    struct Case
    {
        QString argument;
        QString quoted;
    };
    // Plain paths stay unquoted, while a blank forces quotes. Inside quotes the dollar sign,
    // backtick, backslash and double quote each get a backslash. A percent sign is doubled,
    // because a single one would start a field code such as %f; that alone needs no quotes. An
    // empty argument becomes a pair of quotes, or it would vanish from the command.
    const Case cases[] = {
        {u"/opt/quillarbor/Quillarbor"_qs, u"/opt/quillarbor/Quillarbor"_qs},
        {u"/opt/My Study/Quillarbor"_qs, u"\"/opt/My Study/Quillarbor\""_qs},
        {u"$HOME`x`\\\"q\""_qs, u"\"\\$HOME\\`x\\`\\\\\\\"q\\\"\""_qs},
        {u"100%"_qs, u"100%%"_qs},
        {u""_qs, u"\"\""_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntry::quoteExecArgument(c.argument), c.quoted) << c.argument.toStdString();

    // A leading blank is written as \s, since readers of the format drop blanks after the equals
    // sign. The backslash, line feed and tab get their own escapes, which keeps the value on one
    // line.
    EXPECT_EQ(DesktopEntry::escapeString(u" a\\b\nc\td"_qs), u"\\sa\\\\b\\nc\\td"_qs);
    DesktopEntry entry(u"Application"_qs, u" Odd\nName;"_qs);
    // The program path passes through both layers: quoting turns $x\y% into \$x\\y%%, and string
    // escaping then doubles each backslash, giving \\$x\\\\y%%. The apostrophe needs quotes but no
    // backslash. The last argument is a field code and must stay bare, since doubling its percent
    // sign would make it plain text.
    entry.setExec(u"/opt/a b/$x\\y%"_qs, {u"Tutorial_Layout.qlx"_qs, u"it's"_qs}, u"%f"_qs);
    entry.setList(u"MimeType"_qs, {u"application/x-a"_qs});
    const QString path = testenv::freshFolder(u"entry"_qs) + u"odd.desktop"_qs;
    ASSERT_TRUE(entry.save(path));
    EXPECT_EQ(installtest::validationErrors(path), std::string());
    EXPECT_TRUE(readFileBytes(path).contains("\nExec=\"/opt/a b/\\\\$x\\\\\\\\y%%\" Tutorial_Layout.qlx \"it's\" %f\n"))
        << readFileBytes(path).toStdString();
}

TEST(ShellRegistration, FailuresShowTheirBoxes)
{
    platform::ScopedRecordingUi ui;
    // Four extensions that must be refused: empty, a dot alone, no leading dot, and one with a
    // slash, which could not be part of a file name.
    for (const QString &ext : {u""_qs, u"."_qs, u"chp"_qs, u".c/p"_qs}) {
        // Cleared for each extension, so the comparison proves that every refusal shows exactly
        // one box.
        ui->clear();
        EXPECT_FALSE(RegisterFileType(ext, u"Quillarbor_ChapterFile"_qs)) << ext.toStdString();
        EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed to register file type"_qs});
    }
    ui->clear();
    // A command of blanks names no program, so it must be refused like an empty one.
    EXPECT_FALSE(RegisterFileTypeCommand(u"Quillarbor_ChapterFile"_qs, QString(), u"  "_qs));
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed to register file type command 5"_qs});

    // A file where the package folder belongs.
    const QStringList before = installtest::snapshot(QDir::homePath());
    // With a plain file in the way the packages folder cannot be made, so a valid extension now
    // fails at the writing step and gives a different text from the refusals above.
    writeBytes(dataHome() + u"mime/packages"_qs, "not a folder");
    ui->clear();
    EXPECT_FALSE(RegisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed to register file type (error82)"_qs});
    QDir(dataHome() + u"mime"_qs).removeRecursively();
    // Once the planted file is gone nothing else may remain: the failed call must not leave half a
    // registration behind.
    EXPECT_EQ(installtest::snapshot(QDir::homePath()), before);
    EXPECT_TRUE(RegisterOcxs(u"/opt/q/"_qs, true));
}

// The list belongs to the user and is shared with other programs, so setting and then removing our
// defaults has to give back the same text, including the blank line and the section we do not
// touch.
TEST(ShellRegistration, MimeAppsListKeepsOtherLines)
{
    const QString original = u"[Default Applications]\ntext/plain=org.gnome.TextEditor.desktop;\n\n"
                             "[Added Associations]\ntext/plain=org.gnome.TextEditor.desktop;\n"_qs;
    writeBytes(MimeAppsList::path(), original.toUtf8());
    ASSERT_TRUE(MimeAppsList::setDefault(u"application/x-quillarbor-chapterfile"_qs, u"q.desktop"_qs));
    // This type already has a handler. Ours has to come first while it is set, and the earlier one
    // must be back after the removal.
    ASSERT_TRUE(MimeAppsList::setDefault(u"text/plain"_qs, u"q.desktop"_qs));
    EXPECT_EQ(MimeAppsList::defaultFor(u"text/plain"_qs), u"q.desktop"_qs);
    EXPECT_EQ(MimeAppsList::defaultFor(u"application/x-quillarbor-chapterfile"_qs), u"q.desktop"_qs);
    ASSERT_TRUE(MimeAppsList::remove(u"application/x-quillarbor-chapterfile"_qs, u"q.desktop"_qs));
    ASSERT_TRUE(MimeAppsList::remove(u"text/plain"_qs, u"q.desktop"_qs));
    EXPECT_EQ(QString::fromUtf8(readFileBytes(MimeAppsList::path())), original);
    // The list was planted by this test, so it must not stay in the home.
    QFile::remove(MimeAppsList::path());
}

namespace {

// Every file under `root`, hidden ones included, by its full path.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The value of `key` in the desktop entry at `path`, as written.
QString entryValue(const QString &path, const QString &key)
{
    for (const QString &line : QString::fromUtf8(readFileBytes(path)).split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return QString();
}

} // namespace

TEST(ShellRegistration, EveryMenuEntryOpensWhatTheInstallHoldsAndSaysWhatItIs)
{
    const QString folder = testenv::freshFolder(u"plain install"_qs) + u"Quillarbor/"_qs;
    const QString program = folder + u"Quillarbor"_qs;
    writeBytes(program, "#!/bin/sh\n");
    writeBytes(folder + u"Tutorial_Layout.qlx"_qs, "layout");
    ensureDesktopFolder();
    const QStringList before = filesUnder(QDir::homePath());
    // Demands that the applications folder holds exactly the expected entries, so a stale or extra
    // one fails as well as a missing one. Use it before a file type command is registered, because
    // that adds a handler entry to the same folder.
    const auto opened = [&](const QStringList &expected) {
        QStringList ids = QDir(applications()).entryList({u"*.desktop"_qs}, QDir::Files);
        ids.sort();
        QStringList wanted = expected;
        wanted.sort();
        EXPECT_EQ(ids, wanted);
        for (const QString &id : ids) {
            SCOPED_TRACE(id.toStdString());
            const QString path = applications() + id;
            EXPECT_EQ(installtest::validationErrors(path), std::string());
            // Every file an entry names is there: none opens nothing.
            for (const QString &word : QProcess::splitCommand(entryValue(path, u"Exec"_qs)))
                if (word.startsWith(u'/'))
                    EXPECT_TRUE(QFileInfo(word).isFile()) << word.toStdString();
        }
    };

    // No help file in the install: no entry for it, nor one for the maker's
    // unpublished site.
    CreateShortcuts(program, u"Quillarbor V3"_qs, true, true, true);
    opened({menuEntryId(), menuEntryId(u"-tutorial"_qs), menuEntryId(u"-uninstall"_qs)});
    for (const QString &entry : {applications() + menuEntryId(), desktopLauncherPath()}) {
        EXPECT_EQ(entryValue(entry, u"Categories"_qs), u"Education;"_qs);
        EXPECT_FALSE(entryValue(entry, u"Comment"_qs).isEmpty());
        EXPECT_EQ(installtest::validationErrors(entry), std::string());
    }
    // An install that holds one gets its entry.
    writeBytes(folder + u"Quillarbor.chm"_qs, "help");
    // The launcher flag is off while entries are being made. That leaves the launcher from the
    // first call where it is, and the link check near the end needs it there.
    CreateShortcuts(program, u"Quillarbor V3"_qs, true, false, true);
    opened({menuEntryId(), menuEntryId(u"-tutorial"_qs), menuEntryId(u"-help"_qs), menuEntryId(u"-uninstall"_qs)});
    // A reinstall from a distribution without it takes its entry away, in the menu folder too.
    ASSERT_TRUE(QFile::remove(folder + u"Quillarbor.chm"_qs));
    CreateShortcuts(program, u"Quillarbor V3"_qs, true, false, true);
    opened({menuEntryId(), menuEntryId(u"-tutorial"_qs), menuEntryId(u"-uninstall"_qs)});
    const QString menu = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + u"/menus/applications-merged/tarnwickvale-quillarbor-v3.menu"_qs;
    // One Filename element for each remaining entry: main, tutorial and uninstall. A leftover help
    // line would make it four.
    EXPECT_EQ(readFileBytes(menu).count("<Filename>"), 3);

    // The file types are named as a learner reads them, and opened by the program.
    ASSERT_TRUE(RegisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    ASSERT_TRUE(RegisterFileTypeCommand(u"Quillarbor_ChapterFile"_qs, QString(), u'"' + program + u'"'));
    EXPECT_TRUE(readFileBytes(mimePackagePath(u"Quillarbor_ChapterFile"_qs)).contains("<comment>Quillarbor chapter</comment>"));
    const QString handler = applications() + fileTypeEntryId(u"Quillarbor_ChapterFile"_qs);
    EXPECT_EQ(entryValue(handler, u"Name"_qs), u"Quillarbor V3"_qs);
    EXPECT_EQ(installtest::validationErrors(handler), std::string());
    // The layout type is not registered in this test, so its description has to come from the
    // type's name alone.
    EXPECT_EQ(fileTypeDescription(u"Quillarbor_Layout"_qs), u"Quillarbor layout"_qs);

    // The removal takes only its own regular files: a link the learner put
    // where the launcher was stays, and so does what it leads to.
    const QString mine = testenv::freshFolder(u"learner"_qs) + u"notes.desktop"_qs;
    writeBytes(mine, "the learner's");
    // The real launcher has to go first, because a link cannot be created over an existing file.
    ASSERT_TRUE(QFile::remove(desktopLauncherPath()));
    ASSERT_TRUE(QFile::link(mine, desktopLauncherPath()));
    // Leaving the link alone counts as success, not as a failed removal.
    EXPECT_TRUE(CreateShortcuts(program, u"deleting"_qs, true, true, false));
    EXPECT_TRUE(unregisterFileType(u".chp"_qs, u"Quillarbor_ChapterFile"_qs));
    EXPECT_TRUE(QFileInfo(desktopLauncherPath()).isSymLink());
    EXPECT_EQ(readFileBytes(mine), QByteArray("the learner's"));
    // Removes the link itself and not the file it leads to, so that the home matches the first
    // list again.
    ASSERT_TRUE(QFile::remove(desktopLauncherPath()));
    EXPECT_EQ(filesUnder(QDir::homePath()), before);
}
