// The hand-over between the two real programs: the built study program runs
// offscreen on a program folder of its own with a chapter open, while driver
// processes (this test binary again, in PickwellDriver) build the real capture
// window and press Add Card by synthetic clicks. The chapter file, read
// afresh, must hold every card the drivers wrote, in their writing order:
// with one driver, with the study program killed in the middle of an import
// and started again, and with two drivers writing at once.
#include "capture/DlgPickwell.h"

#include "controller/ProgramController.h"
#include "platform/widgets/CHoverButton.h"
#include "model/CapturedCardFile.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ChapterLock.h"
#include "model/Idea.h"
#include "platform/system/FileLock.h"
#include "platform/system/ProgramMessages.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/RealProgram.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous caps: the sanitised programs start slowly on a busy machine.
constexpr int kStartCapMs = 180000;
constexpr int kImportCapMs = 600000;
constexpr int kRepeatMessageMs = 5000;
constexpr int kAddCardTries = 50;

const QString kDriverVariable = QStringLiteral("QB_PICKWELL_DRIVER");

// Polls `condition` (events processed between) until it holds or `capMs`
// passed.
template <typename F>
bool pollFor(F condition, int capMs)
{
    return QTest::qWaitFor(condition, capMs);
}

// The text of driver `tag`'s card `n`.
QString cardText(const QString &tag, int n) { return QStringLiteral("handover %1 %2").arg(tag).arg(n, 4, 10, QChar(u'0')); }

bool isEmptyOrMissing(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.size() == 0;
}

using realprogram::isLocked;
using Program = realprogram::Run;

struct HandOverTest : realprogram::RealProgramTest
{
    QString chapterPath = folder + QStringLiteral("Gathered.chp");
    QString handOver = home + QStringLiteral("NewCard_FromPickwell.pkw");

    HandOverTest() : RealProgramTest(QStringLiteral("handover")) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RealProgramTest::SetUp());
        auto chapter = testchapters::make(chapterPath, {QStringLiteral("Start")});
        ASSERT_TRUE(chapter->ChooseNameAndCreate(true)); // written where its path says
    }

    QProcessEnvironment environment() const { return realprogram::environmentFor(home, runtime); }

    Program start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        return startRun(program, arguments, env, kStartCapMs);
    }

    // The study program, its chapter open and its messages heard. The first
    // start names the chapter; later ones reopen it from the latest layout,
    // before the cards waiting at start are taken in.
    Program startStudy(bool nameChapter)
    {
        Program p = start(QStringLiteral(QB_STUDY_PROGRAM), nameChapter ? QStringList{chapterPath} : QStringList{},
                          environment());
        const QString lockFile = platform::FileLock::lockFileFor(ChapterLock::canonicalOf(chapterPath));
        const bool open = pollFor([&] { return !p.running() || isLocked(lockFile); }, kStartCapMs);
        EXPECT_TRUE(open && p.running()) << "the chapter did not open\n" << p.tail().toStdString();
        const bool listening = pollFor(
            [&] {
                return !p.running() || !QDir(runtime + QStringLiteral("/quillarbor")).entryList({QStringLiteral("*.sock")}, QDir::System).isEmpty();
            },
            kStartCapMs);
        EXPECT_TRUE(listening && p.running()) << "no messages heard\n" << p.tail().toStdString();
        return p;
    }

    // One capture tool for each tag, all at once, each adding `count` cards.
    std::vector<Program> startDrivers(const QStringList &tags, int count)
    {
        std::vector<Program> drivers;
        for (const QString &tag : tags) {
            QProcessEnvironment env = environment();
            env.insert(kDriverVariable,
                       QStringList{home, runtime, chapterPath, tag, QString::number(count)}.join(u'\n'));
            drivers.push_back(start(QStringLiteral(QB_CAPTURE_DRIVER),
                                    {QStringLiteral("--gtest_filter=PickwellDriver.PressesAddCard")}, env));
        }
        return drivers;
    }

    // Waits for the drivers to end, then for the study program to take in
    // all they left (the hand-over file empty, no claim left).
    void waitForImport(std::vector<Program> &drivers, Program &study)
    {
        for (Program &driver : drivers) {
            EXPECT_TRUE(pollFor([&] { return !driver.running(); }, kImportCapMs)) << driver.tail().toStdString();
            EXPECT_TRUE(driver.finishedCleanly()) << driver.tail().toStdString();
        }
        const QString claim = capturedcard::claimPathFor(handOver);
        const bool taken = pollFor(
            [&] { return !study.running() || (isEmptyOrMissing(handOver) && !QFile::exists(claim)); }, kImportCapMs);
        EXPECT_TRUE(taken && study.running()) << "the cards were not taken in\n" << study.tail().toStdString();
    }

    // Ends the study program through "another copy is running", which
    // closes it through its own close path.
    void closeStudy(Program &study)
    {
        const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // A sender never waits: while the program is still working through
        // the drivers' messages its queue of connections may be full, and the
        // message is dropped. Say it again until the program has gone.
        QElapsedTimer sinceSent;
        const bool ended = pollFor(
            [&] {
                if (!study.running())
                    return true;
                if (!sinceSent.isValid() || sinceSent.elapsed() > kRepeatMessageMs) {
                    platform::ProgramMessages::broadcast(QStringLiteral("ISANOTHERCOPYOFQUILLARBORRUNNING"));
                    sinceSent.start();
                }
                return false;
            },
            kStartCapMs);
        qputenv("XDG_RUNTIME_DIR", kept);
        EXPECT_TRUE(ended) << study.tail().toStdString();
        EXPECT_TRUE(study.finishedCleanly()) << study.tail().toStdString();
    }

    // The driver cards of the chapter file in the order of its cards, as
    // (tag, number) pairs; the fixture's own card is left out.
    std::vector<std::pair<QString, int>> cardsInFile()
    {
        Chapter chapter;
        chapter.SetPath(chapterPath);
        EXPECT_TRUE(chapter.Load()) << chapter.LastError().toStdString();
        static const QRegularExpression mark(QStringLiteral("handover ([A-Z]) (\\d{4})"));
        std::vector<std::pair<QString, int>> out;
        for (int c = 0; c < chapter.CardCount(); ++c) {
            const Card *card = chapter.CardAt(c);
            for (const CardObject *object : card->Objects()) {
                const auto *idea = dynamic_cast<const Idea *>(object);
                if (!idea || idea->IsDeleted())
                    continue;
                const QRegularExpressionMatch m = mark.match(idea->GetText());
                if (m.hasMatch())
                    out.emplace_back(m.captured(1), m.captured(2).toInt());
            }
        }
        return out;
    }

    // The numbers of `tag`'s cards in file order.
    static std::vector<int> numbersOf(const std::vector<std::pair<QString, int>> &cards, const QString &tag)
    {
        std::vector<int> out;
        for (const auto &[t, n] : cards)
            if (t == tag)
                out.push_back(n);
        return out;
    }
    static std::vector<int> oneTo(int count)
    {
        std::vector<int> out;
        for (int n = 1; n <= count; ++n)
            out.push_back(n);
        return out;
    }
    // First appearances only, for a run that may take a claim in twice.
    static std::vector<int> firstAppearances(const std::vector<int> &numbers)
    {
        std::vector<int> out;
        std::set<int> seen;
        for (int n : numbers)
            if (seen.insert(n).second)
                out.push_back(n);
        return out;
    }

    // The first start names the chapter; closing it leaves the layout that
    // opens the chapter at every later start.
    void prepareLayout()
    {
        Program first = startStudy(true);
        closeStudy(first);
    }
};

// A runtime folder whose path is 64 characters or more: the socket names of
// before no longer fit in a socket address there, and the card message went
// unheard.
struct HandOverLongRuntimeTest : HandOverTest
{
    HandOverLongRuntimeTest()
    {
        runtime = folder + QStringLiteral("run-") + QString(std::max(4, 64 - int(folder.size())), u'r');
    }
};

} // namespace

// Not a test of its own: the driver process the hand-over tests start.
TEST(PickwellDriver, PressesAddCard)
{
    const QStringList args = qEnvironmentVariable(kDriverVariable.toLatin1().constData()).split(u'\n');
    if (args.size() != 5)
        GTEST_SKIP() << "run by the hand-over tests only";
    qputenv("QUILLARBOR_HOME", QFile::encodeName(args[0]));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(args[1]));
    const QString tag = args[3];
    const int count = args[4].toInt();
    platform::ScopedRecordingUi ui;
    DlgPickwell window(args[2], capturedcard::handOverPath());
    window.show();
    QApplication::processEvents();
    for (int n = 1; n <= count; ++n) {
        window.Editor().setFocus();
        QTest::keyClicks(&window.Editor(), cardText(tag, n));
        // A busy hand-over file keeps the card on the canvas with a box;
        // the learner presses Add Card again.
        int tries = 0;
        for (; tries < kAddCardTries; ++tries) {
            const int boxes = ui->boxCount();
            QTest::mouseClick(window.Button(1011), Qt::LeftButton);
            if (ui->boxCount() == boxes)
                break;
        }
        ASSERT_LT(tries, kAddCardTries) << "card " << n << " was never handed over";
        ASSERT_TRUE(window.Editor().toPlainText().isEmpty()) << "the card was not cleared after Add Card";
    }
}

TEST_F(HandOverTest, EveryCardArrivesOnceInWritingOrder)
{
    prepareLayout();
    Program study = startStudy(false);
    std::vector<Program> drivers = startDrivers({QStringLiteral("A")}, 200);
    waitForImport(drivers, study);
    closeStudy(study);
    EXPECT_EQ(numbersOf(cardsInFile(), QStringLiteral("A")), oneTo(200));
}

TEST_F(HandOverTest, KilledInTheMiddleOfAnImportTheStudyProgramLosesNoCard)
{
    constexpr int kCards = 80;
    prepareLayout();
    Program study = startStudy(false);
    std::vector<Program> drivers = startDrivers({QStringLiteral("K")}, kCards);
    // An import is under way while its claim file is there; should every
    // import slip between two looks, the kill comes when the driver is done.
    const QString claim = capturedcard::claimPathFor(handOver);
    Program &driver = drivers.front();
    const bool importing =
        pollFor([&] { return QFile::exists(claim) || !driver.running() || !study.running(); }, kImportCapMs);
    ASSERT_TRUE(importing && study.running()) << study.tail().toStdString();
    ::kill(pid_t(study.pid()), SIGKILL);
    ASSERT_TRUE(pollFor([&] { return !study.running(); }, kStartCapMs));
    Program again = startStudy(false);
    waitForImport(drivers, again);
    closeStudy(again);
    // Cards are saved before their claim goes: each is there at least once,
    // and in writing order.
    EXPECT_EQ(firstAppearances(numbersOf(cardsInFile(), QStringLiteral("K"))), oneTo(kCards));
}

TEST_F(HandOverTest, TwoCaptureToolsWritingAtOnceLoseNothing)
{
    constexpr int kCards = 80;
    prepareLayout();
    Program study = startStudy(false);
    std::vector<Program> drivers = startDrivers({QStringLiteral("P"), QStringLiteral("Q")}, kCards);
    waitForImport(drivers, study);
    closeStudy(study);
    const auto cards = cardsInFile();
    EXPECT_EQ(numbersOf(cards, QStringLiteral("P")), oneTo(kCards));
    EXPECT_EQ(numbersOf(cards, QStringLiteral("Q")), oneTo(kCards));
}

TEST_F(HandOverLongRuntimeTest, TheCardsArriveWhateverTheRuntimeFolderIsCalled)
{
    ASSERT_GE(runtime.size(), 64);
    Program study = startStudy(true);
    std::vector<Program> drivers = startDrivers({QStringLiteral("L")}, 20);
    waitForImport(drivers, study);
    closeStudy(study);
    EXPECT_EQ(numbersOf(cardsInFile(), QStringLiteral("L")), oneTo(20));
}
