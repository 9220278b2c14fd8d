/*
 * Holds one replaceable wall clock and one replaceable steady clock for the whole process. Each
 * instance() gives the installed clock while its pointer is set and a static system clock
 * otherwise.
 */
#include "platform/system/Clock.h"

#include <QDateTime>

#include <chrono>

namespace platform {

namespace {
SystemClock g_systemClock;
// Borrowed, and handed out by reference: an installed clock must outlive its installation.
Clock *g_clock = nullptr;

class SystemSteadyClock final : public SteadyClock
{
public:
    std::int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
SystemSteadyClock g_systemSteadyClock;
SteadyClock *g_steadyClock = nullptr;
} // namespace

Clock::~Clock() = default;

Clock &Clock::instance() { return g_clock ? *g_clock : g_systemClock; }

void Clock::setInstance(Clock *clock) { g_clock = clock; }

std::int64_t SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

SteadyClock::~SteadyClock() = default;

SteadyClock &SteadyClock::instance() { return g_steadyClock ? *g_steadyClock : g_systemSteadyClock; }

void SteadyClock::setInstance(SteadyClock *clock) { g_steadyClock = clock; }

} // namespace platform
