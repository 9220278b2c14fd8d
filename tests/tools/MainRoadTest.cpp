// The main road, end to end in one process: the whole main window on a
// chapter file whose card is due; "TEST Next Due" opens it in test mode; a
// pass runs by mouse clicks on the card window's canvas; the program closes
// through its own close path; the chapter file, read afresh, holds the new
// schedule of every association tested and marked.
#include "controller/CChildWnd.h"
#include "controller/ControllerServices.h"
#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "controller/StartupRules.h"
#include "controller/WorkspaceWindows.h"
#include "editor/CImageButton.h"
#include "editor/DlgChild.h"
#include "editor/IdeaTextCapture.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "tests/support/CanvasPoints.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestModelServices.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/StudyPanes.h"
#include "controller/PaneRegistry.h"
#include "tests/support/ManualClock.h"

#include <QApplication>
#include <QImage>

#include <map>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::canvas;

namespace {

constexpr std::int64_t kNow = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr int kIndex = 2;

struct Schedule
{
    std::uint32_t nextTest;
    std::int32_t index;
};

// The fixture chapter: a due card (a question with two answers) and a card
// due tomorrow; written to `path` and let go, as a learner's file on disk.
struct FixtureUids
{
    CompUID dueCard, toAnswer, toDetail, later;
};

FixtureUids writeFixtureChapter(ProgramController &pc, const QString &path)
{
    auto chapter = std::make_unique<Chapter>();
    FixtureUids uids;
    {
        auto card = chapter->NewCard();
        platform::CMetaDraw scratch;
        const QList<Idea *> ideas = testchapters::addFranceQuestion(*card, scratch);
        Assoc *a = card->AddAssociation(scratch, ideas[0], ideas[1]);
        Assoc *d = card->AddAssociation(scratch, ideas[0], ideas[2]);
        a->setSchedule(std::uint32_t(kNow) - 3600, kIndex);
        d->setSchedule(std::uint32_t(kNow) - 60, kIndex);
        card->SetTitle(QStringLiteral("France"));
        card->SetView(0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(testchapters::keepDrawing(*card, scratch));
        uids = {card->GetUID(), a->GetUID(), d->GetUID(), {}};
        EXPECT_TRUE(chapter->InsertCard(card, nullptr, 2));
    }
    {
        auto card = chapter->NewCard();
        platform::CMetaDraw scratch;
        const QList<Idea *> ideas = testchapters::addQuestion(*card, scratch, QStringLiteral("Capital of Spain?"),
                                                              {{QStringLiteral("Madrid"), QPoint(460, 120)}});
        Assoc *a = card->AddAssociation(scratch, ideas[0], ideas[1]);
        a->setSchedule(std::uint32_t(kNow) + 86400, kIndex);
        EXPECT_TRUE(testchapters::keepDrawing(*card, scratch));
        uids.later = a->GetUID();
        EXPECT_TRUE(chapter->InsertCard(card, nullptr, 2));
    }
    chapter->SetPath(path);
    EXPECT_TRUE(chapter->ChooseNameAndCreate(true));
    return uids;
}

// The schedules stored in the chapter file, by association UID.
std::map<quint64, Schedule> schedulesIn(const QString &path)
{
    ScopedModelServices services; // the program has gone: a reader's own
    Chapter chapter;
    chapter.SetPath(path);
    EXPECT_TRUE(chapter.Load()) << chapter.LastError().toStdString();
    std::map<quint64, Schedule> out;
    for (int c = 0; c < chapter.CardCount(); ++c) {
        platform::CMetaDraw canvas;
        EXPECT_EQ(canvas.LoadObjects(chapter.CardAt(c)->PictureBytes().ToByteArray(), 0, kFormatDrawing), 1);
        // The stored drawing shows the whole card and keeps no test marks.
        for (const CanvasObject &o : canvas.drawing().objects()) {
            EXPECT_FALSE(o.value(QStringLiteral("TempType")).isValid()) << o.handle;
            EXPECT_TRUE(o.visible || o.type == kTypeConnector) << o.handle;
        }
    }
    for (int c = 0; c < chapter.CardCount(); ++c)
        for (const CardObject *o : chapter.CardAt(c)->Objects())
            if (o->Kind() == CardObject::KindAssoc && !o->IsDeleted()) {
                const auto *a = static_cast<const Assoc *>(o);
                out[Card::uidKey(a->GetUID())] = {a->getNextTest(), a->getIntervalIndex()};
            }
    return out;
}

TEST(MainRoad, ADueCardIsTestedByMouseAndItsScheduleReachesTheFile)
{
    platform::ManualClock clock{kNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    const QString folder = platform::AppPaths::programFolder();
    const QString path = folder + QStringLiteral("due.chp");
    std::uint32_t testTime = 0;
    std::int32_t minutesAdvanced = 0, minutesMarked = 0;
    FixtureUids uids;
    {
        ProgramController pc(folder);
        pc.installModelServices();
        ASSERT_TRUE(pc.folders().LoadInstanceData());
        pc.folders().Data().SplashScreen = false;
        ScopedIdeaTextCapture renderer;
        uids = writeFixtureChapter(pc, path);
        minutesAdvanced = pc.schedule().intervalMinutes(kIndex + 1);
        minutesMarked = pc.schedule().intervalMinutes(kIndex - 1);

        // The learner's file, opened as the program opens chapters.
        auto opened = std::make_unique<Chapter>();
        opened->SetPath(path);
        ASSERT_TRUE(opened->Load());
        pc.chapters().AddChapter(std::move(opened));

        ControllerServices services(pc);
        DlgMain window(pc, services, startup::readCommandTail(QString(), folder));
        WorkspaceWindows workspace(window); // the chapters and layouts, as the program has them
        pc.setRequestProcessor([&window] { window.OnTimer(); }); // as the program does
        DlgChild::installCardWindowFactory();
        studypanes::registerStudyPanes(window.Panes());
        window.OnInitDialog();
        auto *revisionPane = window.Panes().Window<DlgRevisionAndTesting>(DlgRevisionAndTesting::kDockName);
        ASSERT_TRUE(revisionPane);
        DlgRevisionAndTesting &revision = *revisionPane;
        window.resize(1400, 900);
        QApplication::processEvents();

        // "TEST Next Due": the due card opens in test mode on the next ticks.
        QTest::mouseClick(revision.Button(DlgRevisionAndTesting::kTestNextDue), Qt::LeftButton);
        for (int i = 0; i < 5 && !DlgChild::Of(window.CurrentCardWindow()); ++i)
            window.OnTimer();
        DlgChild *child = DlgChild::Of(window.CurrentCardWindow());
        ASSERT_TRUE(child);
        Card *card = child->GetCard();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->GetUID(), uids.dueCard);
        int submode = 0;
        EXPECT_EQ(pc.GetMode(&submode), ProgramController::Testing);
        EXPECT_EQ(submode, 20);
        EXPECT_TRUE(revision.forceStartTestPressed());
        testTime = pc.flags().TestTime();

        // The pass, by clicks: the question, then each arrow in turn.
        platform::CMetaDraw &canvas = child->GetCanvas();
        QWidget *viewport = child->canvasWidget().viewport();
        auto click = [&](const CardObject *object, int which, Qt::MouseButton button = Qt::LeftButton) {
            ASSERT_TRUE(object);
            const QPoint at = testenv::windowPointOf(canvas, *object, which);
            ASSERT_TRUE(viewport->rect().contains(at)) << at.x() << "," << at.y();
            QTest::mouseMove(viewport, at);
            QTest::mouseClick(viewport, button, {}, at);
        };
        auto *toAnswer = static_cast<Assoc *>(card->FindObjectByUID(uids.toAnswer, false));
        auto *toDetail = static_cast<Assoc *>(card->FindObjectByUID(uids.toDetail, false));
        ASSERT_TRUE(toAnswer && toDetail);
        click(card->GetFirstObject(), 1);
        click(toAnswer, 2);
        click(toDetail, 2);
        EXPECT_EQ(pc.GetMode(&submode), ProgramController::Testing);
        EXPECT_EQ(submode, 22);

        // The answer forgotten: marked twice with the right button.
        CardObject *answer = card->FindObjectByDrawNumber(toAnswer->test().toHandle, false);
        ASSERT_TRUE(answer);
        click(answer, 1, Qt::RightButton);
        click(answer, 1, Qt::RightButton);
        EXPECT_EQ(toAnswer->getIntervalIndex(), kIndex - 1);
        window.OnTimer();
        testenv::saveScreenshot(window, QStringLiteral("main_road_marking"));

        // The close path ends the test and saves the chapter.
        window.close();
        EXPECT_TRUE(window.IsClosed());
        EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
        EXPECT_FALSE(DlgChild::Of(window.CurrentCardWindow()));
        pc.setRequestProcessor({});
        CChildWnd::setCardWindowFactory({});
        pc.Shutdown();
    }

    const auto saved = schedulesIn(path);
    ASSERT_EQ(saved.size(), 3u);
    const Schedule marked = saved.at(Card::uidKey(uids.toAnswer));
    EXPECT_EQ(marked.index, kIndex - 1);
    EXPECT_EQ(marked.nextTest, testTime + std::uint32_t(minutesMarked) * 60);
    const Schedule advanced = saved.at(Card::uidKey(uids.toDetail));
    EXPECT_EQ(advanced.index, kIndex + 1);
    EXPECT_EQ(advanced.nextTest, testTime + std::uint32_t(minutesAdvanced) * 60);
    const Schedule untouched = saved.at(Card::uidKey(uids.later));
    EXPECT_EQ(untouched.index, kIndex);
    EXPECT_EQ(untouched.nextTest, std::uint32_t(kNow) + 86400);
}

} // namespace
