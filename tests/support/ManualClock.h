/*
 * Two in-memory clocks for tests: the first can be put at a moment or moved by an offset, the
 * second starts at zero and can only be moved by an offset.
 */
#pragma once
// Clocks that stand still until told to move.
#include "platform/system/Clock.h"

namespace platform {

class ManualClock final : public Clock
{
public:
    explicit ManualClock(std::int64_t ms = 0) : m_ms(ms) {}
    std::int64_t nowMs() const override { return m_ms; }
    void setMs(std::int64_t ms) { m_ms = ms; }
    // setSeconds(2, 500) makes nowMs() give 2500.
    void setSeconds(std::int64_t s, int ms = 0) { m_ms = s * 1000 + ms; }
    void advanceMs(std::int64_t ms) { m_ms += ms; }

private:
    std::int64_t m_ms;
};

class ManualSteadyClock final : public SteadyClock
{
public:
    std::int64_t nowMs() const override { return m_ms; }
    void advanceMs(std::int64_t ms) { m_ms += ms; }

private:
    std::int64_t m_ms = 0;
};

} // namespace platform
