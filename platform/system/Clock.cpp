#include "platform/system/Clock.h"

#include <QDateTime>

namespace platform {

namespace {
SystemClock g_systemClock;
Clock *g_clock = nullptr;
} // namespace

Clock::~Clock() = default;

Clock &Clock::instance() { return g_clock ? *g_clock : g_systemClock; }

void Clock::setInstance(Clock *clock) { g_clock = clock; }

std::int64_t SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace platform
