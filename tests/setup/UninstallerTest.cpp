#include "tests/setup/InstallSandbox.h"

#include "platform/system/SingleInstanceLock.h"
#include "setup/InstallManifest.h"
#include "setup/InstallRules.h"
#include "setup/MimeAppsList.h"
#include "setup/ProgramFilesCopy.h"
#include "setup/Uninstaller.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>

#include <unistd.h>
#include <cstdlib>

using namespace installtest;
using platform::MsgResult;

namespace {

// The program's own files of the learner's work, as a study session leaves
// them in the program folder.
const QMap<QString, QByteArray> &learnersWork()
{
    static const QMap<QString, QByteArray> work = {
        {u"latestlayout.qlx"_qs, "the last workspace"},
        {u"DSLLatest.dsl"_qs, "the docked windows"},
        {u"ToTray.xml"_qs, "<notices/>"},
        {u"ExceptionList.txt"_qs, "a log line"},
        {u"temp/cards-1/a.qcd"_qs, "a card drawing"},
        // The tutorial question's page, written over the installer's page of that name.
        {u"mess.htm"_qs, "<HTML><BODY>View the tutorial?</BODY></HTML>"},
        {u"notes.chp"_qs, "a chapter of the learner's"},
    };
    return work;
}

void answerAll(platform::RecordingUiServices &ui, std::initializer_list<MsgResult> answers)
{
    for (const MsgResult answer : answers)
        ui.pushAnswer(answer);
}

struct Uninstaller : Sandbox
{
    QString copyFolder;
    QString ownCopy;
    QStringList homeBefore;
    uninstall::Timing quick;
    qsizetype startedByInstall = 0;

    void SetUp() override
    {
        Sandbox::SetUp();
        homeBefore = snapshot(home);
        ASSERT_TRUE(install());
        ui->clear();
        startedByInstall = shell->started().size(); // the tutorial player
        copyFolder = testenv::freshFolder(uninstall::copyFolderPrefix() + u"test"_qs);
        ownCopy = copyFolder + u"UnInstall"_qs;
        makeOwnCopy();
        quick.lockWaitMs = 30000;
        quick.lockPollMs = 20;
        quick.retryPauseMs = 10;
        quick.locatePauseMs = 10;
    }

    // The first stage's copy, as the second stage runs from it.
    void makeOwnCopy() { writeFile(ownCopy, "#!/bin/sh\n# the copy\n", kProgramMode); }

    std::optional<QString> homeDir() const
    {
        return platform::Registry::readString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(),
                                              u"HomeDir"_qs);
    }

    // The install folder recorded as `recorded` (everything answered Yes):
    // the second stage refuses it with the one box that says why.
    void expectSecondStageRefuses(const QString &recorded, bool inHome)
    {
        SCOPED_TRACE(recorded.toStdString());
        platform::Registry::writeString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(), u"HomeDir"_qs,
                                        recorded);
        ui->clear();
        ui->pushAnswer(MsgResult::Yes);
        ui->pushAnswer(MsgResult::Yes);
        ProgramController copy(copyFolder);
        EXPECT_FALSE(uninstall::secondStage(copy, ownCopy, quick));
        ASSERT_EQ(ui->boxCount(), 1);
        EXPECT_EQ(ui->lastBoxText(), *installrules::uninstallFolderRefusal(recorded, inHome, false));
    }

    // The learner studied: settings of their own and the program's files of
    // their work in the install folder.
    void study()
    {
        writeSettingsOfVersion(installFolder(), 3007, 17);
        for (auto it = learnersWork().cbegin(); it != learnersWork().cend(); ++it)
            writeFile(installFolder() + it.key(), it.value());
    }

    // After an uninstall: exactly the learner's files stay in the install
    // folder, and nothing else of the install is left in the home.
    void expectOnlyTheLearnersFilesLeft()
    {
        QMap<QString, QByteArray> left = contents(installFolder());
        for (const QString &folder : {u"temp"_qs, u"temp/cards-1"_qs})
            EXPECT_EQ(left.take(folder), "<folder>");
        EXPECT_EQ(readSettings(installFolder()).data.TipNumber, 17u);
        left.remove(SettingsFile::FileName());
        QMap<QString, QByteArray> work = learnersWork();
        EXPECT_EQ(left, work);
        EXPECT_FALSE(homeDir());
        EXPECT_TRUE(uninstallEntryFolder().isEmpty());
        EXPECT_TRUE(recordedInstalls().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(applications() + menuEntryId()));
        EXPECT_FALSE(QFileInfo::exists(desktopLauncher()));
        // Nothing else anywhere in the home: remove the learner's files and
        // the home is as before the install.
        QDir(installFolder()).removeRecursively();
        QDir().rmdir(QFileInfo(QDir::cleanPath(installFolder())).path());
        EXPECT_EQ(snapshot(home), homeBefore) << snapshot(home).join(u'\n').toStdString();
    }

    bool uninstallAnswered(const uninstall::Timing &timing)
    {
        ui->clear();
        answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
        ProgramController copy(copyFolder);
        return uninstall::secondStage(copy, ownCopy, timing);
    }

    // Everything the install left: its files, the user's folders and the records.
    QStringList installed() const
    {
        QStringList all = snapshot(home);
        all << homeDir().value_or(u"<no HomeDir>"_qs)
            << platform::Registry::readString(platform::Hive::LocalMachine, uninstallKey(), u"UninstallString"_qs)
                   .value_or(u"<no uninstall entry>"_qs);
        return all;
    }
};

} // namespace

TEST_F(Uninstaller, NoAtAnyOfTheFourQuestionsLeavesEverythingInPlace)
{
    const QStringList before = installed();
    // Two questions in each stage: No at the first, or Yes and then No.
    for (int question = 0; question < 4; ++question) {
        SCOPED_TRACE(question);
        ui->clear();
        if (question % 2 == 1)
            ui->pushAnswer(MsgResult::Yes);
        ui->pushAnswer(MsgResult::No);
        ProgramController controller(installFolder());
        if (question < 2) {
            EXPECT_FALSE(uninstall::FirstStage(controller, quick));
            EXPECT_EQ(ui->boxCount(), question % 2 + 1);
            EXPECT_EQ(ui->lastBoxTitle(), uninstall::cautionTitle());
            EXPECT_EQ(shell->started().size(), startedByInstall);
        } else {
            EXPECT_FALSE(uninstall::secondStage(controller, ownCopy, quick));
            EXPECT_EQ(ui->boxCount(), question % 2 + 2);
            EXPECT_EQ(ui->lastBoxText(), uninstall::cancelledText());
        }
        EXPECT_EQ(installed(), before);
        EXPECT_TRUE(QFileInfo::exists(ownCopy));
    }
}

TEST_F(Uninstaller, TheFirstStageStartsAPrivateCopyOfTheProgram)
{
    answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
    ProgramController controller(installFolder());
    ASSERT_TRUE(uninstall::FirstStage(controller, quick));
    EXPECT_TRUE(ui->boxTexts()[0].startsWith(u"Are you sure you wish to fully Uninstall Quillarbor ?"_qs));
    EXPECT_TRUE(ui->boxTexts()[0].contains(u"If you wish to use Quillarbor again you will have to re-install it from scratch."_qs));
    EXPECT_EQ(ui->boxTexts()[1], u"CAUTION... CAUTION !!\n\n"_qs + ui->boxTexts()[0]);
    EXPECT_EQ(ui->lastBoxTitle(), u"Please wait"_qs);
    ASSERT_EQ(shell->started().size(), startedByInstall + 1);
    const QString copy = shell->started().last().program;
    EXPECT_EQ(shell->started().last().arguments, QStringList{u"UnInstall"_qs});
    EXPECT_EQ(QFileInfo(copy).fileName(), u"UnInstall"_qs);
    EXPECT_EQ(readAll(copy), readAll(installFolder() + u"Quillarbor"_qs));
    EXPECT_TRUE(QFileInfo(copy).isExecutable());
    const QFileInfo folder(QFileInfo(copy).absolutePath());
    EXPECT_TRUE(folder.fileName().startsWith(uninstall::copyFolderPrefix()));
    EXPECT_EQ(folder.permissions() & QFileDevice::Permissions(0x7777), QFileDevice::Permissions(0x7700)); // 0700
    EXPECT_TRUE(installrules::isUninstallCopy(folder.absoluteFilePath() + u'/', installFolder(), u"UnInstall"_qs));
    QFile::remove(copy);
    QDir().rmdir(folder.absoluteFilePath());
}

TEST_F(Uninstaller, AFirstStageAfterTheProgramWentCopiesTheRunningProgram)
{
    // An uninstall stopped after it removed the installed program.
    ASSERT_TRUE(QFile::remove(installFolder() + u"Quillarbor"_qs));
    answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
    ProgramController controller(installFolder());
    ASSERT_TRUE(uninstall::FirstStage(controller, quick)) << ui->boxTexts().join(u'\n').toStdString();
    const QString copy = shell->started().last().program;
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(QCoreApplication::applicationFilePath()).size());
    QFile::remove(copy);
    QDir().rmdir(QFileInfo(copy).path());
}

TEST_F(Uninstaller, TheSecondStageWaitsForTheRunningProgramThenRemovesEverything)
{
    // The program that asked for the removal still runs for a moment.
    auto running = std::make_unique<platform::SingleInstanceLock>();
    ASSERT_TRUE(running->acquire(ProgramController::kInstanceLockName));
    QTimer::singleShot(200, [&running] { running.reset(); });
    answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
    ProgramController copy(copyFolder);
    ASSERT_TRUE(uninstall::secondStage(copy, ownCopy, quick));
    EXPECT_EQ(running, nullptr); // it had to wait

    // The files first, then the entries that point at them, the records last.
    EXPECT_EQ(ui->boxTexts(), (QStringList{uninstall::secondQuestion(installFolder()),
                                           u"CAUTION... CAUTION !!\n\n"_qs + uninstall::secondQuestion(installFolder()),
                                           u"Deleting old executable - '"_qs + installFolder() + u"Quillarbor'"_qs,
                                           u"Deleting Desktop and StartMenu Items"_qs, u"Deleting Registry Entries"_qs,
                                           uninstall::lastBoxText(installFolder(), {SettingsFile::FileName()}, {}, 0)}))
        << ui->boxTexts().join(u"\n--\n"_qs).toStdString();
    EXPECT_FALSE(homeDir());
    EXPECT_FALSE(platform::Registry::readString(platform::Hive::LocalMachine, uninstallKey(), u"UninstallString"_qs));
    EXPECT_TRUE(MimeAppsList::defaultFor(u"application/x-quillarbor-chapterfile"_qs).isEmpty());
    EXPECT_TRUE(MimeAppsList::defaultFor(u"application/x-quillarbor-layout"_qs).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ownCopy));
    EXPECT_FALSE(QFileInfo::exists(copyFolder));
    // The settings the install wrote are the learner's and stay; everything
    // else, every entry, file type, icon and generated cache included, is
    // gone: the home is as before the install.
    EXPECT_EQ(QDir(installFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{SettingsFile::FileName()});
    ASSERT_TRUE(QFile::remove(installFolder() + SettingsFile::FileName()));
    ASSERT_TRUE(QDir().rmdir(installFolder()));
    ASSERT_TRUE(QDir().rmdir(QFileInfo(QDir::cleanPath(installFolder())).path()));
    EXPECT_EQ(snapshot(home), homeBefore);
}

TEST_F(Uninstaller, TheSecondStageSaysSoWhenTheProgramDoesNotEnd)
{
    platform::SingleInstanceLock running;
    ASSERT_TRUE(running.acquire(ProgramController::kInstanceLockName));
    const QStringList before = installed();
    quick.lockWaitMs = 200;
    {
        ProgramController copy(copyFolder);
        EXPECT_FALSE(uninstall::secondStage(copy, ownCopy, quick));
    }
    EXPECT_EQ(ui->boxTexts(), QStringList{uninstall::stillRunningText()});
    EXPECT_EQ(installed(), before);
    // The copy stays for another try, and its run saved no settings beside it.
    EXPECT_EQ(QDir(copyFolder).entryList(QDir::Files | QDir::Hidden), QStringList{u"UnInstall"_qs});
}

TEST_F(Uninstaller, ADamagedHomeDirIsRefusedAndNothingIsDeleted)
{
    const QString elsewhere = testenv::freshFolder(u"not the program"_qs);
    writeFile(elsewhere + u"notes.chp"_qs, "a learner's chapter");
    const QString link = testenv::freshFolder(u"links"_qs) + u"to the install"_qs;
    ASSERT_TRUE(QFile::link(QDir::cleanPath(installFolder()), link));
    const QStringList before = installed();
    for (const QString &recorded : {u"/"_qs, home, QDir::cleanPath(home), elsewhere, link + u'/', u"relative/"_qs,
                                    home + u"../"_qs}) {
        ASSERT_NO_FATAL_FAILURE(expectSecondStageRefuses(recorded, false));
        EXPECT_EQ(readAll(elsewhere + u"notes.chp"_qs), "a learner's chapter");
    }
    platform::Registry::writeString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(), u"HomeDir"_qs,
                                    installFolder());
    EXPECT_EQ(installed(), before);

    // No HomeDir and no uninstall entry at all: nothing to remove.
    platform::Registry::deleteValue(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(), u"HomeDir"_qs);
    removeUninstallEntry();
    ui->clear();
    ProgramController copy(copyFolder);
    EXPECT_FALSE(uninstall::secondStage(copy, ownCopy, quick));
    EXPECT_EQ(ui->boxTexts(), QStringList{uninstall::nothingRecordedText()});
    EXPECT_TRUE(QFileInfo(installFolder() + u"Quillarbor"_qs).isFile());
}

TEST_F(Uninstaller, ASecondStudyProgramFindsTheLockHeldUntilTheFirstEnds)
{
    auto first = std::make_unique<ProgramController>(installFolder());
    ProgramController second(installFolder());
    EXPECT_TRUE(first->AcquireSingleInstanceMutex());
    EXPECT_FALSE(second.AcquireSingleInstanceMutex());
    first.reset();
    EXPECT_TRUE(second.AcquireSingleInstanceMutex());
}

TEST_F(Uninstaller, OnlyWhatTheInstallerMadeAndNobodyChangedIsRemoved)
{
    writeFile(installFolder() + u"notes.chp"_qs, "a chapter the learner added");
    writeFile(installFolder() + u"resources/mine.txt"_qs, "the learner's own file");
    writeFile(installFolder() + u"Licence.htm"_qs, "the learner's notes on the licence");
    const QMap<QString, QByteArray> learners = {{u"notes.chp"_qs, "a chapter the learner added"},
                                                {u"resources"_qs, "<folder>"},
                                                {u"resources/mine.txt"_qs, "the learner's own file"},
                                                {u"Licence.htm"_qs, "the learner's notes on the licence"}};
    answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
    ProgramController copy(copyFolder);
    ASSERT_TRUE(uninstall::secondStage(copy, ownCopy, quick));
    // Exactly the learner's files stay, byte for byte, and the last box says which and where.
    QMap<QString, QByteArray> left = contents(installFolder());
    EXPECT_TRUE(left.remove(SettingsFile::FileName()));
    EXPECT_EQ(left, learners);
    EXPECT_EQ(ui->lastBoxText(),
              uninstall::finishedText() + u"\n\n"_qs +
                  uninstall::keptText(installFolder(), {u"Licence.htm"_qs, u"notes.chp"_qs, u"resources/mine.txt"_qs}, 0) +
                  u"\n\n"_qs + uninstall::ownFilesKeptText(installFolder(), {SettingsFile::FileName()}))
        << ui->lastBoxText().toStdString();
    EXPECT_FALSE(homeDir());
    EXPECT_FALSE(QFileInfo::exists(applications() + menuEntryId()));
}

TEST_F(Uninstaller, WithoutAReadableRecordOfTheInstallNothingIsRemoved)
{
    const QString manifest = installFolder() + InstallManifest::FileName();
    const QByteArray written = readAll(manifest);
    const QStringList before = installed();
    const QString elsewhere = testenv::freshFolder(u"elsewhere"_qs);
    writeFile(elsewhere + u"keep.txt"_qs, "outside the install");
    const struct
    {
        QByteArray bytes; // nothing: no manifest at all
        bool link;
    } cases[] = {
        {QByteArray(), false},
        {"not a manifest\n", false},
        {InstallManifest::formatLine().toUtf8() + "\nF 3 " + QByteArray(64, 'a') + " ../elsewhere/keep.txt\n", false},
        {InstallManifest::formatLine().toUtf8() + "\nD resources", false}, // cut off
        {InstallManifest::formatLine().toUtf8() + "\nD resources\nD resources\n", false},
        {written, true}, // a link to a good one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        QFile::remove(manifest);
        if (c.link) {
            writeFile(elsewhere + u"manifest"_qs, c.bytes);
            ASSERT_TRUE(QFile::link(elsewhere + u"manifest"_qs, manifest));
        } else if (!c.bytes.isEmpty()) {
            writeFile(manifest, c.bytes);
        }
        ui->clear();
        answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
        ProgramController copy(copyFolder);
        EXPECT_FALSE(uninstall::secondStage(copy, ownCopy, quick));
        ASSERT_EQ(ui->boxCount(), 1);
        if (c.bytes.isEmpty())
            EXPECT_EQ(ui->lastBoxText(), uninstall::noManifestText(installFolder()));
        else
            EXPECT_TRUE(ui->lastBoxText().startsWith(u"The record of the files Quillarbor installed in '"_qs + installFolder() +
                                                     u"' is damaged ("_qs))
                << ui->lastBoxText().toStdString();
        QFile::remove(manifest);
        writeFile(manifest, written);
        EXPECT_EQ(installed(), before);
        EXPECT_EQ(readAll(elsewhere + u"keep.txt"_qs), "outside the install");
    }
}

TEST_F(Uninstaller, AProtectedFolderIsRefusedHoweverTheRecordSpellsIt)
{
    // The program stands in the home, as an install through `up` put it there.
    LinkedHome linked;
    ASSERT_NO_FATAL_FAILURE(linkAroundHome(linked));
    const QString &homeFolder = linked.folder, &parent = linked.parent, &name = linked.name;
    writeFile(home + u"Quillarbor"_qs, "#!/bin/sh\n", kProgramMode);
    writeFile(home + u"Documents/thesis.chp"_qs, "a chapter of the learner's");
    const QMap<QString, QByteArray> before = contents(parent + u'/');
    const auto refused = [&](const QString &recorded) {
        expectSecondStageRefuses(recorded, true);
        EXPECT_EQ(contents(parent + u'/'), before);
    };
    for (const QString &recorded : {home + u"up/"_qs + name + u'/', home + u"lnk/./"_qs, home + u"Documents/../"_qs,
                                    home + u".local/.."_qs, home + u"up/"_qs})
        refused(recorded);
    // A home that is itself a link.
    qputenv("HOME", QFile::encodeName(parent + u"/homelink"_qs));
    refused(homeFolder + u'/');
}

TEST_F(Uninstaller, ASecondStageThatCannotStartIsReported)
{
    answerAll(*ui, {MsgResult::Yes, MsgResult::Yes});
    shell->pushResult(false); // as for a temporary folder mounted noexec
    ProgramController controller(installFolder());
    EXPECT_FALSE(uninstall::FirstStage(controller, quick));
    ASSERT_EQ(shell->started().size(), startedByInstall + 1);
    const QString copy = shell->started().last().program;
    EXPECT_EQ(ui->lastBoxText(), uninstall::notStartedText(copy));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
}

TEST_F(Uninstaller, AReinstallAndItsUninstallKeepTheLearnersSettingsAndWork)
{
    const QString to = installFolder();
    // The shipped palette and default template card, as a full distribution has them.
    writeFile(distribution + u"ColorPallete.ocx"_qs, "the shipped palette");
    writeFile(distribution + u"TempCardDefault.ocx"_qs, "the shipped default card");
    ASSERT_TRUE(install());
    study();
    // An older installer recorded the settings file as its own.
    InstallManifest older;
    ASSERT_EQ(InstallManifest::Load(to, older), InstallManifest::Status::Read);
    qint64 size = 0;
    QByteArray digest;
    ASSERT_TRUE(InstallManifest::DigestOf(to + SettingsFile::FileName(), size, digest));
    older.AddFile(SettingsFile::FileName(), size, digest);
    ASSERT_TRUE(older.Save(to));

    ui->clear();
    ASSERT_TRUE(install());
    // Nothing to ask: the palette, the template card and ideas hold the
    // shipped bytes, and the tutorial question's page is the program's.
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::completionText()}) << ui->boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(readSettings(to).data.TipNumber, 17u);
    InstallManifest manifest;
    ASSERT_EQ(InstallManifest::Load(to, manifest), InstallManifest::Status::Read);
    for (const QString &own : {SettingsFile::FileName(), u"mess.htm"_qs, u"latestlayout.qlx"_qs})
        EXPECT_EQ(manifest.Find(own), nullptr) << own.toStdString();

    ASSERT_TRUE(uninstallAnswered(quick));
    // The last box names what of the program's it leaves, and nothing else.
    QStringList own{SettingsFile::FileName(), u"temp/"_qs};
    for (const QString &name : learnersWork().keys())
        if (!name.contains(u'/') && name != u"notes.chp")
            own << name;
    own.sort();
    EXPECT_EQ(ui->lastBoxText(), uninstall::lastBoxText(to, own, {u"notes.chp"_qs}, 0)) << ui->lastBoxText().toStdString();
    expectOnlyTheLearnersFilesLeft();
}

TEST_F(Uninstaller, AnInstallAfterTheUninstallTakesUpTheSettingsItLeft)
{
    study();
    QFile::remove(installFolder() + u"notes.chp"_qs); // a chapter of the learner's would make the folder theirs
    ASSERT_TRUE(uninstallAnswered(quick));
    ui->clear();
    ASSERT_TRUE(install());
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall::completionText()});
    EXPECT_EQ(readSettings(installFolder()).data.TipNumber, 17u);
    EXPECT_EQ(readAll(installFolder() + u"latestlayout.qlx"_qs), "the last workspace");
}

TEST_F(Uninstaller, AnInstalledFileReplacedByALinkOrAnotherUsersFileStays)
{
    // The same bytes as installed, but a link to them, or a file of another
    // user's: neither is the installer's to remove.
    const QString target = testenv::freshFolder(u"elsewhere"_qs) + u"Hole.bmp"_qs;
    writeFile(target, readAll(installFolder() + u"Hole.bmp"_qs));
    ASSERT_TRUE(QFile::remove(installFolder() + u"Hole.bmp"_qs));
    ASSERT_TRUE(QFile::link(target, installFolder() + u"Hole.bmp"_qs));
    const bool asRoot = geteuid() == 0; // only root can give a file away
    if (asRoot)
        ASSERT_EQ(chown(QFile::encodeName(installFolder() + u"Licence.htm"_qs).constData(), testenv::unprivilegedUser(),
                        testenv::unprivilegedUser()),
                  0);
    ASSERT_TRUE(uninstallAnswered(quick));
    EXPECT_TRUE(QFileInfo(installFolder() + u"Hole.bmp"_qs).isSymLink());
    EXPECT_EQ(readAll(target), readAll(distribution + u"Hole.bmp"_qs));
    EXPECT_EQ(QFileInfo::exists(installFolder() + u"Licence.htm"_qs), asRoot);
}

TEST_F(Uninstaller, WhatAStoppedCopyLeftBesideAnInstalledFileGoesAndNothingElse)
{
    const QString to = installFolder();
    writeFile(to + u".Hole.bmp.saving-Ab12Cd"_qs, "half a picture");
    writeFile(to + u"resources/.Hands_On_Tutorial.chp.saving-Xy34Zw"_qs, "half a chapter");
    writeFile(to + u".Quillarbor-install.manifest.saving-Qq11Rr"_qs, "half a record");
    writeFile(to + u".notes.chp.saving-Ab12Cd"_qs, "a save of the learner's own chapter");
    const QString target = testenv::freshFolder(u"elsewhere"_qs) + u"kept"_qs;
    writeFile(target, "kept");
    ASSERT_TRUE(QFile::link(target, to + u".Licence.htm.saving-Ef56Gh"_qs));
    ASSERT_TRUE(uninstallAnswered(quick));
    QStringList left = QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    EXPECT_EQ(left, (QStringList{u".Licence.htm.saving-Ef56Gh"_qs, u".notes.chp.saving-Ab12Cd"_qs, SettingsFile::FileName()}));
    EXPECT_EQ(readAll(target), "kept");
}

TEST_F(Uninstaller, CopiesThatStoppedUninstallsLeftGoAndNothingElse)
{
    // Private copies as the first stage makes them, one a stopped uninstall
    // left, and folders of that shape that hold something else.
    const auto copyFolderWith = [](const std::function<void(const QString &folder)> &fill) {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + u'/' + uninstall::copyFolderPrefix() + u"XXXXXX"_qs);
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        const QString folder = QFile::decodeName(pattern) + u'/';
        fill(folder);
        return folder;
    };
    const QString stale = copyFolderWith([](const QString &f) { writeFile(f + u"UnInstall"_qs, "old copy", kProgramMode); });
    const QString withMore = copyFolderWith([](const QString &f) {
        writeFile(f + u"UnInstall"_qs, "old copy", kProgramMode);
        writeFile(f + u"notes.txt"_qs, "someone's");
    });
    const QString target = testenv::freshFolder(u"elsewhere"_qs) + u"kept"_qs;
    writeFile(target, "kept");
    const QString linked = copyFolderWith([&](const QString &f) { QFile::link(target, f + u"UnInstall"_qs); });
    ASSERT_TRUE(uninstallAnswered(quick));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(withMore + u"notes.txt"_qs));
    EXPECT_TRUE(QFileInfo(linked + u"UnInstall"_qs).isSymLink());
    EXPECT_EQ(readAll(target), "kept");
    QDir(withMore).removeRecursively();
    QDir(linked).removeRecursively();
}

namespace {

// Where a child is stopped: at a file's step, or after a pause in
// microseconds wherever that finds it.
struct StopPoint
{
    int file = -1; // the index of the file's copy step, or -1
    installcopy::CopyStep step = installcopy::CopyStep::Recorded;
    int delayUs = 0;
};

// Kills `child` at `point`: once it stopped at its step, or `point.delayUs`
// after it said it began.
void killAt(testprocess::ChildProcess &child, const StopPoint &point)
{
    ASSERT_TRUE(child.piped());
    char word = 0;
    ASSERT_EQ(child.readWord(word), 1);
    if (point.file < 0)
        usleep(useconds_t(point.delayUs));
    else
        EXPECT_EQ(word, 's');
    child.killAndReap();
}

} // namespace

TEST_F(Uninstaller, AnInstallKilledAtAnyMomentIsUndoneByTheNextUninstall)
{
    const StopPoint points[] = {
        {0, installcopy::CopyStep::Recorded}, {2, installcopy::CopyStep::Copied}, {5, installcopy::CopyStep::Recorded},
        {9, installcopy::CopyStep::Copied},   {-1, {}, 0},                        {-1, {}, 3000},
        {-1, {}, 20000},
    };
    // A new version of some files: the reinstall writes other bytes over them.
    writeFile(distribution + u"Quillarbor"_qs, QByteArray("#!/bin/sh\n# the new program\n") + QByteArray(200000, '#'),
              kProgramMode);
    writeFile(distribution + u"Hole.bmp"_qs, "BM the new wormhole");
    writeFile(distribution + u"resources/tips/Tips.tip"_qs, "new tips");
    for (const StopPoint &point : points) {
        for (const bool reinstall : {true, false}) {
            SCOPED_TRACE(testing::Message() << (reinstall ? "reinstall" : "fresh install into another folder")
                                            << " stopped at file " << point.file << " step " << int(point.step)
                                            << " or after " << point.delayUs << " us");
            if (!QFileInfo::exists(installFolder() + u"Quillarbor"_qs))
                ASSERT_TRUE(install());
            study();
            const QString other = home + u"Other Quillarbor/"_qs;
            const QString into = reinstall ? installFolder() : other;
            testprocess::ChildProcess installer([&](const testprocess::ChildProcess::Say &say) -> int {
                ProgramController controller(distribution);
                DlgInstall dialog(controller, distribution);
                dialog.setPageRunner(answerPages(into));
                int copies = 0;
                dialog.setCopyObserver([&](const QString &, installcopy::CopyStep step) {
                    if (point.file >= 0 && copies == point.file && step == point.step)
                        testprocess::ChildProcess::sayAndStay(say, 's');
                    copies += step == installcopy::CopyStep::Copied;
                });
                if (point.file < 0)
                    say('g');
                dialog.findPreviousInstallations();
                dialog.RunInstall();
                testprocess::ChildProcess::sayAndStay(say, 'e');
            });
            ASSERT_NO_FATAL_FAILURE(killAt(installer, point));

            // Whatever it had done, the uninstall takes away every file the
            // installs made, in both folders, and keeps the learner's.
            ASSERT_TRUE(uninstallAnswered(quick)) << ui->boxTexts().join(u'\n').toStdString();
            if (QFileInfo::exists(other)) {
                ui->clear();
                EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
                    << "the other folder keeps files";
                QDir(other).removeRecursively();
            }
            makeOwnCopy();
            expectOnlyTheLearnersFilesLeft();
            if (testing::Test::HasFailure())
                return;
            homeBefore = snapshot(home);
        }
    }
}

TEST_F(Uninstaller, AnUninstallKilledAtAnyMomentIsFinishedByTheNextOne)
{
    study();
    uninstall::Timing noWait = quick;
    noWait.retryPauseMs = 0; // no event loop in the child
    const StopPoint points[] = {{2}, {3}, {4}, {5}, {-1, {}, 0}, {-1, {}, 2000}, {-1, {}, 10000}};
    for (const StopPoint &point : points) {
        SCOPED_TRACE(testing::Message() << "stopped at box " << point.file << " or after " << point.delayUs << " us");
        if (!QFileInfo::exists(installFolder() + u"Quillarbor"_qs)) {
            ASSERT_TRUE(install());
            study();
        }
        testprocess::ChildProcess uninstaller([&](const testprocess::ChildProcess::Say &say) -> int {
            int boxes = 0;
            ui->whileBoxShows([&] {
                if (boxes++ == point.file)
                    testprocess::ChildProcess::sayAndStay(say, 's');
            });
            if (point.file < 0)
                say('g');
            uninstallAnswered(noWait);
            testprocess::ChildProcess::sayAndStay(say, 'e');
        });
        ASSERT_NO_FATAL_FAILURE(killAt(uninstaller, point));

        // The next uninstall takes up whatever was left, and says so; one
        // stopped at its last box had nothing left to do.
        const bool again = uninstallAnswered(quick);
        EXPECT_TRUE(again || ui->boxTexts() == QStringList{uninstall::nothingRecordedText()})
            << ui->boxTexts().join(u'\n').toStdString();
        makeOwnCopy();
        expectOnlyTheLearnersFilesLeft();
        if (testing::Test::HasFailure())
            return;
        homeBefore = snapshot(home);
    }
}

// Both installs kept recorded, and the first one's files cannot be removed
// (its record of them is damaged): the uninstall removes the second, and the
// first stays recorded, so that the next uninstall still finds it.
TEST_F(Uninstaller, AnEarlierInstallWhoseFilesCannotGoStaysRecorded)
{
    const QString other = home + u"Other Quillarbor/"_qs;
    study();
    ui->pushAnswer(MsgResult::No);
    ASSERT_TRUE(installInto(other));
    const QString manifest = installFolder() + u"Quillarbor-install.manifest"_qs;
    const QByteArray record = readAll(manifest);
    writeFile(manifest, "no record of any install");

    ASSERT_TRUE(uninstallAnswered(quick)) << ui->boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(installFolder() + u"Quillarbor"_qs));
    EXPECT_EQ(recordedInstalls(), QStringList{installFolder()});

    // With its record mended, the next uninstall takes it.
    writeFile(manifest, record);
    platform::Registry::writeString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(), u"HomeDir"_qs,
                                    installFolder());
    makeOwnCopy();
    ASSERT_TRUE(uninstallAnswered(quick)) << ui->boxTexts().join(u'\n').toStdString();
    QDir(other).removeRecursively();
    makeOwnCopy();
    expectOnlyTheLearnersFilesLeft();
}

TEST_F(Uninstaller, ASecondInstallElsewhereAsksAboutTheFirst)
{
    const QString other = home + u"Other Quillarbor/"_qs;
    study();
    for (const MsgResult answer : {MsgResult::Cancel, MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(int(answer));
        if (!QFileInfo::exists(installFolder() + u"Quillarbor"_qs)) {
            ASSERT_TRUE(install());
            study();
        }
        ui->clear();
        ui->pushAnswer(answer);
        EXPECT_EQ(installInto(other), answer != MsgResult::Cancel);
        EXPECT_EQ(ui->boxTexts().first(), uninstall::earlierInstallQuestion(installFolder()));
        EXPECT_EQ(ui->entries().first().buttons, platform::MsgButtons::YesNoCancel);
        // No keeps the first install whole; Yes leaves only the learner's files there.
        EXPECT_EQ(QFileInfo::exists(installFolder() + u"Quillarbor"_qs), answer != MsgResult::Yes);
        EXPECT_EQ(readSettings(installFolder()).data.TipNumber, 17u);
        if (answer == MsgResult::Cancel) {
            // Nothing copied: at most the folder the folder page made.
            EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
            QDir().rmdir(other);
            continue;
        }
        EXPECT_EQ(homeDir(), std::optional<QString>(other));
        // One uninstall removes what both installs made.
        ASSERT_TRUE(uninstallAnswered(quick)) << ui->boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{SettingsFile::FileName()});
        QDir(other).removeRecursively();
        makeOwnCopy();
        expectOnlyTheLearnersFilesLeft();
        homeBefore = snapshot(home);
    }
}
