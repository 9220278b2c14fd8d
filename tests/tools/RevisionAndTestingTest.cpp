#include "tools/DlgKnowledgeTree.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/DlgStudyProgressGraph.h"

#include "controller/DlgMain.h"
#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "controller/StartupRules.h"
#include "editor/CImageButton.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockHost.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"
#include "tools/StudyPanes.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueuedRequests.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QDockWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using platform::canvas::CanvasObject;
using Graph = DlgStudyProgressGraph;

namespace {

constexpr std::int64_t kRevisionNow = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr std::uint32_t kHour = 3600;
constexpr std::uint32_t kDay = 86400;

struct RevisionFixture : ::testing::Test
{
    platform::ManualClock clock{kRevisionNow * 1000};
    platform::ScopedClock scopedClock{clock};
    ScopedModelServices services;
    platform::ScopedRecordingUi ui;
    ProgramController pc{testenv::freshFolder(QStringLiteral("revision"))};

    // An association on `card` whose next test is at `t` (0: never scheduled).
    static void addAssoc(Card &card, std::uint32_t t)
    {
        auto assoc = std::make_unique<Assoc>();
        assoc->AssignNewUID(false);
        assoc->setNextTest(t);
        card.AddObject(std::move(assoc));
    }
    // A card with one association per next test given (0: never scheduled).
    Card *addCard(Chapter &chapter, std::initializer_list<std::uint32_t> times, bool deletedCard = false)
    {
        auto card = chapter.NewCard();
        Card *raw = card.get();
        for (const std::uint32_t t : times)
            addAssoc(*raw, t);
        raw->SetDeleted(deletedCard);
        chapter.InsertCard(card, nullptr, 2);
        return raw;
    }
    Chapter &addChapter() { return *pc.chapters().AddChapter(std::make_unique<Chapter>()); }

    QStringList takeRequests() { return testenv::takeRequests(pc); }
    static QString activateCard(const Card *card, const char *testing)
    {
        QString text = QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>%1</CompUIDOfCard>")
                           .arg(card->GetCompUID());
        if (testing)
            text += QStringLiteral("<StartTesting>%1</StartTesting>").arg(QLatin1String(testing));
        return text;
    }
    static const CanvasObject *textObject(const platform::CMetaDraw &canvas, const QString &text)
    {
        for (const CanvasObject &o : canvas.drawing().objects())
            if (o.type == platform::canvas::kTypeText && o.text == text)
                return &o;
        return nullptr;
    }
    // The bars in drawing order: filled rectangles with their slice.
    struct Bar
    {
        const CanvasObject *object;
        std::int64_t start, end;
    };
    static std::vector<Bar> bars(const platform::CMetaDraw &canvas)
    {
        std::vector<Bar> out;
        for (const CanvasObject &o : canvas.drawing().objects())
            if (o.type == platform::canvas::kTypeRectangle)
                out.push_back({&o, o.value(QStringLiteral("tStart")).toString().toLongLong(),
                               o.value(QStringLiteral("tEnd")).toString().toLongLong()});
        return out;
    }
    static QPoint centreOf(const CanvasObject &o)
    {
        return QPoint((o.bounds.left + o.bounds.right) / 2, (o.bounds.top + o.bounds.bottom) / 2);
    }
};

// --- the graph

TEST_F(RevisionFixture, BucketingCountsEachSliceAndSplitsThePresent)
{
    // Range kRevisionNow - 10 h .. kRevisionNow + 10 h over 20 columns: one hour a column,
    // the present opens column 10.
    Chapter &chapter = addChapter();
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    addCard(chapter, {now - 10 * kHour, now - 10 * kHour + 5, now - 5 * kHour, 0});
    addCard(chapter, {now - 1700, now + 600, now + 10 * kHour});
    addCard(chapter, {now - 9 * kHour}, /*deletedCard=*/true);
    Graph::Columns columns{};
    int due = -1, notYet = -1;
    const std::int32_t largest =
        Graph::BucketNextTestTimes(pc.jobs(), columns, 20, kRevisionNow - 10 * kHour, kRevisionNow + 10 * kHour, nullptr, kRevisionNow, due, notYet);
    EXPECT_EQ(largest, 2);
    EXPECT_EQ(columns[0], 2);  // the earliest two
    EXPECT_EQ(columns[5], 1);  // five hours before
    EXPECT_EQ(columns[9], 1);  // half an hour before now: column 9, before the present's
    EXPECT_EQ(columns[10], -1); // now + 10 min: the present's column, not yet due
    EXPECT_EQ(due, 0);
    EXPECT_EQ(notYet, 1);
    EXPECT_EQ(columns[19], 1); // the latest lands in the last column, not past it
    EXPECT_EQ(std::count_if(columns.begin() + 20, columns.end(), [](int v) { return v != 0; }), 0);

    // Only the filter's chapter counts; its empty present column is marked
    // apart from a count.
    Chapter &other = addChapter();
    addCard(other, {now - 10 * kHour, now + 10 * kHour});
    Graph::Columns filtered{};
    EXPECT_EQ(Graph::BucketNextTestTimes(pc.jobs(), filtered, 20, kRevisionNow - 10 * kHour, kRevisionNow + 10 * kHour, &other, kRevisionNow, due,
                                         notYet),
              1);
    EXPECT_EQ(filtered[0], 1);
    EXPECT_EQ(filtered[10], Graph::kEmptyNowColumn);
    EXPECT_EQ(filtered[19], 1);
    EXPECT_EQ(due + notYet, 0);
}

TEST_F(RevisionFixture, TimesBeyond2038StayInOrder)
{
    // Next tests past 2^31 seconds (the long intervals reach there): with
    // 32-bit signed arithmetic they would fall before the present.
    Chapter &chapter = addChapter();
    const std::uint32_t late = 3000000000u, latest = 4200000000u;
    addCard(chapter, {std::uint32_t(kRevisionNow) - 100, late, latest});
    std::uint32_t earliest = 0, last = 0;
    ASSERT_TRUE(pc.schedule().GetTestTimeRange(&earliest, &last));
    Graph::Columns columns{};
    int due = 0, notYet = 0;
    Graph::BucketNextTestTimes(pc.jobs(), columns, 25, earliest, last, nullptr, kRevisionNow, due, notYet);
    const double slice = double(last - earliest) / 25;
    EXPECT_EQ(columns[std::size_t((late - earliest) / slice)], 1);
    EXPECT_EQ(columns[24], 1);
    EXPECT_EQ(columns[0], -1);
    EXPECT_EQ(due, 1);

    platform::CMetaDraw canvas;
    Graph::setUpGraphCanvas(canvas);
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(405, 110), columns, Graph::Place::RevisionWindow);
    const auto drawn = bars(canvas);
    ASSERT_EQ(drawn.size(), 26u); // 24 columns and the present's two halves
    EXPECT_GT(drawn.back().end, std::int64_t(latest));
    for (std::size_t i = 1; i + 1 < drawn.size(); ++i)
        EXPECT_LE(drawn[i - 1].start, drawn[i].start) << i;
    // Clicking the last bar lists the latest item, not an empty range.
    QList<Assoc *> listed;
    EXPECT_EQ(Graph::clickGraphAt(pc.jobs(), canvas, centreOf(*drawn.back().object) + QPoint(0, -1),
                                  [&](const QList<Assoc *> &l) { listed = l; }),
              Graph::Click::Listed);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0]->getNextTest(), latest);
}

TEST_F(RevisionFixture, TallColumnsInTheSmallGraphStillShowTheirHeights)
{
    // Sixty items in one slice, thirty in another, on the 110 pixel graph.
    Chapter &chapter = addChapter();
    Card *card = addCard(chapter, {});
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    for (int i = 0; i < 90; ++i)
        addAssoc(*card, i < 60 ? now + kDay : now + 2 * kDay);
    addCard(chapter, {now - kDay});
    Graph::Columns columns{};
    platform::CMetaDraw canvas;
    Graph::setUpGraphCanvas(canvas);
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(330, 110), columns, Graph::Place::RevisionWindow);
    std::vector<int> heights;
    for (const Bar &bar : bars(canvas))
        if (bar.object->bounds.height() > 0)
            heights.push_back(bar.object->bounds.height());
    // The 60 fill the room between the top labels and the axis (the small
    // graph keeps its dates under the axis, so at least the 20 pixels kept
    // for bars), the 30 half of it, the one a sliver.
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0], 1);
    EXPECT_GE(heights[1], 20);
    EXPECT_NEAR(heights[2], heights[1] / 2.0, 1.0);
    // A canvas too low for the dates keeps its bars, never upside down.
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(330, 40), columns, Graph::Place::RevisionWindow);
    for (const Bar &bar : bars(canvas))
        EXPECT_GE(bar.object->bounds.height(), 0);
}

TEST_F(RevisionFixture, ClicksListTheirSliceTheUnseenOrEverything)
{
    Chapter &chapter = addChapter();
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    addCard(chapter, {now - 2 * kDay, now - 2 * kDay + 60, now + 3 * kDay, 0});
    addCard(chapter, {now + 5 * kDay, 0, 0});
    Graph::Columns columns{};
    platform::CMetaDraw canvas;
    Graph::setUpGraphCanvas(canvas);
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(330, 110), columns, Graph::Place::RevisionWindow);
    ASSERT_TRUE(textObject(canvas, QStringLiteral("No Unseen = 3")));

    QList<Assoc *> listed;
    const auto show = [&](const QList<Assoc *> &l) { listed = l; };
    auto clickOn = [&](const CanvasObject &o) {
        listed.clear();
        return Graph::clickGraphAt(pc.jobs(), canvas, centreOf(o), show);
    };
    auto times = [&] {
        std::multiset<std::uint32_t> out;
        for (const Assoc *a : listed)
            out.insert(a->getNextTest());
        return out;
    };
    // Every bar lists exactly what the schedule holds in its slice.
    int barsListed = 0;
    for (const Bar &bar : bars(canvas)) {
        if (bar.object->bounds.height() < 2)
            continue;
        ASSERT_EQ(Graph::clickGraphAt(pc.jobs(), canvas, centreOf(*bar.object), show), Graph::Click::Listed);
        QList<Assoc *> expected;
        pc.schedule().CollectDueItemsInRange(std::uint32_t(bar.start), std::uint32_t(bar.end), expected);
        EXPECT_EQ(listed, expected);
        EXPECT_FALSE(listed.isEmpty());
        ++barsListed;
    }
    EXPECT_EQ(barsListed, 3); // two days ago (two items), in three days, in five
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Showing elements in this column in Results Window"));

    EXPECT_EQ(clickOn(*textObject(canvas, QStringLiteral("Select All"))), Graph::Click::Listed);
    EXPECT_EQ(times(), (std::multiset<std::uint32_t>{now - 2 * kDay, now - 2 * kDay + 60, now + 3 * kDay,
                                                       now + 5 * kDay}));
    EXPECT_EQ(clickOn(*textObject(canvas, QStringLiteral("No Unseen = 3"))), Graph::Click::Listed);
    EXPECT_EQ(times(), (std::multiset<std::uint32_t>{0, 0, 0}));
    // A date label is only drawing.
    const auto label = std::find_if(canvas.drawing().objects().begin(), canvas.drawing().objects().end(),
                                    [](const CanvasObject &o) { return o.text.startsWith(u'-'); });
    ASSERT_NE(label, canvas.drawing().objects().end());
    EXPECT_EQ(clickOn(*label), Graph::Click::Ignored);
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_EQ(Graph::clickGraphAt(pc.jobs(), canvas, QPoint(325, 60), show), Graph::Click::Background);
}

TEST_F(RevisionFixture, NarrowAndEmptyGraphs)
{
    platform::CMetaDraw canvas;
    Graph::setUpGraphCanvas(canvas);
    Graph::Columns columns{};
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(330, 110), columns, Graph::Place::RevisionWindow);
    ASSERT_EQ(canvas.drawing().count(), 1);
    EXPECT_EQ(canvas.drawing().at(0).text, QStringLiteral("No Data"));

    addCard(addChapter(), {std::uint32_t(kRevisionNow) + kDay});
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(40, 110), columns, Graph::Place::RevisionWindow);
    const auto drawn = bars(canvas);
    ASSERT_EQ(drawn.size(), 21u); // 20 columns, the first one split at the present
    for (const Bar &bar : drawn)
        EXPECT_GE(bar.object->bounds.right, bar.object->bounds.left);
    EXPECT_EQ(drawn[1].object->bounds.left - drawn[0].object->bounds.left, 0); // both halves are 0 px at w = 1
}

TEST_F(RevisionFixture, ManyItemsOnTheWidestGraph)
{
    // 100 000 associations over 200 cards, spread over a year; a canvas wide
    // enough for more than 2000 columns is held to 1995.
    Chapter &chapter = addChapter();
    constexpr int kCards = 200, kPerCard = 500;
    for (int c = 0; c < kCards; ++c) {
        Card *card = addCard(chapter, {});
        for (int i = 0; i < kPerCard; ++i)
            addAssoc(*card, std::uint32_t(kRevisionNow) + std::uint32_t((c * kPerCard + i) * 313u));
    }
    Graph::Columns columns{};
    platform::CMetaDraw canvas;
    Graph::setUpGraphCanvas(canvas);
    const platform::WorkCountScope work;
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(30100, 400), columns, Graph::Place::Expanded);
    // A few walks over the associations and over the bars drawn; a walk of
    // all associations per column, or of the drawing per bar, is some 200
    // million steps.
    EXPECT_LE(work.steps(), 16u * (kCards * kPerCard + 2000u)) << "drawing the graph is not linear";
    std::int64_t total = 0;
    for (int i = 0; i < 1995; ++i)
        total += std::abs(columns[std::size_t(i)]);
    EXPECT_EQ(total, kCards * kPerCard);
    EXPECT_EQ(bars(canvas).size(), 1996u); // 1995 columns, the present's split in two
}

// --- the window

struct WindowFixture : RevisionFixture
{
    QString currentCard;
    int leftMode = 0;
    QList<Assoc *> results;
    int processed = 0;
    std::unique_ptr<DlgRevisionAndTesting> window;

    void SetUp() override
    {
        DlgRevisionAndTesting::Hooks hooks;
        hooks.currentCardUid = [this] { return currentCard; };
        hooks.leaveCardMode = [this] { ++leftMode; };
        hooks.showResults = [this](const QList<Assoc *> &l) { results = l; };
        pc.setRequestProcessor([this] { ++processed; });
        window = std::make_unique<DlgRevisionAndTesting>(pc, hooks);
        window->resize(360, 560);
        window->show();
        takeRequests();
    }
    QString text(int id) const { return window->Edit(id)->text(); }
    CImageButton &button(int id) const { return *window->Button(id); }
    static QString activateDock()
    {
        return QStringLiteral("<RequestType>ActivateDockWindow</RequestType><NameOfDockWindow>Revision and "
                              "Testing</NameOfDockWindow>");
    }
};

TEST_F(WindowFixture, StatisticsAgreeWithTheScheduleAndTheStudyRecord)
{
    Chapter &one = addChapter();
    Chapter &two = addChapter();
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    addCard(one, {now - kDay, now - 1, now, now + 1, 0});
    addCard(two, {now - 3 * kDay});
    addCard(two, {now - 3 * kDay}, /*deletedCard=*/true);
    StudyStats &s = pc.folders().Settings().stats;
    s.studyReset = 9000;
    s.studyToday = 1800;
    s.ideasReset = 12;
    s.ideasToday = 3;
    s.revisedReset = 0;
    s.revisionSecondsReset = 0;
    window->RefreshStats();
    EXPECT_EQ(text(DlgRevisionAndTesting::kAverage), QStringLiteral("N/A"));
    for (int id : {DlgRevisionAndTesting::kGreen, DlgRevisionAndTesting::kOrange, DlgRevisionAndTesting::kRed})
        EXPECT_EQ(text(id), QStringLiteral("0")) << "no share of nothing revised";
    EXPECT_EQ(text(DlgRevisionAndTesting::kTimeToRevise), QStringLiteral("N/A"));
    EXPECT_EQ(text(DlgRevisionAndTesting::kDue), QString::number(pc.schedule().CountDueItems(now)));
    EXPECT_EQ(text(DlgRevisionAndTesting::kDue), QStringLiteral("4"));
    EXPECT_EQ(takeRequests(), QStringList{QStringLiteral("<RequestType>ReviewDueForTestingColors</RequestType>")});

    s.revisedReset = 7;
    s.revisionSecondsReset = 100; // 14.28 s a item: whole seconds
    s.green = 5;
    s.orange = 1;
    s.red = 1;
    window->RefreshStats();
    const std::pair<int, const char *> expected[] = {
        {DlgRevisionAndTesting::kStudyReset, "2.50"}, {DlgRevisionAndTesting::kStudyToday, "0.50"},
        {DlgRevisionAndTesting::kIdeasReset, "12"},   {DlgRevisionAndTesting::kIdeasToday, "3"},
        {DlgRevisionAndTesting::kRevisedReset, "7"},  {DlgRevisionAndTesting::kGreen, "71"},
        {DlgRevisionAndTesting::kOrange, "14"},       {DlgRevisionAndTesting::kRed, "14"},
        {DlgRevisionAndTesting::kAverage, "14 secs"}, {DlgRevisionAndTesting::kTimeToRevise, "0.02"},
    };
    for (const auto &[id, value] : expected)
        EXPECT_EQ(text(id), QLatin1String(value)) << id;
}

// The pane is filled before it is first laid out (at start-up, with the
// chapters of the last session): its graph follows the view's real size,
// so the bars of the due items show without a Refresh.
TEST_F(RevisionFixture, TheGraphFilledBeforeItsFirstShowingHasItsBars)
{
    Chapter &chapter = addChapter();
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    addCard(chapter, {now - kDay, now - 2 * kDay, now + kDay, now + 3 * kDay});
    DlgRevisionAndTesting window(pc, {});
    window.RefreshAll(); // before any showing: the view has no size of its own yet
    window.resize(360, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    int right = 0;
    int tallest = 0;
    for (const Bar &bar : bars(window.graphCanvas())) {
        right = std::max(right, bar.object->bounds.right);
        tallest = std::max(tallest, bar.object->bounds.height());
    }
    // The bars reach across the graph and stand tall enough to be seen.
    EXPECT_GT(right, 360 / 2);
    EXPECT_GE(tallest, 10);
}

TEST_F(WindowFixture, TheStatisticsFollowEachMarkWithoutARefresh)
{
    StudyTimer &timer = pc.schedule().Timer();
    timer.Reset(std::uint32_t(kRevisionNow));
    QTest::qWait(0);
    // A test of 40 s revises four items; one is then marked orange, and red.
    timer.StartRevisionStopwatch();
    clock.advanceMs(40000);
    timer.StopRevisionStopwatch();
    timer.AddRevisedItems(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(DlgRevisionAndTesting::kAverage) == u"10 secs"; }, 5000))
        << text(DlgRevisionAndTesting::kAverage).toStdString();
    EXPECT_EQ(text(DlgRevisionAndTesting::kGreen), QStringLiteral("100"));
    timer.ShiftGreenToOrange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(DlgRevisionAndTesting::kOrange) == u"25"; }, 5000));
    EXPECT_EQ(text(DlgRevisionAndTesting::kGreen), QStringLiteral("75"));
    timer.ShiftOrangeToRed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(DlgRevisionAndTesting::kRed) == u"25"; }, 5000));
    EXPECT_EQ(text(DlgRevisionAndTesting::kOrange), QStringLiteral("0"));
    // Taken back: three revised, all green.
    timer.ShiftRedToGreen();
    timer.AddRevisedItems(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(DlgRevisionAndTesting::kRevisedReset) == u"3"; }, 5000));
    EXPECT_EQ(text(DlgRevisionAndTesting::kGreen), QStringLiteral("100"));
    EXPECT_EQ(text(DlgRevisionAndTesting::kAverage), QStringLiteral("13 secs"));

    // A window that has gone is not called any more.
    window.reset();
    timer.AddRevisedItems(1);
    QTest::qWait(0);
}

TEST_F(WindowFixture, TestNextDueOpensTheSchedulesChoiceOrOffersAnUnseenCard)
{
    Chapter &chapter = addChapter();
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    addCard(chapter, {now + kDay});
    Card *overdue = addCard(chapter, {now - kDay, now + kHour});
    Card *unseen = addCard(chapter, {0});

    window->OnTestNextDue();
    ASSERT_TRUE(pc.schedule().nextDue().card);
    EXPECT_EQ(pc.schedule().nextDue().card, overdue);
    QStringList requests = takeRequests();
    EXPECT_EQ(requests.first(), activateDock());
    EXPECT_TRUE(requests.contains(activateCard(overdue, "DueForTesting")));
    EXPECT_TRUE(button(DlgRevisionAndTesting::kForceStartTest).GetCheck());
    EXPECT_TRUE(button(DlgRevisionAndTesting::kAutoComplete).isEnabled());

    // Nothing overdue: the question, then the unseen card (no test) or the notice.
    overdue->objectAt(0)->SetDeleted(true);
    ui->pushAnswer(platform::MsgResult::Yes);
    window->OnTestNextDue();
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("None due..."));
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("No more items of information due for testing at this time.\nWould "
                                                "you like to review a previously unseen card ?"));
    EXPECT_TRUE(takeRequests().contains(activateCard(unseen, nullptr)));
    EXPECT_FALSE(button(DlgRevisionAndTesting::kForceStartTest).GetCheck());
    EXPECT_FALSE(button(DlgRevisionAndTesting::kAutoComplete).isEnabled());

    // Nothing unseen either: no card is offered, and the box says so.
    unseen->objectAt(0)->SetDeleted(true);
    ui->clear();
    window->OnTestNextDue();
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("No more items of information due for testing at this "
                                                         "time.\nNone unseen to review")});
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("None due..."));
    for (const QString &r : takeRequests())
        EXPECT_FALSE(r.contains(u"ActivateCard")) << r.toStdString();
}

TEST_F(WindowFixture, TestNextDueByModeAndSubmode)
{
    const struct
    {
        int mode, submode;
        bool finishNotice;
        int leaves;
    } cases[] = {{2, 20, true, 0}, {2, 21, false, 1}, {2, 22, false, 1}, {3, 0, false, 1}, {1, 0, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.submode);
        pc.SetMode(c.mode, c.submode);
        pc.flags().setForcedTesting(true);
        leftMode = 0;
        ui->clear();
        window->OnTestNextDue();
        EXPECT_FALSE(pc.flags().ForcedTesting());
        EXPECT_EQ(leftMode, c.leaves);
        EXPECT_EQ(ui->noticeTexts().contains(
                      QStringLiteral("Please finish reviewing this card before moving on to next.")),
                  c.finishNotice);
        EXPECT_EQ(pc.GetMode(), c.finishNotice ? 2 : 1);
    }
}

TEST_F(WindowFixture, ForceStartTestNeedsACardInFront)
{
    CImageButton &force = button(DlgRevisionAndTesting::kForceStartTest);
    QTest::mouseClick(&force, Qt::LeftButton);
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("No Card Focused on to force test - quitting."));
    EXPECT_FALSE(force.GetCheck());
    EXPECT_EQ(processed, 0);

    Card *card = addCard(addChapter(), {std::uint32_t(kRevisionNow) + kDay});
    currentCard = card->GetCompUID();
    QTest::mouseClick(&force, Qt::LeftButton);
    EXPECT_TRUE(force.GetCheck());
    EXPECT_TRUE(pc.flags().ForcedTesting());
    EXPECT_TRUE(takeRequests().contains(activateCard(card, "ForcedTesting")));
    EXPECT_EQ(processed, 0); // after the click has returned
    QCoreApplication::processEvents();
    EXPECT_EQ(processed, 1);

    // Clicked again during the forced test: the test ends.
    pc.SetMode(2, 21);
    QTest::mouseClick(&force, Qt::LeftButton);
    EXPECT_FALSE(force.GetCheck());
    EXPECT_EQ(leftMode, 1);
    EXPECT_EQ(pc.GetMode(), 1);
}

TEST_F(WindowFixture, AutoCompleteStepsOnlyWhileRevealing)
{
    CImageButton &autoComplete = button(DlgRevisionAndTesting::kAutoComplete);
    // Outside test mode it ends unchecked and disabled.
    autoComplete.setEnabled(true);
    QTest::mouseClick(&autoComplete, Qt::LeftButton);
    EXPECT_FALSE(autoComplete.GetCheck());
    EXPECT_FALSE(autoComplete.isEnabled());

    window->SetTestModeButtons(true);
    pc.SetMode(2, 22);
    QTest::mouseClick(&autoComplete, Qt::LeftButton);
    EXPECT_FALSE(autoComplete.GetCheck());
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("No more to 'Auto Show'"));
    EXPECT_FALSE(window->autoStepTimer().isActive());

    pc.SetMode(2, 20);
    takeRequests();
    QTest::mouseClick(&autoComplete, Qt::LeftButton);
    EXPECT_TRUE(autoComplete.GetCheck());
    EXPECT_TRUE(window->autoStepTimer().isActive());
    EXPECT_EQ(window->autoStepTimer().interval(), DlgRevisionAndTesting::kAutoStepMs);
    window->onAutoStepTimer();
    EXPECT_EQ(takeRequests(), (QStringList{activateDock(), QStringLiteral("<RequestType>AutomaticStepAuto</RequestType>")}));
    window->StopAutoShow();
    EXPECT_FALSE(autoComplete.GetCheck());
    EXPECT_FALSE(window->autoStepTimer().isActive());
}

TEST_F(WindowFixture, InactivityTimerPeriodAndBreaks)
{
    // A thirtieth of the threshold, never below a second.
    // In 64 bits: a threshold of years gives the longest period, not a negative one.
    for (const auto &[threshold, ms] :
         {std::pair{300u, 10000}, {60u, 2000}, {29u, 1000}, {0u, 1000}, {100000000u, 2147483647}})
        EXPECT_EQ(DlgRevisionAndTesting::inactivityPeriodMs(threshold), ms) << threshold;
    EXPECT_EQ(window->inactivityTimer().interval(), 10000);

    // Idle past the threshold: a break starts; once the break is longer than
    // the threshold, idle processing is asked for.
    clock.setSeconds(kRevisionNow + 301);
    window->onInactivityTimer();
    ASSERT_TRUE(pc.schedule().Timer().inBreak());
    takeRequests();
    clock.setSeconds(kRevisionNow + 301 + 300);
    window->onInactivityTimer();
    EXPECT_TRUE(takeRequests().isEmpty());
    clock.setSeconds(kRevisionNow + 301 + 301);
    window->onInactivityTimer();
    EXPECT_EQ(takeRequests(), QStringList{QStringLiteral("<RequestType>DoIdleProcessing</RequestType>")});
}

TEST_F(WindowFixture, TheExpandedGraphOpensFromTheBackgroundAndGoesWhenClosed)
{
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    addCard(addChapter(), {now - kDay, now + kDay, now + 2 * kDay, now + 2 * kDay + 5, 0});
    window->RefreshAll();
    QTest::qWait(1);

    // Synthetic mouse input on the small graph: a click on its background.
    QWidget *viewport = window->graphView().viewport();
    QTest::mouseMove(viewport, QPoint(viewport->width() - 3, 50));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 3, 50));
    DlgStudyProgressGraph *expanded = window->expandedGraph();
    ASSERT_TRUE(expanded);
    EXPECT_TRUE(expanded->isVisible());
    EXPECT_TRUE(window->graphReaperTimer().isActive());
    expanded->resize(900, 400);
    // The resize schedules the redraw; it comes after its delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return expanded->width() == 900 && !expanded->redrawPending(); }, 20000));
    EXPECT_TRUE(textObject(expanded->canvas(), QStringLiteral("Select All")));

    // A click on a bar of the expanded graph lists it.
    const auto drawn = bars(expanded->canvas());
    const auto tallest = std::max_element(drawn.begin(), drawn.end(), [](const Bar &a, const Bar &b) {
        return a.object->bounds.height() < b.object->bounds.height();
    });
    const QPoint at = centreOf(*tallest->object);
    QWidget *bigViewport = expanded->canvasView().viewport();
    QTest::mouseMove(bigViewport, at);
    QTest::mouseClick(bigViewport, Qt::LeftButton, {}, at);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0]->getNextTest(), now + 2 * kDay);

    // Something is overdue: the button shows it.
    window->SetNextDueButtonColour(pc.schedule().NextDueColour());
    testenv::saveScreenshot(*window, QStringLiteral("revision_and_testing"));
    testenv::saveScreenshot(*window, QStringLiteral("revision_and_testing_ratio2"), 2.0);
    testenv::saveScreenshot(*expanded, QStringLiteral("expanded_study_progress_graph"));

    expanded->close();
    EXPECT_FALSE(expanded->IsShown());
    EXPECT_EQ(DlgStudyProgressGraph::rememberedRect(), expanded->geometry());
    window->onGraphReaperTimer();
    EXPECT_FALSE(window->expandedGraph());
    EXPECT_FALSE(window->graphReaperTimer().isActive());
}

} // namespace

namespace {

// The main window with the study panes made into it, on a fresh folder.
struct RevisionInTheMainWindow : ::testing::Test
{
    platform::ManualClock clock{kRevisionNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    FakeMainWindowServices services;
    ProgramController &pc = services.Controller();
    std::unique_ptr<DlgMain> main;

    void SetUp() override
    {
        pc.installModelServices();
        services.folder = testenv::freshFolder(QStringLiteral("revision-dock"));
        main = std::make_unique<DlgMain>(pc, services, startup::readCommandTail(QString(), services.folder));
        studypanes::registerStudyPanes(main->Panes());
        main->OnInitDialog();
    }
};

TEST_F(RevisionInTheMainWindow, IsMadeIntoItsPaneAndAnswersTheDispatcher)
{
    DlgMain &window = *main;
    auto *revision = window.Panes().Window<DlgRevisionAndTesting>(DlgRevisionAndTesting::kDockName);
    ASSERT_TRUE(revision);
    platform::DockToolWindow *pane = window.GetDockControl()->toolWindow(DlgRevisionAndTesting::kDockName);
    ASSERT_TRUE(pane && pane->hostedObject());
    EXPECT_EQ(pane->hostedObject()->hWnd(), revision);

    // The dispatcher's requests reach the buttons.
    auto run = [&](const char *request) {
        pc.SendRequest(QString::fromLatin1(request));
        window.ProcessRequests();
    };
    run("<RequestType>ChangeRevisionAndTestingToTestMode</RequestType>");
    EXPECT_TRUE(revision->forceStartTestPressed());
    EXPECT_TRUE(revision->Button(DlgRevisionAndTesting::kAutoComplete)->isEnabled());
    run("<RequestType>FinishTestModeChanges</RequestType>");
    EXPECT_FALSE(revision->forceStartTestPressed());
    EXPECT_FALSE(revision->Button(DlgRevisionAndTesting::kAutoComplete)->isEnabled());

    window.close();
}

// How much redder than blue a face is, on average over its pixels.
double redness(const QImage &face)
{
    double sum = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QColor c = face.pixelColor(x, y);
            sum += c.red() - c.blue();
        }
    return face.isNull() ? 0 : sum / (face.width() * face.height());
}

// A test falls due: the Knowledge Tree's review button takes the due colour
// as Revision and Testing's does, and both are plain again once nothing is
// due.
TEST_F(RevisionInTheMainWindow, BothReviewButtonsTakeTheDueColour)
{
    DlgMain &window = *main;
    auto *revision = window.Panes().Window<DlgRevisionAndTesting>(DlgRevisionAndTesting::kDockName);
    auto *tree = window.Panes().Window<DlgKnowledgeTree>(KnowledgeTreePane::kPaneKey);
    ASSERT_TRUE(revision && tree);
    auto *treeButton = tree->findChild<CImageButton *>(QStringLiteral("Button1040"));
    CImageButton *revisionButton = revision->Button(DlgRevisionAndTesting::kTestNextDue);
    ASSERT_TRUE(treeButton && revisionButton);
    auto faces = [&] { return std::pair{treeButton->grab().toImage(), revisionButton->grab().toImage()}; };
    auto findNextDue = [&] {
        pc.schedule().FindNextDueItem();
        window.ProcessRequests();
    };
    findNextDue();
    const auto plain = faces();

    // An association an hour overdue: the tint is the overdue colour's.
    Chapter &chapter = *pc.chapters().AddChapter(std::make_unique<Chapter>());
    auto card = chapter.NewCard();
    auto assoc = std::make_unique<Assoc>();
    assoc->AssignNewUID(false);
    assoc->setNextTest(std::uint32_t(kRevisionNow) - kHour);
    card->AddObject(std::move(assoc));
    chapter.InsertCard(card, nullptr, 2);
    findNextDue();
    ASSERT_NE(pc.schedule().NextDueColour(), 0u);
    const auto due = faces();
    EXPECT_NE(due.first, plain.first);
    EXPECT_NE(due.second, plain.second);
    EXPECT_GT(redness(due.first), redness(plain.first) + 5);
    EXPECT_GT(redness(due.second), redness(plain.second) + 5);
    // Made again while the test is due (a pane closed and reopened), each
    // window shows it at once.
    {
        DlgKnowledgeTree tree(pc.jobs(), pc, pc, pc);
        EXPECT_EQ(tree.findChild<CImageButton *>(QStringLiteral("Button1040"))->grab().toImage(), due.first);
        DlgRevisionAndTesting again(pc);
        again.resize(revision->size());
        QApplication::processEvents();
        EXPECT_GT(redness(again.Button(DlgRevisionAndTesting::kTestNextDue)->grab().toImage()),
                  redness(plain.second) + 5);
    }

    pc.chapters().CloseAllChapters();
    findNextDue();
    EXPECT_EQ(faces(), plain);
    window.close();
}

} // namespace

namespace {

// At its narrowest, the statistics labels wrap onto more lines and their
// panel takes the height they need: no label lies over another, none is
// cut short. A window too short for them all scrolls the panel, so the
// window itself never needs more than its small minimum (a main window on
// a screen of 768 pixels holds it and the template panes below it).
// Docked as the main window docks it, under another pane, the window's
// statistics reach down to its bottom edge at every height the dock gives
// it: no blank band under them and nothing beyond the edge out of reach.
TEST_F(RevisionFixture, DockedTheStatisticsFillTheWindowToItsBottom)
{
    DlgRevisionAndTesting::Hooks hooks;
    QMainWindow main;
    auto *dock = new QDockWidget(QStringLiteral("Revision and Testing"), &main);
    auto *container = new QWidget(dock);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *revision = new DlgRevisionAndTesting(pc, hooks);
    layout->addWidget(revision);
    dock->setWidget(container);
    auto *below = new QDockWidget(QStringLiteral("Template Cards"), &main);
    auto *belowContent = new QWidget(below);
    belowContent->setMinimumSize(200, 200);
    below->setWidget(belowContent);
    main.addDockWidget(Qt::RightDockWidgetArea, dock);
    main.addDockWidget(Qt::RightDockWidgetArea, below);
    main.setCentralWidget(new QWidget(&main));
    // Made and laid out while hidden first, as the main window's start does.
    main.resize(1000, 700);
    main.layout()->activate();
    for (const int height : {700, 1000, 560, 900}) {
        main.resize(1000, height);
        main.show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        auto *scroll = revision->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->geometry().bottom(), revision->height() - 1) << height;
        EXPECT_GT(scroll->height(), 0) << height;
    }
}

TEST_F(WindowFixture, StatisticsLabelsNeitherOverlapNorClipWhenNarrowOrShort)
{
    for (const int height : {DlgRevisionAndTesting::kMinimumHeight, 900})
        for (const int width : {DlgRevisionAndTesting::kMinimumWidth, 300, 420}) {
            window->resize(width, height);
            QApplication::processEvents();
            EXPECT_EQ(window->height(), std::max(height, window->minimumHeight())) << width;
            QList<QLabel *> labels;
            for (QLabel *l : window->findChildren<QLabel *>())
                if (!l->isHidden() && !l->text().isEmpty() && l->parentWidget() != &*window)
                    labels << l;
            ASSERT_GT(labels.size(), 10);
            QWidget *panel = labels.front()->parentWidget();
            auto *scroll = window->findChild<QScrollArea *>();
            ASSERT_NE(scroll, nullptr);
            // All of the panel can be brought into view.
            EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), panel->height() - 1);
            EXPECT_LE(panel->width(), scroll->viewport()->width()) << width << "x" << height;
            for (QLabel *l : labels) {
                const QRect at(l->mapTo(panel, QPoint(0, 0)), l->size());
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << width << " " << l->text().toStdString();
                EXPECT_LE(at.bottom(), panel->height()) << width << " " << l->text().toStdString();
                EXPECT_LE(at.right(), panel->width()) << width << " " << l->text().toStdString();
                for (QLabel *other : labels)
                    if (other != l)
                        EXPECT_FALSE(at.intersects(QRect(other->mapTo(panel, QPoint(0, 0)), other->size())))
                            << width << ": " << l->text().toStdString() << " / " << other->text().toStdString();
            }
        }
    // The window asks for no more of the screen than it leaves the others.
    const int room = std::max(DlgRevisionAndTesting::kMinimumHeight,
                              window->screen()->availableGeometry().height() - DlgRevisionAndTesting::kScreenKeptForOthers);
    EXPECT_LE(window->minimumHeight(), room);
}

} // namespace

namespace {

// The labels along the top stay clear of the bars and of the line at now,
// also when the tallest bar stands under them at the left.
TEST_F(RevisionFixture, TheTopLabelsStayClearOfTheBarsAndTheNowLine)
{
    Chapter &chapter = addChapter();
    Card *card = addCard(chapter, {});
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    for (int i = 0; i < 60; ++i)
        addAssoc(*card, i < 50 ? now - 10 : now + 3 * kDay);
    Graph::Columns columns{};
    platform::CMetaDraw canvas;
    Graph::setUpGraphCanvas(canvas);
    Graph::redrawGraphOn(pc.jobs(), canvas, QSize(330, 110), columns, Graph::Place::RevisionWindow);
    std::vector<QRect> labels;
    for (const CanvasObject &o : canvas.drawing().objects())
        if (o.type == platform::canvas::kTypeText && (o.text.startsWith(u"No Unseen") || o.text == u"Select All"))
            labels.push_back(QRect(QPoint(o.bounds.left, o.bounds.top), QPoint(o.bounds.right, o.bounds.bottom)));
    ASSERT_EQ(labels.size(), 2u);
    int checked = 0;
    for (const CanvasObject &o : canvas.drawing().objects()) {
        if (o.type != platform::canvas::kTypeRectangle && o.type != platform::canvas::kTypeLine)
            continue;
        const QRect shape(QPoint(std::min(o.bounds.left, o.bounds.right), std::min(o.bounds.top, o.bounds.bottom)),
                          QPoint(std::max(o.bounds.left, o.bounds.right), std::max(o.bounds.top, o.bounds.bottom)));
        ++checked;
        for (const QRect &label : labels)
            EXPECT_FALSE(shape.intersects(label)) << o.type << " at " << shape.top() << " under a label to " << label.bottom();
    }
    EXPECT_GT(checked, 3);
}

} // namespace

namespace {

// Nothing of the graph is drawn over another text or cut off by the pane,
// at the panes' usual sizes and when they are made small: the top labels,
// the dates under the axis and the counts on the tallest bars each keep
// their own room, and the bars and the line at now stay out of the texts.
TEST_F(RevisionFixture, NoTextOfTheGraphIsCoveredOrCutOff)
{
    Chapter &chapter = addChapter();
    Card *card = addCard(chapter, {0, 0});
    const std::uint32_t now = std::uint32_t(kRevisionNow);
    // The tallest bar at the left under the labels, a three-digit count, the
    // present near the left edge and dates all along the axis.
    for (int i = 0; i < 180; ++i)
        addAssoc(*card, i < 120 ? now - 10 * kHour : now + (i % 30) * 7 * kHour);
    const QSize sizes[] = {{330, 110}, {240, 110}, {640, 320}, {1000, 500}, {345, 110}, {300, 70}, {200, 45}};
    for (const QSize size : sizes) {
        Graph::Columns columns{};
        platform::CMetaDraw canvas;
        Graph::setUpGraphCanvas(canvas);
        Graph::redrawGraphOn(pc.jobs(), canvas, size, columns, Graph::Place::Expanded);
        const QRect client(QPoint(0, 0), size);
        std::vector<std::pair<QRect, QString>> texts;
        std::vector<QRect> shapes;
        for (const CanvasObject &o : canvas.drawing().objects()) {
            const QRect cover = platform::canvas::visualBounds(o).toAlignedRect().adjusted(1, 1, -1, -1);
            if (o.type == platform::canvas::kTypeText)
                texts.emplace_back(cover, o.text);
            else
                shapes.push_back(cover);
        }
        ASSERT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto &t) { return t.second == u"Select All"; }))
            << size.width() << "x" << size.height();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto &[cover, text] = texts[i];
            EXPECT_TRUE(client.contains(cover)) << text.toStdString() << " [" << cover.x() << "," << cover.y() << " " << cover.width() << "x" << cover.height() << "] cut off at " << size.width() << "x"
                                                << size.height();
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(cover.intersects(texts[j].first))
                    << text.toStdString() << " over " << texts[j].second.toStdString() << " at " << size.width()
                    << "x" << size.height();
            const bool topLabel = text.startsWith(u"No Unseen") || text == u"Select All";
            if (topLabel || text.startsWith(u'-'))
                for (const QRect &shape : shapes)
                    EXPECT_FALSE(cover.intersects(shape))
                        << text.toStdString() << " [" << cover.x() << "," << cover.y() << " " << cover.width() << "x" << cover.height() << "] under a shape [" << shape.x() << "," << shape.y() << " " << shape.width() << "x" << shape.height() << "] in " << size.width() << "x"
                        << size.height();
        }
    }
}

} // namespace
