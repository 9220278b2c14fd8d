#include "tests/setup/InstallSandbox.h"

#include "platform/system/SingleInstanceLock.h"
#include "setup/InstallRules.h"
#include "setup/MimeAppsList.h"
#include "setup/InstallManifest.h"
#include "setup/ProgramFilesCopy.h"
#include "tests/support/ChildProcess.h"

#include <QRegularExpression>
#include <QSettings>

#include <sys/stat.h>

using namespace installtest;
using platform::MsgResult;

namespace {

using Installer = Sandbox;

QStringList filesIn(const QString &folder, const QString &pattern)
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

int linesWith(const QString &path, const QString &text)
{
    return int(QString::fromUtf8(readAll(path)).split(u'\n').filter(text).size());
}

} // namespace

TEST_F(Installer, AFreshInstallCopiesRecordsRegistersAndStartsTheTutorial)
{
    ASSERT_TRUE(install());
    const QString to = installFolder();

    // The files, whole and with their modes; the folder open to read, writable only by its owner.
    for (const char *name : {"Quillarbor", "Flickview", "QuillarborFloater2", "libquillarbor-sound.so", "Licence.htm",
                             "Hole.bmp", "TempIdeas.ocx", "sans22.JPG", "ContinuousFeedback.png",
                             "Quillarbor_Tutorial.htm"})
        EXPECT_EQ(readAll(to + QLatin1String(name)), readAll(distribution + QLatin1String(name))) << name;
    for (const char *program : {"Quillarbor", "Flickview", "QuillarborFloater2"})
        EXPECT_TRUE(QFileInfo(to + QLatin1String(program)).isExecutable()) << program;
    EXPECT_FALSE(QFileInfo::exists(to + u"readme.txt"_qs));
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(to).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0755u);

    // HomeDir, and the settings written there offering the tutorial; none in the distribution.
    EXPECT_EQ(platform::Registry::readString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(),
                                             u"HomeDir"_qs),
              std::optional<QString>(to));
    EXPECT_TRUE(readSettings(to).data.ShowTutorialAtStartupTF);
    EXPECT_FALSE(QFileInfo::exists(distribution + SettingsFile::FileName()));
    EXPECT_EQ(QProcess::splitCommand(*platform::Registry::readString(platform::Hive::LocalMachine, uninstallKey(),
                                                                     u"UninstallString"_qs)),
              (QStringList{to + u"Quillarbor"_qs, u"Uninstall"_qs}));

    // "x.chp" is a chapter, opened by the installed program.
    const QString globs = QString::fromUtf8(readAll(home + u".local/share/mime/globs2"_qs));
    EXPECT_TRUE(globs.contains(u"application/x-quillarbor-chapterfile:*.chp"_qs)) << globs.toStdString();
    EXPECT_TRUE(globs.contains(u"application/x-quillarbor-layout:*.qlx"_qs)) << globs.toStdString();
    const QString handlerId = fileTypeEntryId(u"Quillarbor_ChapterFile"_qs);
    EXPECT_EQ(MimeAppsList::defaultFor(u"application/x-quillarbor-chapterfile"_qs), handlerId);
    const QString handler = QString::fromUtf8(readAll(applications() + handlerId));
    EXPECT_TRUE(handler.contains(u"\nExec=\""_qs + to + u"Quillarbor\" %f\n"_qs)) << handler.toStdString();

    // Every entry the install made is one the desktop accepts.
    QStringList entries = filesIn(applications(), u"*.desktop"_qs);
    entries << desktopLauncher();
    // Three menu entries (the program, its tutorial, the uninstall: the
    // distribution holds no help file), two file-type handlers, the launcher.
    EXPECT_EQ(entries.size(), 6);
    for (const QString &entry : entries) {
        EXPECT_EQ(validationErrors(entry), std::string()) << entry.toStdString();
        // Each menu entry and the launcher show the program's emblem, installed in the icon theme.
        if (entry.contains(u"quillarbor-v3"_qs)) {
            EXPECT_EQ(linesWith(entry, u"Icon=tarnwickvale-quillarbor-v3"_qs), 1) << entry.toStdString();
        }
    }
    EXPECT_EQ(filesIn(home + u".local/share/icons/hicolor"_qs, u"tarnwickvale-quillarbor-v3.png"_qs),
              QStringList{home + u".local/share/icons/hicolor/64x64/apps/tarnwickvale-quillarbor-v3.png"_qs});

    // The tutorial chapter is left to the program, which copies the bundled
    // one when the tutorial is first opened and schedules it from then.
    EXPECT_FALSE(QFileInfo::exists(to + u"Hands_On_Tutorial.chp"_qs));
    EXPECT_TRUE(QFileInfo::exists(to + u"resources/Hands_On_Tutorial.chp"_qs));
    // Every file and folder the install made is in its record, unchanged.
    InstallManifest manifest;
    ASSERT_EQ(InstallManifest::Load(to, manifest), InstallManifest::Status::Read);
    QStringList recorded;
    for (const InstallManifest::Entry &entry : manifest.Entries()) {
        recorded << entry.path;
        if (!entry.folder) {
            EXPECT_TRUE(InstallManifest::Unchanged(to + entry.path, entry)) << entry.path.toStdString();
        }
    }
    recorded.sort();
    QStringList made = snapshot(to).replaceInStrings(QRegularExpression(u" \\d+$"_qs), QString());
    made.removeAll(InstallManifest::FileName());
    // The settings are the learner's from the start: never in the record.
    EXPECT_TRUE(made.removeOne(SettingsFile::FileName()));
    EXPECT_EQ(recorded, made);
    EXPECT_FALSE(manifest.Find(u"mess.htm"_qs)); // the pages' own, written by the program
    EXPECT_TRUE(manifest.pending().isEmpty());

    // The boxes: the completion only; then the player on the tutorial page.
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::completionText()});
    EXPECT_EQ(ui->lastBoxTitle(), DlgInstall::completionTitle());
    ASSERT_EQ(shell->started().size(), 1);
    EXPECT_EQ(shell->started()[0].program, to + u"Flickview"_qs);
    EXPECT_EQ(shell->started()[0].arguments,
              (QStringList{u"-URL:"_qs + to + u"Quillarbor_Tutorial.htm"_qs, u"-Title:Quillarbor Tutorial Flash"_qs}));
}

TEST_F(Installer, ASecondInstallCarriesTheSettingsOverAndLeavesOneOfEachEntry)
{
    ASSERT_TRUE(install());
    const QString mimeapps = home + u".config/mimeapps.list"_qs;
    const QByteArray firstDefaults = readAll(mimeapps);
    const QStringList firstEntries = QDir(applications()).entryList(QDir::Files);
    // The learner turned the tutorial offer off and kept ideas of their own.
    writeSettingsOfVersion(installFolder(), 3000, 17);
    writeFile(installFolder() + u"TempIdeas.ocx"_qs, "my template ideas");
    writeFile(installFolder() + u"Quillarbor"_qs, "old program", kProgramMode);
    ui->clear();
    ui->pushAnswer(MsgResult::No);
    ASSERT_TRUE(install());

    EXPECT_EQ(ui->boxTexts().first(),
              u"Do you want to overwrite your template idea file?\n\nFile:"_qs + installFolder() + u"TempIdeas.ocx"_qs);
    EXPECT_EQ(ui->boxCount(), 2); // the question and the completion
    EXPECT_EQ(readAll(installFolder() + u"TempIdeas.ocx"_qs), "my template ideas");
    EXPECT_EQ(readAll(installFolder() + u"Quillarbor"_qs), readAll(distribution + u"Quillarbor"_qs));
    // The old settings came along, and the tutorial is offered again all the same.
    const ProgramSettings settings = readSettings(installFolder());
    EXPECT_EQ(settings.data.TipNumber, 17u);
    EXPECT_TRUE(settings.data.ShowTutorialAtStartupTF);

    EXPECT_EQ(filesIn(applications(), menuEntryId()).size(), 1);
    EXPECT_EQ(filesIn(home + u".local/share/mime/packages"_qs, u"*.xml"_qs).size(), 2); // chapter and layout
    EXPECT_EQ(QDir(applications()).entryList(QDir::Files), firstEntries);
    // One default and one added association per type, as after the first install.
    EXPECT_EQ(readAll(mimeapps), firstDefaults);
    EXPECT_EQ(linesWith(mimeapps, u"application/x-quillarbor-chapterfile="_qs), 2) << readAll(mimeapps).toStdString();
    EXPECT_EQ(linesWith(mimeapps, u"application/x-quillarbor-layout="_qs), 2);
}

TEST_F(Installer, UncheckedShortcutBoxesMakeNoMenuOrDesktopEntry)
{
    ASSERT_TRUE(install(false, false));
    EXPECT_FALSE(QFileInfo::exists(applications() + menuEntryId()));
    EXPECT_FALSE(QFileInfo::exists(desktopLauncher()));
    // The file types are registered all the same.
    EXPECT_TRUE(QFileInfo::exists(applications() + fileTypeEntryId(u"Quillarbor_ChapterFile"_qs)));
}

TEST_F(Installer, ACopyThatFailsHalfWayStopsNamingTheFileAndRegistersNothing)
{
    // "Quillarbor" cannot be written: a folder of that name stands in an
    // earlier install's folder (a folder of anyone else's is refused whole).
    ASSERT_TRUE(QDir().mkpath(installFolder() + u"Quillarbor"_qs));
    writeFile(installFolder() + InstallManifest::FileName(), InstallManifest::formatLine().toUtf8() + '\n');
    EXPECT_FALSE(install());
    ASSERT_EQ(ui->boxCount(), 1);
    EXPECT_EQ(ui->lastBoxText(), installcopy::writeFailure());
    EXPECT_TRUE(ui->lastBoxDetail().startsWith(installFolder() + u"Quillarbor"_qs));
    // What came before it in name order is whole; nothing after it, no temporaries.
    EXPECT_EQ(readAll(installFolder() + u"Hole.bmp"_qs), readAll(distribution + u"Hole.bmp"_qs));
    EXPECT_EQ(readAll(installFolder() + u"Flickview"_qs), readAll(distribution + u"Flickview"_qs));
    EXPECT_EQ(QDir(installFolder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"ContinuousFeedback.png"_qs, u"Flickview"_qs, u"Hole.bmp"_qs, u"Licence.htm"_qs,
                           InstallManifest::FileName()}));
    // The record lists what was made before the stop.
    InstallManifest manifest;
    ASSERT_EQ(InstallManifest::Load(installFolder(), manifest), InstallManifest::Status::Read);
    ASSERT_EQ(manifest.Entries().size(), 4u);
    EXPECT_TRUE(InstallManifest::Unchanged(installFolder() + u"Hole.bmp"_qs, *manifest.Find(u"Hole.bmp"_qs)));
    EXPECT_FALSE(platform::Registry::readString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(),
                                                u"HomeDir"_qs));
    EXPECT_FALSE(QFileInfo::exists(applications()));
    EXPECT_TRUE(shell->started().isEmpty());
}

TEST_F(Installer, ANewerInstalledVersionStopsBeforeTheClosedCopiesQuestion)
{
    const QString newer = testenv::freshFolder(u"newer install"_qs);
    writeSettingsOfVersion(newer, 3008, 1);
    platform::Registry::writeString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(), u"HomeDir"_qs,
                                    newer);
    platform::SingleInstanceLock running; // a study program runs: the question would come
    ASSERT_TRUE(running.acquire(ProgramController::kInstanceLockName));

    ProgramController controller(distribution);
    DlgInstall installer(controller, distribution);
    int pages = 0;
    installer.setPageRunner([&pages](QDialog &) { ++pages; return int(QDialog::Rejected); });
    installer.findPreviousInstallations();
    EXPECT_EQ(installer.previousVersion(), 3008);
    EXPECT_FALSE(installer.RunInstall());
    EXPECT_EQ(ui->boxTexts(), QStringList{*installrules::downgradeRefusal(3008)});
    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(QFileInfo::exists(installFolder()));
}

TEST_F(Installer, TheClosedCopiesQuestionRepeatsUntilNoStudyProgramRuns)
{
    auto running = std::make_unique<platform::SingleInstanceLock>();
    ASSERT_TRUE(running->acquire(ProgramController::kInstanceLockName));
    int asked = 0;
    ui->whileBoxShows([&] {
        if (++asked == 2)
            running.reset(); // the learner closed it while the box was up
    });
    ProgramController controller(distribution);
    DlgInstall installer(controller, distribution);
    int pages = 0;
    installer.setPageRunner([&pages](QDialog &) { ++pages; return int(QDialog::Rejected); });
    installer.findPreviousInstallations();
    EXPECT_FALSE(installer.RunInstall()); // Cancel on the folder page
    EXPECT_EQ(ui->boxTexts(), (QStringList{DlgInstall::closedCopiesQuestion(), DlgInstall::closedCopiesQuestion()}));
    EXPECT_EQ(ui->lastBoxTitle(), DlgInstall::closedCopiesTitle());
    EXPECT_EQ(pages, 1);

    // Cancel at the question ends the install with nothing done.
    ProgramController other(distribution); // the first installer holds the lock now
    DlgInstall second(other, distribution);
    ui->clear();
    ui->whileBoxShows({});
    ui->pushAnswer(MsgResult::Cancel);
    pages = 0;
    second.setPageRunner([&pages](QDialog &) { ++pages; return int(QDialog::Accepted); });
    EXPECT_FALSE(second.RunInstall());
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::closedCopiesQuestion()});
    EXPECT_EQ(pages, 0);
}

TEST_F(Installer, BackOnTheAgreementPageShowsTheFolderPageAgain)
{
    ProgramController controller(distribution);
    DlgInstall installer(controller, distribution);
    QStringList shown;
    const DlgInstall::PageRunner answer = answerPages(installFolder());
    installer.setPageRunner([&](QDialog &page) {
        shown << page.objectName();
        if (shown.size() == 2) { // the agreement page, the first time: BACK
            page.show();
            page.findChild<QPushButton *>(u"1017"_qs)->click();
            return page.result();
        }
        return answer(page);
    });
    installer.findPreviousInstallations();
    EXPECT_TRUE(installer.RunInstall());
    EXPECT_EQ(shown, (QStringList{u"144"_qs, u"145"_qs, u"144"_qs, u"145"_qs}));
    EXPECT_EQ(installer.InstallFolder(), installFolder());
}

TEST_F(Installer, AFolderThatIsOrHoldsTheLearnersFilesIsRefusedHoweverItIsSpelled)
{
    // The learner's home with its files, and links into it as a learner may
    // keep them: `up` to the home's parent, `lnk` to the home itself.
    LinkedHome linked;
    ASSERT_NO_FATAL_FAILURE(linkAroundHome(linked));
    const QString &homeFolder = linked.folder, &parent = linked.parent, &name = linked.name;
    writeFile(home + u"Licence.htm"_qs, "the learner's own page of that name");
    writeFile(home + u"Documents/thesis.chp"_qs, "a chapter of the learner's");
    writeFile(home + u"Documents/photo.jpg"_qs, "a photo");
    const QMap<QString, QByteArray> before = contents(parent + u'/');

    const auto refused = [&](const QString &typed) {
        SCOPED_TRACE(typed.toStdString());
        const std::optional<QString> refusal =
            installrules::installFolderRefusal(typed.endsWith(u'/') ? typed : typed + u'/');
        ASSERT_TRUE(refusal.has_value());
        ui->clear();
        EXPECT_FALSE(installInto(typed));
        ASSERT_FALSE(ui->boxTexts().isEmpty());
        EXPECT_EQ(ui->boxTexts().first().toStdString(), refusal->toStdString());
        // Nothing was written anywhere: not into the home, not beside it.
        EXPECT_EQ(contents(parent + u'/'), before);
        EXPECT_FALSE(platform::Registry::readString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(),
                                                    u"HomeDir"_qs));
    };
    for (const QString &typed : {home + u"up/"_qs + name + u'/', home + u"lnk/./"_qs, home + u"Documents/../"_qs,
                                 home + u"Documents/x/../.."_qs, parent + u"/homelink/"_qs, home + u"Documents/"_qs,
                                 home + u"lnk/Documents"_qs})
        refused(typed);
    EXPECT_TRUE(installrules::installFolderRefusal(home + u"Documents/"_qs)->contains(u"did not install"_qs));

    // A home that is itself a link: both spellings of it are refused.
    qputenv("HOME", QFile::encodeName(parent + u"/homelink"_qs));
    refused(homeFolder + u'/');
    refused(parent + u"/homelink/"_qs);
}

TEST_F(Installer, AReinstallKeepsTheLearnersFilesAndTheirTutorial)
{
    ASSERT_TRUE(install());
    const QString to = installFolder();
    // The learner studied the tutorial (the program made its copy), arranged
    // its layout, wrote on a page and added chapters of their own, one with a
    // shipped name; the program file is an older one.
    writeFile(to + u"Hands_On_Tutorial.chp"_qs, "the learner's tutorial, 40 cards studied");
    writeFile(to + u"Tutorial_Layout.qlx"_qs, "the learner's arrangement");
    writeFile(to + u"Licence.htm"_qs, "the learner's notes on the licence");
    writeFile(to + u"Biology.chp"_qs, "a chapter of the learner's");
    writeFile(distribution + u"Biology.chp"_qs, "a shipped chapter of that name");
    writeFile(to + u"Quillarbor"_qs, "old program", kProgramMode);
    QMap<QString, QByteArray> learners = contents(to);
    for (const QString &ours : {u"Quillarbor"_qs, u"mcf.ini"_qs, InstallManifest::FileName()})
        learners.remove(ours);

    ui->clear();
    ASSERT_TRUE(install()); // every question answered with its default
    // A question for each file the learner changed or made, each keeping the
    // file by default; none for the template ideas, which still hold the
    // shipped bytes, nor for the pages the program writes itself.
    EXPECT_EQ(ui->boxTexts(), (QStringList{*installrules::learnersFileQuestion(u"Biology.chp"_qs) + to + u"Biology.chp"_qs,
                                           *installrules::learnersFileQuestion(u"Licence.htm"_qs) + to + u"Licence.htm"_qs,
                                           *installrules::learnersFileQuestion(u"Tutorial_Layout.qlx"_qs) + to +
                                               u"Tutorial_Layout.qlx"_qs,
                                           DlgInstall::completionText()}));
    int keeping = 0;
    for (const auto &entry : ui->entries())
        keeping += entry.buttons == platform::MsgButtons::YesNoKeep;
    EXPECT_EQ(keeping, 3);
    QMap<QString, QByteArray> after = contents(to);
    for (auto it = learners.begin(); it != learners.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(readAll(to + u"Quillarbor"_qs), readAll(distribution + u"Quillarbor"_qs));

    // A Yes replaces the one file it was asked about, and the record then
    // knows it as the installer's.
    ui->clear();
    ui->pushAnswer(MsgResult::No);
    ui->pushAnswer(MsgResult::Yes);
    ASSERT_TRUE(install());
    EXPECT_EQ(readAll(to + u"Licence.htm"_qs), readAll(distribution + u"Licence.htm"_qs));
    EXPECT_EQ(readAll(to + u"Biology.chp"_qs), "a chapter of the learner's");
    InstallManifest manifest;
    ASSERT_EQ(InstallManifest::Load(to, manifest), InstallManifest::Status::Read);
    EXPECT_TRUE(InstallManifest::Unchanged(to + u"Licence.htm"_qs, *manifest.Find(u"Licence.htm"_qs)));
    EXPECT_EQ(manifest.Find(u"Biology.chp"_qs), nullptr); // the learner's: never the uninstaller's
}

TEST_F(Installer, TheUninstallEntryMovesIntoTheProgramsOwnConfigurationFolder)
{
    // An older install kept it where Windows would.
    platform::Registry::writeString(platform::Hive::LocalMachine, oldUninstallKey(), u"UninstallString"_qs,
                                    u"\"/old/Quillarbor\" Uninstall"_qs);
    const auto recordFile = [](const char *organisation, const char *application) {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(organisation),
                         QLatin1String(application))
            .fileName();
    };
    const QString oldFile = recordFile("Microsoft", "Windows");
    ASSERT_TRUE(oldFile.endsWith(u"/Microsoft/Windows.ini"_qs));
    ASSERT_TRUE(QFileInfo::exists(oldFile));
    ASSERT_TRUE(install());
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    EXPECT_TRUE(recordFile("Quillarbor", "Uninstall").endsWith(u"/Quillarbor/Uninstall.ini"_qs));
    EXPECT_TRUE(QFileInfo::exists(recordFile("Quillarbor", "Uninstall")));
    EXPECT_EQ(platform::Registry::readString(platform::Hive::LocalMachine, uninstallKey(), u"UninstallString"_qs),
              std::optional<QString>(uninstallCommand(installFolder())));
}

TEST_F(Installer, AnInstallKilledHalfWayIsFinishedByTheNextIntoItsFolder)
{
    testprocess::ChildProcess first([&](const testprocess::ChildProcess::Say &say) {
        ProgramController controller(distribution);
        DlgInstall installer(controller, distribution);
        installer.setPageRunner(answerPages(installFolder()));
        int copied = 0;
        installer.setCopyObserver([&](const QString &, installcopy::CopyStep step) {
            if (step == installcopy::CopyStep::Copied && ++copied == 4)
                testprocess::ChildProcess::sayAndStay(say, 's');
        });
        installer.findPreviousInstallations();
        installer.RunInstall();
        say('e');
        return 0;
    });
    char word = 0;
    ASSERT_EQ(first.readWord(word), 1);
    EXPECT_EQ(word, 's');
    first.killAndReap();
    ASSERT_EQ(QDir(installFolder()).entryList(QDir::Files).size(), 5); // four files and the record

    // The folder is known as an install of ours: taken without a question,
    // and every file in it is in its record.
    ui->clear();
    ASSERT_TRUE(install());
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::completionText()});
    InstallManifest manifest;
    ASSERT_EQ(InstallManifest::Load(installFolder(), manifest), InstallManifest::Status::Read);
    EXPECT_TRUE(manifest.pending().isEmpty());
    QStringList made = snapshot(installFolder()).replaceInStrings(QRegularExpression(u" \\d+$"_qs), QString());
    made.removeAll(InstallManifest::FileName());
    made.removeAll(SettingsFile::FileName());
    for (const QString &path : made)
        EXPECT_NE(manifest.Find(path), nullptr) << path.toStdString();
}
