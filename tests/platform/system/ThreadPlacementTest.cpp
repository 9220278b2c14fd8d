#include "platform/system/ThreadPlacement.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>

using namespace platform;

namespace {

cpu_set_t affinityOfThisThread()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof set, &set);
    return set;
}

} // namespace

// A thread on its maker's processor goes to another it may use and keeps
// every processor it had; one that may use only that processor, or that runs
// elsewhere already, stays as it is. Each case runs on a thread of its own,
// whose processors it may change.
TEST(ThreadPlacement, MovesOffTheProcessorOnlyWhereThereIsAnother)
{
    const cpu_set_t allowed = affinityOfThisThread();
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "this process may run on one processor only";

    std::thread([] {
        const cpu_set_t before = affinityOfThisThread();
        // The system may move a thread back on its own between two calls;
        // a move that never happens fails all three tries.
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            const int here = currentProcessor();
            ASSERT_GE(here, 0);
            moveOffProcessor(here);
            moved = currentProcessor() != here;
        }
        EXPECT_TRUE(moved);
        const cpu_set_t after = affinityOfThisThread();
        EXPECT_TRUE(CPU_EQUAL(&before, &after));
    }).join();

    std::thread([] {
        const int here = currentProcessor();
        ASSERT_GE(here, 0);
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(here, &only);
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof only, &only), 0);
        moveOffProcessor(here);
        EXPECT_EQ(currentProcessor(), here);
        const cpu_set_t after = affinityOfThisThread();
        EXPECT_TRUE(CPU_EQUAL(&only, &after));
    }).join();

    std::thread([] {
        const cpu_set_t before = affinityOfThisThread();
        const int here = currentProcessor();
        ASSERT_GE(here, 0);
        int other = 0;
        while (other == here || !CPU_ISSET(other, &before))
            ++other;
        moveOffProcessor(other);
        const cpu_set_t after = affinityOfThisThread();
        EXPECT_TRUE(CPU_EQUAL(&before, &after));
    }).join();
}
