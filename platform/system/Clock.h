#pragma once
// Every reading of the wall clock goes through Clock, so that tests can set the
// time. Durations that must not be fooled by a clock change use QElapsedTimer,
// or SteadyClock where a test must set how much time has passed.
#include <cstdint>

namespace platform {

class Clock
{
public:
    virtual ~Clock();
    // Milliseconds since 1970-01-01 UTC.
    virtual std::int64_t nowMs() const = 0;

    std::int64_t nowSeconds() const { return nowMs() / 1000; }

    // The clock in force; the system clock unless a test installed another.
    static Clock &instance();
    // Installs `clock` (not owned; nullptr restores the system clock).
    static void setInstance(Clock *clock);
};

class SystemClock final : public Clock
{
public:
    std::int64_t nowMs() const override;
};

// A clock that only runs forwards, for durations a change of the wall clock
// must not stretch; tests install a manual one to say how long has passed.
class SteadyClock
{
public:
    virtual ~SteadyClock();
    // Milliseconds since some fixed point in the past.
    virtual std::int64_t nowMs() const = 0;

    // The steady clock in force; the system's unless a test installed another.
    static SteadyClock &instance();
    // Installs `clock` (not owned; nullptr restores the system's).
    static void setInstance(SteadyClock *clock);
};

// Installs a clock of kind `Installed` (Clock or SteadyClock) for the
// lifetime of the scope, and puts the system's back when it ends.
template <class Installed>
class ScopedClockOf
{
public:
    explicit ScopedClockOf(Installed &clock) { Installed::setInstance(&clock); }
    ~ScopedClockOf() { Installed::setInstance(nullptr); }
    ScopedClockOf(const ScopedClockOf &) = delete;
    ScopedClockOf &operator=(const ScopedClockOf &) = delete;
};

using ScopedClock = ScopedClockOf<Clock>;
using ScopedSteadyClock = ScopedClockOf<SteadyClock>;

} // namespace platform
