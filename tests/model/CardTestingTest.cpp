// The card's test pass on a headless canvas with a fixed clock: what is under
// test, what shows, and every schedule number the advance and the marks give.
#include "model/Enhancer.h"
#include "tests/model/CardFixture.h"

#include <vector>

namespace {

using cardtest::PromptAnswerFixture;

// Runs a card through its test pass on a small prompt-to-answer card and checks what is shown, how
// associations are rescheduled and which notices appear. The tests set a schedule, call startPass
// to hide the objects, choose what is tested and show the start, then reveal, advance or mark.
// Reveal state, schedules, the program's settings and the recorded notices are shared through the
// fixture, so a test that loops over cases sets the schedule again for each case and clears the
// records it compares.
class CardTestingTest : public PromptAnswerFixture
{
protected:
    // The test time lies 100 seconds after the clock, so an expected value shows which of the two
    // a schedule was counted from: T + interval(n) for advances and marks, kNow + interval(n) for
    // a first viewing.
    static constexpr std::uint32_t T = kNow + 100; // the pass's test time
    // Not due, and too far off for testing special rule 2 to pull forward.
    static constexpr std::uint32_t kLater = kNow + 10000000;

    void SetUp() override
    {
        PromptAnswerFixture::SetUp();
        program->testTime = T;
    }
    // The order matters: hiding comes first so that a repeated pass starts with nothing revealed,
    // and rule 2 runs before the links are prepared because it can change which of them are due.
    // The reveal state is updated last, once the start ideas are showing.
    void startPass()
    {
        card.HideAllObjects(canvas);
        if (!program->forced)
            card.ApplyTestingRule2();
        card.PrepareTestLinks(canvas);
        card.MarkTestedItems(canvas);
        card.ShowStartIdeas(canvas);
        card.UpdateRevealState();
    }
    // Ten seconds before the clock is also before T, so the association counts as due by either
    // time. The index is the interval the advance or a mark then starts from.
    void due(Assoc *assoc, int index) { assoc->setSchedule(std::uint32_t(kNow - 10), index); }

};

TEST_F(CardTestingTest, AdvanceMovesEveryTestedAssociationOneIntervalOnAndMarks)
{
    struct Case
    {
        int index;
        int expected;
    };
    // An ordinary step (5 to 6), the first and the last step, and the top index 11, which stays at
    // 11 but still gets a new time, T + interval(11).
    for (const Case c : {Case{0, 1}, Case{5, 6}, Case{10, 11}, Case{11, 11}}) {
        SCOPED_TRACE(c.index);
        due(toAnswer, c.index);
        startPass();
        // Cleared after startPass, so that the flag checked below can only come from the advance.
        card.SetModified(false);
        card.AdvanceTestedItems();
        EXPECT_EQ(toAnswer->getIntervalIndex(), c.expected);
        EXPECT_EQ(toAnswer->getNextTest(), T + interval(c.expected));
        EXPECT_TRUE(card.IsModified());
        const auto copy = reloaded();
        EXPECT_EQ(assocIn(*copy, toAnswer->GetUID())->getNextTest(), T + interval(c.expected));
        EXPECT_EQ(assocIn(*copy, toAnswer->GetUID())->getIntervalIndex(), c.expected);
    }
    EXPECT_EQ(interval(11), 10000000u * 60u);
    // The count runs on over the four cases, one tested association in each; the clamped one
    // counts too.
    EXPECT_EQ(program->revised, 4);
}

TEST_F(CardTestingTest, AssociationNotDueKeepsItsScheduleAndShowsAtTheStart)
{
    // With its only link not due, the answer follows the prompt at the start, so the pass is
    // finished before anything is revealed and the advance has nothing to move.
    toAnswer->setSchedule(kLater, 3);
    startPass();
    EXPECT_TRUE(answer->scratch().shown);
    EXPECT_TRUE(card.CheckTestPassFinished());
    card.AdvanceTestedItems();
    EXPECT_EQ(toAnswer->getNextTest(), kLater);
    EXPECT_EQ(toAnswer->getIntervalIndex(), 3);
    EXPECT_EQ(program->revised, 0);
}

// Marks count from the index held before the advance, not from the advanced one. With a saved
// index of 3 the advance gives 4; orange then sets 3, red 2, and green 4 again. Each further click
// moves the mark on by one colour, so the number of clicks picks the colour.
TEST_F(CardTestingTest, MarksRescheduleFromTheSavedValues)
{
    struct Case
    {
        int saved;
        int marks; // how many right clicks
        int index;
        std::uint32_t next; // 0: T + interval(index)
        QStringList statistics;
    };
    const std::vector<Case> cases = {
        {3, 1, 3, 0, {"GreenToOrange"}},
        {3, 2, 2, 0, {"GreenToOrange", "OrangeToRed"}},
        {0, 2, 0, 0, {"GreenToOrange", "OrangeToRed"}}, // clamped at 0
        {3, 3, 4, 0, {"GreenToOrange", "OrangeToRed", "RedToGreen"}}, // as if not marked
        {11, 3, 11, 0, {"GreenToOrange", "OrangeToRed", "RedToGreen"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved * 10 + c.marks);
        program->statistics.clear();
        due(toAnswer, c.saved);
        startPass();
        // Two reveals are needed: the first shows the arrow, the second the answer it leads to.
        // Only then is the pass finished and the advance made.
        card.RevealNearest(prompt->test().centre, canvas);
        card.RevealNearest(prompt->test().centre, canvas);
        ASSERT_TRUE(card.CheckTestPassFinished());
        card.AdvanceTestedItems();
        // Stands for a save between the advance and the marks: the marks must set the flag again
        // by themselves.
        card.SetModified(false);
        for (int i = 0; i < c.marks; ++i)
            card.MarkRecollection(answer->canvasHandle(1), canvas);
        EXPECT_EQ(toAnswer->getIntervalIndex(), c.index);
        EXPECT_EQ(toAnswer->getNextTest(), c.next ? c.next : T + interval(c.index));
        EXPECT_EQ(program->statistics, c.statistics);
        EXPECT_TRUE(card.IsModified()); // a mark after an auto-save is still saved
        ASSERT_NE(answer->test().markerHandle, 0);
    }
}

// Without a test there is no advance to correct, so the colours act differently here: orange
// changes nothing, red takes index 4 to 3 and counts one revision, and green restores both the
// index and the time and takes that revision back.
TEST_F(CardTestingTest, MarksOnAnIdeaNotUnderTest)
{
    toAnswer->setSchedule(kLater, 4);
    startPass();
    const int shape = answer->canvasHandle(1);
    card.MarkRecollection(shape, canvas); // orange: nothing changes, no marker
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("This idea not being tested this time.. so marking Orange does "
                                                        "not change when it will next be tested..."));
    EXPECT_EQ(answer->test().markerHandle, 0);
    EXPECT_EQ(toAnswer->getNextTest(), kLater);
    card.MarkRecollection(shape, canvas); // red: one interval back from the test time
    EXPECT_EQ(toAnswer->getIntervalIndex(), 3);
    EXPECT_EQ(toAnswer->getNextTest(), T + interval(3));
    EXPECT_EQ(program->revised, 1);
    card.MarkRecollection(shape, canvas); // green: back to the schedule of the start
    EXPECT_EQ(toAnswer->getIntervalIndex(), 4);
    EXPECT_EQ(toAnswer->getNextTest(), kLater);
    EXPECT_EQ(program->revised, 0);
}

TEST_F(CardTestingTest, ThePromptCannotBeMarked)
{
    due(toAnswer, 2);
    startPass();
    card.MarkRecollection(prompt->canvasHandle(1), canvas);
    EXPECT_EQ(ui->noticeTexts().last(),
              QStringLiteral("\n\t\tThis object is one of the Initial prompts / Questions,\t\t\n\t\t and as such you "
                             "cannot mark yourself on your recollection of THE QUESTION... only the answer\t\t\n"));
    EXPECT_EQ(prompt->test().recollectionMark, 0);
    EXPECT_EQ(toAnswer->getIntervalIndex(), 2);
}

// The limit is a quarter of the association's own interval, counted from the test time and
// inclusive: T + 9000 is pulled forward, T + 9001 is not. A pulled time becomes T - 1, just before
// the test time, while a time of exactly T is left alone and raises no notice.
TEST_F(CardTestingTest, Rule2PullsForwardWithinItsPercentage)
{
    model->intervals[2] = 600; // 36000 s; 25 % is 9000 s
    struct Case
    {
        std::uint32_t next;
        bool pulled;
    };
    for (const Case c : {Case{T + 9000, true}, Case{T + 9001, false}, Case{T, false}}) {
        SCOPED_TRACE(c.next - T);
        ui->clear();
        toAnswer->setSchedule(c.next, 2);
        card.SetModified(false);
        card.ApplyTestingRule2();
        EXPECT_EQ(toAnswer->getNextTest(), c.pulled ? T - 1 : c.next);
        EXPECT_EQ(card.IsModified(), c.pulled);
        EXPECT_EQ(ui->noticeTexts().size(), c.pulled ? 1 : 0);
    }
    toAnswer->setSchedule(T + 9000, 2);
    ui->clear();
    card.ApplyTestingRule2();
    EXPECT_EQ(ui->noticeTexts(),
              QStringList{QStringLiteral("\tApplied testing special rule 2.\r\n\tPull forward next test times if falls "
                                         "within 25 of the time it was due to be tested, and something else is due "
                                         "for testing at that time.\t\r\n")});
    // The call above moved the time to T - 1, so it is set within reach again; only the forced
    // flag can then keep the rule from moving it.
    toAnswer->setSchedule(T + 9000, 2);
    program->forced = true;
    card.ApplyTestingRule2();
    EXPECT_EQ(toAnswer->getNextTest(), T + 9000);
}

TEST_F(CardTestingTest, RevealingStepByStepAndTheForcedTest)
{
    Idea *further = idea(800, 0, QStringLiteral("further"));
    Assoc *onward = link(answer, further);
    // In a forced test this schedule does not matter: the onward link has to be revealed as well,
    // so the pass is still open once the answer shows.
    onward->setSchedule(kNow + 5000, 1); // not due: follows without a test
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        program->forced = forced;
        due(toAnswer, 0);
        startPass();
        EXPECT_TRUE(prompt->scratch().shown);
        EXPECT_FALSE(answer->scratch().shown);
        EXPECT_FALSE(card.CheckTestPassFinished());
        card.RevealNearest(prompt->test().centre, canvas); // the arrow leaving the prompt
        EXPECT_TRUE(toAnswer->scratch().shown);
        EXPECT_FALSE(answer->scratch().shown);
        card.RevealNearest(prompt->test().centre, canvas); // where it leads
        EXPECT_TRUE(answer->scratch().shown);
        // Outside a forced test what follows untested comes with it.
        EXPECT_EQ(further->scratch().shown, !forced);
        EXPECT_EQ(card.CheckTestPassFinished(), !forced);
    }
}

TEST_F(CardTestingTest, ATieGoesToTheEarlierIdea)
{
    Idea *second = idea(0, 400, QStringLiteral("second"));
    // Both ideas get a due arrow, so either has something to reveal, and the click halfway between
    // them leaves only their order on the card to decide.
    due(link(second, idea(400, 400)), 0);
    due(toAnswer, 0);
    startPass();
    const QPoint between = (prompt->test().centre + second->test().centre) / 2;
    card.RevealNearest(between, canvas);
    EXPECT_TRUE(prompt->scratch().revealed);
    EXPECT_FALSE(second->scratch().revealed);
}

TEST_F(CardTestingTest, HiddenObjectWithoutParentFinishesWithANotice)
{
    // The rectangle goes onto the canvas first, because the enhancer is made from the canvas's
    // current handle.
    canvas.AddObject(platform::canvas::kTypeRectangle, 0, 300, 20, 320);
    auto stray = std::make_unique<Enhancer>();
    ASSERT_TRUE(stray->CreateForParent(canvas, canvas.GetCurrentHandle(), QStringLiteral("17000000011001")));
    card.AddObject(std::move(stray));
    toAnswer->setSchedule(kNow + 5000, 0);
    startPass();
    // No reveal could ever bring this object up, so it must not hold the pass open; the card
    // reports it in a box instead.
    EXPECT_TRUE(card.CheckTestPassFinished());
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("There are items that don't appear to have a parent idea - still not "
                                                "visible but finished testing !!"));
}

// The steps build on each other. A next test of 0 means not yet scheduled: the first viewing fills
// it from the clock and keeps index 2, the reset returns it to 0, and the postponement then lifts
// that 0 to the given time. The modified flag is cleared before each step so that each must set
// it.
TEST_F(CardTestingTest, FirstViewingResetAndPostponementMarkAndAreKept)
{
    toAnswer->setSchedule(0, 2);
    card.SetModified(false);
    card.ScheduleNewItems();
    EXPECT_EQ(toAnswer->getNextTest(), kNow + interval(2));
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Viewing new information - added to testable items"));
    EXPECT_TRUE(card.IsModified());

    card.SetModified(false);
    card.UnscheduleAllItems();
    EXPECT_EQ(toAnswer->getNextTest(), 0u);
    EXPECT_EQ(toAnswer->getIntervalIndex(), 0);
    EXPECT_EQ(toAnswer->getWeight(), Assoc::kNewWeight);
    EXPECT_TRUE(card.IsModified());
    EXPECT_EQ(assocIn(*reloaded(), toAnswer->GetUID())->getNextTest(), 0u);

    card.SetModified(false);
    card.PostponeDueBefore(kNow + 77);
    EXPECT_EQ(toAnswer->getNextTest(), kNow + 77u);
    EXPECT_TRUE(card.IsModified());
    EXPECT_EQ(assocIn(*reloaded(), toAnswer->GetUID())->getNextTest(), kNow + 77u);
}

TEST_F(CardTestingTest, OfferOnOpeningADueCard)
{
    // In minutes: 1440 + 60 + 0, which the offer must split into "1 1 0".
    model->intervals[1] = 1500; // 1 day, 1 hour, 0 minutes
    due(toAnswer, 1);
    program->answers.push_back(DueCardChoice{DueCardChoice::Delay, 3600, true});
    program->forced = true;
    EXPECT_FALSE(card.OfferTestModeOnOpen());
    EXPECT_EQ(program->offered, QStringList{QStringLiteral("1 1 0")});
    EXPECT_EQ(toAnswer->getNextTest(), kNow + 3600u);
    EXPECT_EQ(program->reviewBeforeOpening, false);

    // The delay moved the association to kNow + 3600, so it has to be made due again for a second
    // offer.
    due(toAnswer, 1);
    program->answers.push_back(DueCardChoice{DueCardChoice::TestNow, 0, false});
    EXPECT_TRUE(card.OfferTestModeOnOpen());
    EXPECT_EQ(program->requests,
              QStringList{QStringLiteral("<RequestType>ChangeRevisionAndTestingToTestMode</RequestType>")});
    EXPECT_EQ(program->processed, 1);
    EXPECT_FALSE(program->forced);
    EXPECT_EQ(program->reviewBeforeOpening, true);

    program->mode = 2; // not in navigation: no offer
    EXPECT_FALSE(card.OfferTestModeOnOpen());
    EXPECT_EQ(program->offered.size(), 2);
}

// A walk that called itself for each link would go some 2000 levels deep here.
TEST_F(CardTestingTest, ALongChainShowsWithoutRecursion)
{
    // Every link untested: the whole chain shows from the prompt at once.
    toAnswer->setSchedule(kNow + 5000, 0);
    Idea *last = answer;
    for (int i = 0; i < 2000; ++i) {
        Idea *next = idea(400 * (i + 2), 0);
        link(last, next)->setSchedule(kNow + 5000, 0);
        last = next;
    }
    startPass();
    EXPECT_TRUE(last->scratch().shown);
    EXPECT_TRUE(card.CheckTestPassFinished());
}

// The start shows ideas depth first in the order of their associations, as
// a recursion does, and the card's focus is the last idea that recursion
// shows: prompt, answer, its child, then the second idea.
TEST_F(CardTestingTest, TheStartsFocusIsTheLastIdeaOfTheDepthFirstWalk)
{
    toAnswer->setSchedule(kLater, 0);
    Idea *child = idea(800, 0, QStringLiteral("child"));
    Idea *second = idea(400, 300, QStringLiteral("second"));
    // The child hangs below the answer, so the order tells the walks apart: depth first ends at
    // the second idea, while a walk level by level would end at the child and leave the focus
    // there.
    link(answer, child)->setSchedule(kLater, 0);
    link(prompt, second)->setSchedule(kLater, 0);
    startPass();
    for (const Idea *shown : {prompt, answer, child, second})
        EXPECT_TRUE(shown->scratch().shown);
    EXPECT_EQ(card.scratch().focusObject, second);
}

} // namespace
