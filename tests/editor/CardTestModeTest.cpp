// Test mode in the card window: a whole pass over the three-idea card by
// clicks on its canvas, the marks, the finish, and the requests the window
// leaves for the main window.
#include "tests/support/CardWindowFixture.h"

#include "controller/CanvasOperations.h"
#include "editor/CImageButton.h"
#include "model/TagText.h"
#include "tools/DlgRevisionAndTesting.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/support/QueuedRequests.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::canvas;
using cardwindowtest::CardWindowFixture;

namespace {

class CardTestModeTest : public CardWindowFixture
{
protected:
    static constexpr int kIndex = 2;

    void SetUp() override
    {
        // Both associations overdue, at interval 2.
        for (Assoc *a : {toAnswer, toDetail})
            a->setSchedule(std::uint32_t(kNow) - 100, kIndex);
        takeRequests();
    }
    QStringList takeRequests()
    {
        QStringList out;
        for (const QString &r : testenv::takeRequests(pc))
            out << requestTypeOf(r);
        return out;
    }
    bool visible(const CardObject *object, int which = 1)
    {
        const CanvasObject *o = canvas().drawing().find(handleOf(object, which));
        return o && o->visible;
    }
    // A window point where a click hits one of the object's canvas objects
    // (the first found on a grid over the bounds of canvas object `which`;
    // arrows are thin and curved).
    QPoint windowPointOf(const CardObject *object, int which = 1)
    {
        platform::CMetaDraw &c = canvas();
        const CanvasObject *o = c.drawing().find(handleOf(object, which));
        EXPECT_TRUE(o);
        if (!o)
            return {};
        const Bounds b = o->bounds;
        for (int y = (b.top + b.bottom) / 2, dy = 0; dy <= b.bottom - b.top; ++dy)
            for (int x = b.left; x <= b.right; x += 2) {
                const int at = y + ((dy % 2) ? (dy + 1) / 2 : -dy / 2);
                if (c.ObjectAtPoint(x, at, 0) == kHitNone)
                    continue;
                c.WalkObjects(kWalkLastHit);
                const int hit = c.GetCurrentHandle();
                if (hit == handleOf(object, 1) || hit == handleOf(object, 2))
                    return QPoint(c.ToWindowX(x), c.ToWindowY(at));
            }
        ADD_FAILURE() << "no point hits " << o->handle;
        return {};
    }
    void click(const CardObject *object, int which = 1)
    {
        QTest::mouseClick(window().canvasWidget().viewport(), Qt::LeftButton, {}, windowPointOf(object, which));
    }
    int tempObjects()
    {
        int n = 0;
        for (const CanvasObject &o : canvas().drawing().objects())
            n += o.value(QStringLiteral("TempType")).isValid();
        return n;
    }
    std::uint32_t scheduled(int index) { return pc.flags().TestTime() + std::uint32_t(pc.schedule().intervalMinutes(index)) * 60; }
};

TEST_F(CardTestModeTest, APassRevealedByClicksMarkedAndFinished)
{
    int runs = 0;
    pc.setRequestProcessor([&] { ++runs; });
    window().StartTestMode();
    int submode = 0;
    EXPECT_EQ(pc.GetMode(&submode), ProgramController::Testing);
    EXPECT_EQ(submode, 20);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Testing);
    EXPECT_EQ(pc.flags().TestTime(), std::uint32_t(kNow));
    // Only the question shows.
    EXPECT_TRUE(visible(prompt));
    for (const CardObject *hidden : {static_cast<CardObject *>(answer), static_cast<CardObject *>(detail), enhancer})
        EXPECT_FALSE(visible(hidden));
    EXPECT_FALSE(visible(toAnswer, 2));
    EXPECT_FALSE(visible(toDetail, 2));

    // A click on the question shows its arrows; a click on an arrow its idea.
    click(prompt);
    EXPECT_TRUE(visible(toAnswer, 2));
    EXPECT_TRUE(visible(toDetail, 2));
    EXPECT_FALSE(visible(answer));
    click(toAnswer, 2);
    EXPECT_TRUE(visible(answer));
    EXPECT_TRUE(visible(enhancer)); // it goes with its idea
    EXPECT_FALSE(visible(detail));
    EXPECT_EQ(pc.GetMode(&submode), ProgramController::Testing);
    EXPECT_EQ(submode, 20);
    click(toDetail, 2);
    EXPECT_TRUE(visible(detail));

    // Everything shown: marking, and the tested items moved on.
    EXPECT_EQ(pc.GetMode(&submode), ProgramController::Testing);
    EXPECT_EQ(submode, 22);
    EXPECT_EQ(ui->noticeTexts().last(), DlgChild::kFinishedShowingInformationText);
    for (Assoc *a : {toAnswer, toDetail}) {
        EXPECT_EQ(a->getIntervalIndex(), kIndex + 1);
        EXPECT_EQ(a->getNextTest(), scheduled(kIndex + 1));
    }
    EXPECT_TRUE(takeRequests().contains(QStringLiteral("TurnOffAutoShowModeIfActive")));
    EXPECT_EQ(runs, 0); // not from inside the click
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // A click now reveals nothing more; a late step does not advance again.
    click(answer);
    EXPECT_EQ(ui->noticeTexts().last(), DlgChild::kFinishedShowingCardText);
    window().TestModeStep();
    EXPECT_EQ(toAnswer->getIntervalIndex(), kIndex + 1);

    // The answer forgotten (marked twice: red), the detail remembered.
    card().MarkRecollection(handleOf(answer), canvas());
    card().MarkRecollection(handleOf(answer), canvas());
    EXPECT_GT(tempObjects(), 0);
    EXPECT_EQ(toAnswer->getIntervalIndex(), kIndex - 1);
    EXPECT_EQ(toAnswer->getNextTest(), scheduled(kIndex - 1));
    EXPECT_EQ(toDetail->getIntervalIndex(), kIndex + 1);
    // Both items revised; the one left unmarked counts as remembered.
    const StudyStats &stats = pc.schedule().Timer().Stats();
    EXPECT_EQ(stats.revisedReset, 2u);
    EXPECT_EQ(stats.green, 1u);
    EXPECT_EQ(stats.orange, 0u);
    EXPECT_EQ(stats.red, 1u);

    // The finish, as "TEST Next Due" leaves the mode; asked twice, told once.
    takeRequests();
    window().LeaveMode(1);
    window().LeaveMode(1);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_EQ(takeRequests().count(QStringLiteral("FinishTestModeChanges")), 1);
    EXPECT_EQ(tempObjects(), 0);
    for (const CardObject *shown : {static_cast<CardObject *>(prompt), static_cast<CardObject *>(answer),
                                    static_cast<CardObject *>(detail), enhancer})
        EXPECT_TRUE(visible(shown));
    EXPECT_TRUE(visible(toAnswer, 2));
    EXPECT_EQ(toAnswer->getNextTest(), scheduled(kIndex - 1)); // the marks stand
    EXPECT_TRUE(card().IsModified());
}

TEST_F(CardTestModeTest, ForcedTestsAndThePracticePad)
{
    const struct
    {
        bool forced, pad;
        int submode;
    } cases[] = {{false, false, 20}, {true, true, 21}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.forced);
        pc.flags().setForcedTesting(c.forced);
        pc.folders().Data().ShowPracticeAnswerBox = c.pad;
        // Nearly due: pulled forward by an ordinary test, not by a forced one.
        toAnswer->setSchedule(std::uint32_t(kNow) + 60, kIndex);
        window().StartTestMode();
        int submode = 0;
        pc.GetMode(&submode);
        EXPECT_EQ(submode, c.submode);
        EXPECT_EQ(toAnswer->getNextTest(), c.forced ? std::uint32_t(kNow) + 60 : std::uint32_t(kNow) - 1);
        EXPECT_EQ(takeRequests().contains(QStringLiteral("ShowPracticeAnswerBox")), c.pad);
        window().LeaveMode(1);
    }
}

TEST_F(CardTestModeTest, TheRevisionWindowForcesATestOfTheCardInFrontAndMovesOn)
{
    DlgRevisionAndTesting revision(pc); // its own hooks: the current card window
    revision.Button(DlgRevisionAndTesting::kForceStartTest)->click();
    const QString activate = QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>%1</CompUIDOfCard>")
                                 .arg(card().GetCompUID());
    QStringList queued = testenv::takeRequests(pc);
    EXPECT_TRUE(queued.contains(activate + QStringLiteral("<StartTesting>ForcedTesting</StartTesting>")));
    window().StartTestMode(); // as the dispatcher does for that request
    int submode = 0;
    pc.GetMode(&submode);
    EXPECT_EQ(submode, 21);

    // "TEST Next Due" during the forced test ends it and opens the card due.
    revision.OnTestNextDue();
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_TRUE(visible(answer));
    queued = testenv::takeRequests(pc);
    EXPECT_EQ(queued.count(QStringLiteral("<RequestType>FinishTestModeChanges</RequestType>")), 1);
    EXPECT_TRUE(queued.contains(activate + QStringLiteral("<StartTesting>DueForTesting</StartTesting>")));
    EXPECT_FALSE(pc.flags().ForcedTesting());
}

TEST_F(CardTestModeTest, TheLastRevealMayCloseTheWindowOnlyAfterItsClickReturned)
{
    // The request processor closes the card window, as a queued ActivateCard
    // or DeleteCard can. Run from inside the click's handler, that would free
    // the window under its own feet.
    window().StartTestMode();
    click(prompt);
    click(toAnswer, 2);
    bool closed = false;
    pc.setRequestProcessor([&] {
        takeRequests();
        closeWindow();
        closed = true;
    });
    click(toDetail, 2); // the pass ends here
    EXPECT_FALSE(closed);
    EXPECT_EQ(toDetail->getIntervalIndex(), kIndex + 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
    pc.setRequestProcessor({});
    openWindow(); // the fixture closes what it opened
}

} // namespace

namespace {

// The shipped tutorial's first card in a card window, every association on
// it overdue, taken through a due test as the learner does: right clicks on
// the card until everything shows, then a double click on the background.
class TutorialTestModeTest : public CardWindowFixture
{
protected:
    void SetUp() override
    {
        closeWindow();
        const QString path = platform::AppPaths::programFolder() + QStringLiteral("Hands_On_Tutorial.chp");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_SOURCE_DIR "/resources/Hands_On_Tutorial.chp"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto chapter = std::make_unique<Chapter>();
        chapter->SetPath(path);
        ASSERT_TRUE(chapter->Load()) << chapter->LastError().toStdString();
        tutorial = pc.chapters().AddChapter(std::move(chapter));
        first = tutorial->CardAt(0);
        ASSERT_TRUE(first);
        for (int i = 0; i < first->ObjectCount(); ++i)
            if (first->objectAt(i)->Kind() == CardObject::KindAssoc)
                static_cast<Assoc *>(first->objectAt(i))->setSchedule(std::uint32_t(kNow) - 600, 1);
        card = DlgChild::openForCard(*first);
        card->resize(800, 600);
        card->show();
        QApplication::processEvents();
        setCurrentCardWindow(card.get());
    }
    void TearDown() override
    {
        setCurrentCardWindow(nullptr);
        card.reset();
    }
    QWidget *viewport() { return card->canvasWidget().viewport(); }
    // The ticks of the card window's timer until its glide has stopped.
    void settle()
    {
        for (int tick = 0; tick < 300; ++tick) {
            card->OnTimer();
            if (!card->glideState().running)
                break;
        }
        QApplication::processEvents();
    }
    // Whether the object's shape lies wholly in the window.
    bool inView(const CardObject *o)
    {
        platform::CMetaDraw &c = card->GetCanvas();
        CanvasOperations::WorldRect view;
        CanvasOperations::GetVisibleWorldRect(c, viewport()->rect(), view);
        const QRect shown(QPoint(view.left, view.top), QPoint(view.right, view.bottom));
        const CanvasObject *shape = c.drawing().find(o->canvasHandle(1));
        return shape && shape->visible
               && shown.contains(QRect(QPoint(shape->bounds.left, shape->bounds.top),
                                       QPoint(shape->bounds.right, shape->bounds.bottom)));
    }
    // The live ideas of the card in view.
    int ideasInView()
    {
        int n = 0;
        for (int i = 0; i < first->ObjectCount(); ++i) {
            const CardObject *o = first->objectAt(i);
            n += !o->IsDeleted() && o->Kind() == CardObject::KindIdea && inView(o);
        }
        return n;
    }
    int ideas()
    {
        int n = 0;
        for (int i = 0; i < first->ObjectCount(); ++i)
            n += !first->objectAt(i)->IsDeleted() && first->objectAt(i)->Kind() == CardObject::KindIdea;
        return n;
    }

    Chapter *tutorial = nullptr;
    Card *first = nullptr;
    std::unique_ptr<DlgChild> card;
};

// The end of the test leaves nothing of it behind: the window and the
// program are back in Navigation at once, a click on an idea is an ordinary
// click, Ctrl+D makes a new idea the learner sees, and the card's ideas are
// in view even when the view had been scrolled away from them.
TEST_F(TutorialTestModeTest, ADueTestEndsWithTheCardInItsNormalModeAndItsIdeasInView)
{
    const int all = ideas();
    ASSERT_GE(all, 3);
    EXPECT_EQ(ideasInView(), all);
    card->StartTestMode();
    settle();
    int submode = 0;
    ASSERT_EQ(pc.GetMode(&submode), ProgramController::Testing);
    // Right clicks in the middle of the card reveal the nearest part each.
    const QPoint middle = viewport()->rect().center();
    for (int step = 0; step < 50 && submode != 22; ++step) {
        clock.advanceMs(1000);
        QTest::mouseMove(viewport(), middle + QPoint(1, 1));
        QTest::mouseMove(viewport(), middle);
        QTest::mouseClick(viewport(), Qt::RightButton, {}, middle);
        settle();
        pc.GetMode(&submode);
    }
    ASSERT_EQ(submode, 22) << "the pass ended";
    EXPECT_EQ(ideasInView(), all);

    // The view away from the ideas, then a double click on the background.
    card->GetCanvas().SetScrollX(0);
    card->GetCanvas().SetScrollY(0);
    QApplication::processEvents();
    ASSERT_EQ(ideasInView(), 0);
    ui->clear();
    const QPoint corner(5, viewport()->height() - 5);
    QTest::mouseMove(viewport(), corner + QPoint(1, 1));
    QTest::mouseMove(viewport(), corner);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, corner); // the double click's first click
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("Finished Test Mode as user double clicked background... ")});
    EXPECT_EQ(card->GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_GT(ideasInView(), 0);

    // Ctrl+D from the card's last idea (nothing joined below it): a new
    // idea, shown and in view.
    CardObject *last = nullptr;
    for (int i = 0; i < first->ObjectCount(); ++i)
        if (!first->objectAt(i)->IsDeleted() && first->objectAt(i)->Kind() == CardObject::KindIdea)
            last = first->objectAt(i);
    DlgChildTestAccess(*card).setCurrentIdea(last);
    const int before = ideas();
    card->OnFrameCommand(QStringLiteral("ChildNewIdeaDown"));
    ASSERT_EQ(ideas(), before + 1);
    const CardObject *added = DlgChildTestAccess(*card).currentIdea(); // the new idea
    ASSERT_TRUE(added && added != last && added->Kind() == CardObject::KindIdea);
    EXPECT_TRUE(inView(added));
    settle();
    EXPECT_TRUE(inView(added));

    // A click on the question selects it and tests nothing.
    Idea *question = static_cast<Idea *>(first->GetFirstObject());
    ASSERT_TRUE(question && question->Kind() == CardObject::KindIdea);
    const CanvasObject *shape = card->GetCanvas().drawing().find(question->canvasHandle(1));
    ASSERT_TRUE(shape);
    const QPoint onQuestion(card->GetCanvas().ToWindowX((shape->bounds.left + shape->bounds.right) / 2),
                            card->GetCanvas().ToWindowY((shape->bounds.top + shape->bounds.bottom) / 2));
    ui->clear();
    clock.advanceMs(5000);
    QTest::mouseMove(viewport(), onQuestion + QPoint(1, 1));
    QTest::mouseMove(viewport(), onQuestion);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onQuestion);
    EXPECT_FALSE(ui->noticeTexts().contains(DlgChild::kFinishedShowingCardText));
    for (const CanvasObject &o : card->GetCanvas().drawing().objects())
        EXPECT_FALSE(o.attr.flags & kFlagClickable) << o.handle;

    // Scrolled away again, Centre on First Idea brings the question back.
    card->GetCanvas().SetScrollX(0);
    card->GetCanvas().SetScrollY(0);
    QApplication::processEvents();
    ASSERT_FALSE(inView(question));
    card->OnFrameCommand(QStringLiteral("EditCentreViewOnFirst"));
    settle();
    EXPECT_TRUE(inView(question));
}

} // namespace
