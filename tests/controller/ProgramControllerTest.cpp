#include "controller/ProgramController.h"

#include "controller/ProgramModelServices.h"
#include "controller/SettingsFile.h"
#include "editor/IdeaTextCapture.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ModelServices.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <functional>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ControllerFixture : ::testing::Test
{
    platform::ManualClock clock{1700000000123};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    QString folder = testenv::freshFolder(QStringLiteral("controller"));
    QString settingsPath = folder + QStringLiteral("mcf.ini");

    // The settings file holding `text`, in code units as the program stores it.
    void writeSettings(const QString &text)
    {
        testenv::writeFile(settingsPath, QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    }
    // `pc` loads its settings, and the one box the learner sees is `box`.
    void expectLoadingSays(ProgramController &pc, const QString &box)
    {
        ASSERT_TRUE(pc.folders().LoadInstanceData());
        EXPECT_EQ(ui->boxTexts(), QStringList{box});
    }
};

} // namespace

TEST_F(ControllerFixture, AFirstRunWritesTheDefaultsQuietly)
{
    {
        ProgramController pc(folder);
        EXPECT_EQ(ProgramController::Get(), &pc);
        ASSERT_TRUE(pc.folders().LoadInstanceData());
        EXPECT_TRUE(ui->entries().isEmpty());
        ProgramSettings back;
        EXPECT_EQ(SettingsFile::Load(settingsPath, back), SettingsFile::Status::Loaded);
        InstanceData defaults;
        defaults.ResizableEdgeToEditTextTF = false; // never read back on
        EXPECT_EQ(back.data, defaults);
        EXPECT_EQ(back.StartupLoadOption, 1);
    }
    EXPECT_EQ(ProgramController::Get(), nullptr);
}

TEST_F(ControllerFixture, ADamagedFileGivesTheDefaultsSaysSoAndIsMendedAtExit)
{
    // Cut short by a crash of an older version.
    ASSERT_NO_FATAL_FAILURE(testenv::writeFile(settingsPath, QByteArray("<\0V\0e\0", 6)));
    {
        ProgramController pc(folder);
        ASSERT_NO_FATAL_FAILURE(expectLoadingSays(
            pc, QStringLiteral("The settings file could not be read (\"%1\" is cut short.) and the default settings "
                               "are used. The damaged file was kept as \"%1.damaged\".")
                    .arg(settingsPath)));
        EXPECT_EQ(pc.folders().Settings().data.TimeBreakIntervalsInMins, 30u);
        pc.folders().Settings().qwrRight = 1234;
        pc.Shutdown();
    }
    ProgramSettings back;
    ASSERT_EQ(SettingsFile::Load(settingsPath, back), SettingsFile::Status::Loaded);
    EXPECT_EQ(back.qwrRight, 1234);
    QFile kept(settingsPath + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("<\0V\0e\0", 6));
}

// Settings that were never read must not replace the learner's file at exit.
TEST_F(ControllerFixture, SettingsAreSavedAtExitOnlyWhenTheyWereRead)
{
    {
        ProgramController pc(folder);
    }
    EXPECT_FALSE(QFile::exists(settingsPath));

}

// A settings file that is no regular file (a pipe, a folder, a link to a
// pipe or a device elsewhere): the program starts on the defaults, says so,
// and writes no settings over it.
TEST_F(ControllerFixture, ASettingsFileThatIsNoFileGivesTheDefaultsAndIsNeverWritten)
{
    const QString elsewhere = testenv::freshFolder(QStringLiteral("controller-elsewhere")) + QStringLiteral("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
    const struct
    {
        const char *what;
        std::function<bool(const QString &)> make;
        int kind; // S_IFIFO, S_IFDIR or S_IFLNK
    } cases[] = {
        {"a pipe", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, S_IFIFO},
        {"a folder", [](const QString &p) { return QDir().mkpath(p); }, S_IFDIR},
        {"a link to a pipe elsewhere", [&](const QString &p) { return QFile::link(elsewhere, p); }, S_IFLNK},
    };
    for (const auto &c : cases) {
        ui->clear();
        ASSERT_TRUE(c.make(settingsPath)) << c.what;
        {
            ProgramController pc(folder);
            ASSERT_TRUE(pc.folders().LoadInstanceData()) << c.what;
            EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("The settings file could not be used: '%1' is not a "
                                                                 "regular file, so it cannot be read.\nThe default "
                                                                 "settings are used, and no settings are saved over it.")
                                                      .arg(settingsPath)})
                << c.what;
            EXPECT_EQ(pc.folders().Settings().data.TimeBreakIntervalsInMins, 30u) << c.what;
            pc.folders().Settings().qwrRight = 1234;
            EXPECT_FALSE(pc.folders().SaveInstanceData()) << c.what;
            pc.Shutdown();
        }
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(settingsPath).constData(), &st), 0) << c.what;
        EXPECT_EQ(int(st.st_mode & S_IFMT), c.kind) << c.what;
        EXPECT_EQ(ui->boxCount(), 1) << c.what;
        QFile::remove(settingsPath);
        QDir().rmdir(settingsPath);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(elsewhere).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Bytes overwritten in the middle of the file: what could be read is used,
// and the learner hears that the rest has its defaults.
TEST_F(ControllerFixture, StrayTextInTheSettingsIsSaid)
{
    ProgramSettings unusual;
    unusual.qwrRight = 777;
    QString text = SettingsFile::Write(unusual);
    text.insert(text.indexOf(QStringLiteral("</Intervals3>")) + 13, QStringLiteral("#garbage#"));
    ASSERT_NO_FATAL_FAILURE(writeSettings(text));
    ProgramController pc(folder);
    ASSERT_NO_FATAL_FAILURE(expectLoadingSays(
        pc, QStringLiteral("The settings file could not be read in full: \"%1\" holds text that is no setting; the "
                           "settings in that part of it have their default values.")
                .arg(settingsPath)));
    EXPECT_EQ(pc.folders().Settings().qwrRight, 777);
}

// A settings save killed between naming its bytes and putting them in place
// leaves a temporary file; the next save of the settings removes it, not
// only the next start. Another user's file of that shape, one a running save
// holds and leftovers of other files stay.
TEST_F(ControllerFixture, ASettingsSaveRemovesWhatACutShortOneLeft)
{
    ProgramController pc(folder);
    ASSERT_TRUE(pc.folders().LoadInstanceData());
    const auto make = [&](const QString &name) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("half a save");
    };
    const QString cut = QStringLiteral(".mcf.ini.saving-Ab12Cd");
    QStringList kept = {QStringLiteral(".mcf.ini.saving-InUse1"), QStringLiteral(".latestlayout.qlx.saving-q0W9e8")};
    for (const QString &name : kept + QStringList{cut})
        make(name);
    QFile inUse(folder + kept.front());
    ASSERT_TRUE(inUse.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(inUse.handle(), LOCK_EX | LOCK_NB), 0);
    if (::geteuid() == 0) {
        const QString foreign = QStringLiteral(".mcf.ini.saving-Other1");
        make(foreign);
        ASSERT_EQ(::chown(QFile::encodeName(folder + foreign).constData(), testenv::unprivilegedUser(),
                          testenv::unprivilegedUser()),
                  0);
        kept << foreign;
    }

    ASSERT_TRUE(pc.folders().SaveInstanceData());
    QStringList expected = kept + QStringList{QStringLiteral("mcf.ini")};
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name), expected);
}

TEST_F(ControllerFixture, UidsStayUniqueWithinARunAndAcrossRuns)
{
    QList<CompUID> seen;
    {
        ProgramController pc(folder);
        ASSERT_TRUE(pc.folders().LoadInstanceData());
        for (int i = 0; i < 5; ++i)
            seen << pc.NewUID(); // same second, same millisecond
    }
    ProgramController next(folder);
    ASSERT_TRUE(next.folders().LoadInstanceData());
    seen << next.NewUID();
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].uid1, 1700000000u);
        // Every UID text must parse back, the very first one too.
        CompUID parsed;
        ASSERT_TRUE(ParseCompUID(FormatCompUID(seen[i]), parsed));
        EXPECT_EQ(parsed, seen[i]);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[i], seen[j]) << i << " " << j;
    }
}

TEST_F(ControllerFixture, EveryModeChangeQueuesOneTreeUpdate)
{
    ProgramController pc(folder);
    EXPECT_TRUE(pc.SetMode(ProgramController::Testing, 20));
    EXPECT_TRUE(pc.SetMode(ProgramController::Testing, 20));
    int submode = -1;
    EXPECT_EQ(pc.GetMode(&submode), 2);
    EXPECT_EQ(submode, 20);
    EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>UpdateKnowledgeTreePerMode</RequestType>"));
    EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>UpdateKnowledgeTreePerMode</RequestType>"));
    EXPECT_EQ(pc.PopRequest(), QString());
}

TEST_F(ControllerFixture, RecentFilesKeepNoDuplicates)
{
    ProgramController pc(folder);
    pc.folders().AddRecentFile(QStringLiteral("/a.chp"));
    pc.folders().AddRecentFile(QStringLiteral("/b.chp"));
    pc.folders().AddRecentFile(QStringLiteral("/a.chp"));
    QString path;
    ASSERT_TRUE(pc.folders().GetRecentFile(0, path));
    EXPECT_EQ(path, QStringLiteral("/b.chp"));
    ASSERT_TRUE(pc.folders().GetRecentFile(1, path));
    EXPECT_EQ(path, QStringLiteral("/a.chp"));
    EXPECT_FALSE(pc.folders().GetRecentFile(2, path));
    EXPECT_FALSE(pc.folders().GetRecentFile(-1, path));
}

TEST_F(ControllerFixture, RequestsCanBeRunAtOnceWhileTheMainWindowListens)
{
    ProgramController pc(folder);
    pc.ProcessRequestsNow(); // no dispatcher yet: nothing happens
    QStringList ran;
    pc.setRequestProcessor([&] {
        for (QString r = pc.PopRequest(); !r.isEmpty(); r = pc.PopRequest())
            ran << requestTypeOf(r);
    });
    pc.SendRequest(Request(u"FileSave"));
    pc.ProcessRequestsNow();
    EXPECT_EQ(ran, QStringList{QStringLiteral("FileSave")});
}

TEST_F(ControllerFixture, TheDispatcherNeverRunsInsideItself)
{
    ProgramController pc(folder);
    // A request whose handler asks for the queue at once (as a card window
    // leaving test mode does while the dispatcher runs): the nested call
    // returns and the running loop takes the new request in its turn.
    QStringList ran;
    int depth = 0, deepest = 0;
    bool nest = true;
    pc.setRequestProcessor([&] {
        deepest = std::max(deepest, ++depth);
        for (QString r = pc.PopRequest(); !r.isEmpty(); r = pc.PopRequest()) {
            ran << requestTypeOf(r);
            if (std::exchange(nest, false)) {
                pc.SendRequest(Request(u"FinishTestModeChanges"));
                pc.ProcessRequestsNow();
                ran << QStringLiteral("back");
            }
        }
        --depth;
    });
    pc.SendRequest(Request(u"ActivateCard"));
    pc.ProcessRequestsNow();
    EXPECT_EQ(ran, (QStringList{"ActivateCard", "back", "FinishTestModeChanges"}));
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(pc.isDispatching());

    // The main timer's own run counts as running too.
    ran.clear();
    pc.SendRequest(Request(u"FileSave"));
    {
        ProgramController::DispatchScope tick(pc);
        pc.ProcessRequestsNow();
        EXPECT_TRUE(ran.isEmpty());
    }
    // From inside an event handler, or from the card rules: one run, after
    // the handler returned.
    pc.processRequestsSoon();
    ProgramModelServices(pc).processRequestsSoon();
    EXPECT_TRUE(ran.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{QStringLiteral("FileSave")});
    EXPECT_EQ(deepest, 1);
}

TEST_F(ControllerFixture, SystemOperationsOfTheUninstaller)
{
    const QString made = folder + QStringLiteral("Templates");
    EXPECT_TRUE(ProgramController::EnsureDirectory(QStringLiteral("  ") + made + QStringLiteral("/ ")));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(ProgramController::EnsureDirectory(made));
    EXPECT_TRUE(ui->boxTexts().isEmpty());

    using platform::Hive;
    using platform::Registry;
    const QString key = QStringLiteral("Software\\Tarnwickvale\\QuillarborTests\\Gone");
    ASSERT_TRUE(Registry::writeString(Hive::CurrentUser, key + QStringLiteral("\\Sub"), QStringLiteral("a"),
                                      QStringLiteral("b")));
    EXPECT_EQ(ProgramController::RegDeleteKeyRecursive(Hive::CurrentUser, QString()), 1010);
    EXPECT_EQ(ProgramController::RegDeleteKeyRecursive(Hive::CurrentUser, key), 0);
    EXPECT_FALSE(Registry::keyExists(Hive::CurrentUser, key + QStringLiteral("\\Sub")));
    EXPECT_EQ(ProgramController::RegDeleteKeyRecursive(Hive::CurrentUser, key), 2);
}

// Once installed, the card model draws on the controller: its UIDs, its
// intervals, its settings and its repair; after the shutdown nothing points
// at the controller any more.
TEST_F(ControllerFixture, TheModelUsesTheInstalledServices)
{
    const ModelServices previous = ModelServices::Installed();
    {
        ProgramController pc(folder);
        pc.installModelServices();
        ASSERT_TRUE(pc.folders().LoadInstanceData());
        const ModelServices &installed = ModelServices::Installed();
        ASSERT_NE(installed.uids, nullptr);

        const CompUID fromModel = newModelUID();
        const CompUID fromController = pc.NewUID();
        EXPECT_EQ(fromController.uid2, fromModel.uid2 + 1000); // one counter

        pc.folders().Settings().intervals[3] = 777;
        EXPECT_EQ(ModelServices::Intervals().intervalMinutes(3), 777);

        pc.folders().Data().AssocWidth = 3.0f;
        pc.folders().Data().TextNewIdeaTextFontFace = QStringLiteral("Liberation Serif");
        EXPECT_EQ(currentModelSettings().AssocWidth, 3);
        EXPECT_EQ(currentModelSettings().IdeaBGFillColor, 15794160u);
        EXPECT_EQ(currentModelSettings().TextNewIdeaTextFontFace, QStringLiteral("Liberation Serif"));
        ModelServices::Settings().setIdeaShape(2);
        EXPECT_EQ(pc.folders().Data().IdeaShape, 2);
        EXPECT_EQ(installed.templateIdeas->templateIdeaCanvas(), nullptr);

        Chapter chapter;
        auto orphan = chapter.NewCard();
        orphan->setParentUID(CompUID{1, 1});
        chapter.InsertCard(orphan, nullptr, 2);
        EXPECT_TRUE(ModelServices::Repair().RepairChapter(chapter));
        EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Chapter repaired ! ('')")});
    }
    EXPECT_EQ(ModelServices::Installed().uids, previous.uids);
}

// The card rules reach the program through the same installation: requests
// land in the controller's queue, test state and statistics are the
// controller's own, and the shutdown takes the set away again.
TEST_F(ControllerFixture, TheCardRulesUseTheInstalledProgram)
{
    const CardServices previous = CardServices::Installed();
    {
        ProgramController pc(folder);
        pc.installModelServices();
        ASSERT_TRUE(pc.folders().LoadInstanceData());
        ASSERT_NE(CardServices::Installed().dueOffer, nullptr);

        CardProgram &program = CardServices::Program();
        program.SendRequest(QStringLiteral("<RequestType>FileSave</RequestType>"));
        EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>FileSave</RequestType>"));

        pc.flags().setTestTime(4000000000u);
        EXPECT_EQ(program.TestTime(), 4000000000u);
        program.setForcedTesting(true);
        EXPECT_TRUE(pc.flags().ForcedTesting());
        EXPECT_EQ(program.Mode(), pc.GetMode());

        program.setReviewBeforeOpeningDueCard(false);
        EXPECT_FALSE(pc.folders().Data().ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF);
        EXPECT_FALSE(currentModelSettings().ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF);
        pc.folders().Data().PercentagePullForward = 40;
        EXPECT_EQ(currentModelSettings().PercentagePullForward, 40);

        const std::uint32_t ideas = pc.folders().Settings().stats.ideasToday;
        CardServices::Statistics().CountIdeaCreated();
        EXPECT_EQ(pc.schedule().Timer().Stats().ideasToday, ideas + 1);
        pc.Shutdown();
    }
    EXPECT_EQ(CardServices::Installed().program, previous.program);
}

// A settings file with values no program writes: the learner is told once
// which keys were corrected, and a new card, its association and its idea
// text then work with the corrected values (under the sanitizers a size of
// 2^31 - 1 points overflowed the text control's twips).
TEST_F(ControllerFixture, AbsurdSettingsAreCorrectedOnceAndANewCardWorksWithThem)
{
    const QStringList absurd = {
        QStringLiteral("<TextNewIdeaTextSize>2147483647</TextNewIdeaTextSize>"),
        QStringLiteral("<Intervals0>-1</Intervals0>"),
        QStringLiteral("<PercentagePullForward>-2147483648</PercentagePullForward>"),
        QStringLiteral("<IdeaEdgeWidth>1e38</IdeaEdgeWidth>"),
        QStringLiteral("<AssocWidth>nan</AssocWidth>"),
        QStringLiteral("<tIntervalInactivityBeforeConsideredNotStudying>100000000"
                       "</tIntervalInactivityBeforeConsideredNotStudying>"),
        QStringLiteral("<TimeBreakIntervalsInMins>4294967295</TimeBreakIntervalsInMins>"),
        QStringLiteral("<tStudyToday>4294967296</tStudyToday>"),
    };
    // The absurd values come first: every key is found by its name.
    const QString text = absurd.join(QString()) + SettingsFile::Write(ProgramSettings());
    ASSERT_NO_FATAL_FAILURE(writeSettings(text));
    {
        ProgramController pc(folder);
        pc.installModelServices();
        ASSERT_NO_FATAL_FAILURE(expectLoadingSays(
            pc, ProgramFolders::kSettingsCorrected.arg(
                    settingsPath, QStringLiteral("tIntervalInactivityBeforeConsideredNotStudying, tStudyToday, "
                                                 "TimeBreakIntervalsInMins, PercentagePullForward, "
                                                 "TextNewIdeaTextSize, IdeaEdgeWidth, AssocWidth, Intervals0"))));

        const ModelSettings model = currentModelSettings();
        EXPECT_EQ(model.TextNewIdeaTextSize, 1638);
        EXPECT_EQ(model.IdeaEdgeWidth, 100);
        EXPECT_EQ(model.AssocWidth, 2);
        EXPECT_EQ(model.PercentagePullForward, 0);
        ScopedIdeaTextCapture renderer; // the program's own, which sizes by the setting
        Chapter chapter;
        auto card = chapter.NewCard();
        platform::CMetaDraw canvas;
        const QString words = QStringLiteral("first idea");
        ASSERT_NE(card->AddIdea(canvas, QPoint(40, 40), &words, false), nullptr);
        const Assoc assoc; // a new association is due one (corrected) interval from now
        EXPECT_EQ(assoc.getNextTest(), NowSeconds() + 60);
        platform::CIdeaRichEdit edit;
        edit.setPlainText(words);
        edit.ApplyFontToAll(model.TextNewIdeaTextFontFace, model.TextNewIdeaTextSize, 0);
        EXPECT_EQ(edit.GetFontSize(), 1638);
        EXPECT_EQ(DlgRevisionAndTesting::inactivityPeriodMs(pc.folders().Settings().stats.inactivityLimit), 2880000);
        pc.Shutdown();
    }
    // The corrected values were saved: no second box.
    ProgramController again(folder);
    ASSERT_TRUE(again.folders().LoadInstanceData());
    EXPECT_EQ(ui->boxTexts().size(), 1);
    EXPECT_EQ(again.folders().Data().TextNewIdeaTextSize, 1638);
}

// A save killed half way leaves its temporary file; the next start removes
// those of the program's own files, and nothing else.
TEST_F(ControllerFixture, TheStartRemovesOnlyItsOwnLeftoverTemporaries)
{
    const auto make = [&](const QString &name) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("half a save");
    };
    const QStringList leftovers = {QStringLiteral(".mcf.ini.saving-Ab12Cd"), QStringLiteral(".latestlayout.qlx.saving-q0W9e8"),
                                   QStringLiteral(".{1-2}.qlx.saving-ZZZZZZ"), QStringLiteral(".ToTray.xml.saving-a1b2c3")};
    // A learner's copies, even of six letters, and shapes that only look alike.
    const QStringList kept = {QStringLiteral("mcf.ini.backup"), QStringLiteral(".mcf.ini.saving-Ab12C"),
                              QStringLiteral("mcf.ini.bak"), QStringLiteral(".notes.txt.saving-ABCDEF"),
                              QStringLiteral(".mcf.ini.saving-Ab-12C"), QStringLiteral("mcf.ini.Ab12Cd"),
                              QStringLiteral(".mine.chp.saving-ABCDEF")};
    for (const QString &name : leftovers + kept)
        make(name);
    QDir().mkpath(folder + QStringLiteral(".NewLLFiles.ini.saving-FOLDER"));
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(folder + QStringLiteral(".mcf.ini.saving-LINKED")).constData()), 0);
    // One a running save still holds.
    make(QStringLiteral(".mcf.ini.saving-InUse1"));
    QFile inUse(folder + QStringLiteral(".mcf.ini.saving-InUse1"));
    ASSERT_TRUE(inUse.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(inUse.handle(), LOCK_EX | LOCK_NB), 0);

    ProgramController pc(folder);
    ASSERT_TRUE(pc.folders().LoadInstanceData());
    QStringList expected = kept + QStringList{QStringLiteral(".NewLLFiles.ini.saving-FOLDER"),
                                              QStringLiteral(".mcf.ini.saving-LINKED"),
                                              QStringLiteral(".mcf.ini.saving-InUse1"), QStringLiteral("mcf.ini")};
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name),
              expected);
}
