#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

// A scope sees the work of its own thread since it began, and nothing that
// another thread does beside it, so tests running loops in parallel never
// read each other's counts.
TEST(WorkCount, AScopeCountsItsOwnThreadSinceItBegan)
{
    WorkCount::add(5);
    const WorkCountScope outer;
    WorkCount::add(3);
    const WorkCountScope inner;
    std::thread other([] { WorkCount::add(1000); });
    other.join();
    WorkCount::add(4);
    EXPECT_EQ(inner.steps(), 4u);
    EXPECT_EQ(outer.steps(), 7u);
}

TEST(SteadyClock, AManualOneStandsInUntilItsScopeEnds)
{
    const std::int64_t before = SteadyClock::instance().nowMs();
    {
        ManualSteadyClock manual;
        const ScopedSteadyClock installed(manual);
        manual.advanceMs(250);
        EXPECT_EQ(SteadyClock::instance().nowMs(), 250);
    }
    EXPECT_GE(SteadyClock::instance().nowMs(), before);
}
