#include "tests/setup/InstallSandbox.h"

#include "platform/system/SingleInstanceLock.h"
#include "setup/InstallRules.h"
#include "setup/MimeAppsList.h"
#include "setup/ProgramFilesCopy.h"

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
    for (const char *name : {"Quillarbor", "Flickview", "QuillarborFloater2", "Licence.htm", "Hole.bmp", "TempIdeas.ocx",
                             "sans22.JPG", "ContinuousFeedback.png", "Quillarbor_Tutorial.htm"})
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
    EXPECT_EQ(QProcess::splitCommand(*platform::Registry::readString(platform::Hive::LocalMachine, UninstallKey(),
                                                                     u"UninstallString"_qs)),
              (QStringList{to + u"Quillarbor"_qs, u"Uninstall"_qs}));

    // "x.chp" is a chapter, opened by the installed program.
    const QString globs = QString::fromUtf8(readAll(home + u".local/share/mime/globs2"_qs));
    EXPECT_TRUE(globs.contains(u"application/x-quillarbor-chapterfile:*.chp"_qs)) << globs.toStdString();
    EXPECT_TRUE(globs.contains(u"application/x-quillarbor-layout:*.qlx"_qs)) << globs.toStdString();
    const QString handlerId = FileTypeEntryId(u"Quillarbor_ChapterFile"_qs);
    EXPECT_EQ(MimeAppsList::defaultFor(u"application/x-quillarbor-chapterfile"_qs), handlerId);
    const QString handler = QString::fromUtf8(readAll(applications() + handlerId));
    EXPECT_TRUE(handler.contains(u"\nExec=\""_qs + to + u"Quillarbor\" %f\n"_qs)) << handler.toStdString();

    // Every entry the install made is one the desktop accepts.
    QStringList entries = filesIn(applications(), u"*.desktop"_qs);
    entries << desktopLauncher();
    EXPECT_EQ(entries.size(), 8); // five menu entries, two file-type handlers, the launcher
    for (const QString &entry : entries)
        EXPECT_EQ(validationErrors(entry), std::string()) << entry.toStdString();

    // The boxes: the completion only; then the player on the tutorial page.
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::CompletionText()});
    EXPECT_EQ(ui->lastBoxTitle(), DlgInstall::CompletionTitle());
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

    EXPECT_EQ(filesIn(applications(), MenuEntryId()).size(), 1);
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
    EXPECT_FALSE(QFileInfo::exists(applications() + MenuEntryId()));
    EXPECT_FALSE(QFileInfo::exists(desktopLauncher()));
    // The file types are registered all the same.
    EXPECT_TRUE(QFileInfo::exists(applications() + FileTypeEntryId(u"Quillarbor_ChapterFile"_qs)));
}

TEST_F(Installer, ACopyThatFailsHalfWayStopsNamingTheFileAndRegistersNothing)
{
    // "Licence.htm" cannot be written: a folder of that name stands in the install folder.
    ASSERT_TRUE(QDir().mkpath(installFolder() + u"Licence.htm"_qs));
    EXPECT_FALSE(install());
    ASSERT_EQ(ui->boxCount(), 1);
    EXPECT_EQ(ui->lastBoxText(), installcopy::WriteFailure());
    EXPECT_TRUE(ui->lastBoxDetail().startsWith(installFolder() + u"Licence.htm"_qs));
    // What came before it in name order is whole; nothing after it, no temporaries.
    EXPECT_EQ(readAll(installFolder() + u"Hole.bmp"_qs), readAll(distribution + u"Hole.bmp"_qs));
    EXPECT_EQ(readAll(installFolder() + u"Flickview"_qs), readAll(distribution + u"Flickview"_qs));
    EXPECT_EQ(QDir(installFolder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"ContinuousFeedback.png"_qs, u"Flickview"_qs, u"Hole.bmp"_qs}));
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
    installer.SetPageRunner([&pages](QDialog &) { ++pages; return int(QDialog::Rejected); });
    installer.FindPreviousInstallations();
    EXPECT_EQ(installer.PreviousVersion(), 3008);
    EXPECT_FALSE(installer.RunInstall());
    EXPECT_EQ(ui->boxTexts(), QStringList{*installrules::DowngradeRefusal(3008)});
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
    installer.SetPageRunner([&pages](QDialog &) { ++pages; return int(QDialog::Rejected); });
    installer.FindPreviousInstallations();
    EXPECT_FALSE(installer.RunInstall()); // Cancel on the folder page
    EXPECT_EQ(ui->boxTexts(), (QStringList{DlgInstall::ClosedCopiesQuestion(), DlgInstall::ClosedCopiesQuestion()}));
    EXPECT_EQ(ui->lastBoxTitle(), DlgInstall::ClosedCopiesTitle());
    EXPECT_EQ(pages, 1);

    // Cancel at the question ends the install with nothing done.
    ProgramController other(distribution); // the first installer holds the lock now
    DlgInstall second(other, distribution);
    ui->clear();
    ui->whileBoxShows({});
    ui->pushAnswer(MsgResult::Cancel);
    pages = 0;
    second.SetPageRunner([&pages](QDialog &) { ++pages; return int(QDialog::Accepted); });
    EXPECT_FALSE(second.RunInstall());
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::ClosedCopiesQuestion()});
    EXPECT_EQ(pages, 0);
}

TEST_F(Installer, BackOnTheAgreementPageShowsTheFolderPageAgain)
{
    ProgramController controller(distribution);
    DlgInstall installer(controller, distribution);
    QStringList shown;
    const DlgInstall::PageRunner answer = answerPages(installFolder());
    installer.SetPageRunner([&](QDialog &page) {
        shown << page.objectName();
        if (shown.size() == 2) { // the agreement page, the first time: BACK
            page.show();
            page.findChild<QPushButton *>(u"1017"_qs)->click();
            return page.result();
        }
        return answer(page);
    });
    installer.FindPreviousInstallations();
    EXPECT_TRUE(installer.RunInstall());
    EXPECT_EQ(shown, (QStringList{u"144"_qs, u"145"_qs, u"144"_qs, u"145"_qs}));
    EXPECT_EQ(installer.InstallFolder(), installFolder());
}
