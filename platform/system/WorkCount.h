#pragma once
// The work the scanning loops of this thread have done: code units searched,
// records, rows, objects or lines visited. A loop that must stay linear adds
// what it looked at, once per search or per record (never per character), so
// the count costs nothing worth measuring and stays in optimised builds.
// Tests read it through WorkCountScope and hold a loop to a multiple of its
// input, which a clock cannot show on a machine whose every core is busy.
#include <cstdint>

namespace platform {

class WorkCount
{
public:
    static void add(std::uint64_t units) noexcept { s_steps += units; }
    static std::uint64_t total() noexcept { return s_steps; }

private:
    static constinit inline thread_local std::uint64_t s_steps = 0;
};

// The work done on this thread since the scope was made.
class WorkCountScope
{
public:
    WorkCountScope() noexcept : m_start(WorkCount::total()) {}
    std::uint64_t steps() const noexcept { return WorkCount::total() - m_start; }

private:
    std::uint64_t m_start;
};

} // namespace platform
