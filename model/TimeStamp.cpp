/*
 * Splits the platform clock's milliseconds into whole seconds and a remainder, and measures
 * elapsed time from those two fields.
 */
#include "model/TimeStamp.h"

#include "platform/system/Clock.h"

std::uint32_t NowSeconds(std::uint16_t *ms)
{
    const std::int64_t now = platform::Clock::instance().nowMs();
    if (ms)
        *ms = std::uint16_t(now % 1000);
    return std::uint32_t(now / 1000);
}

void NowStamp(TimeStamp &stamp)
{
    stamp = TimeStamp{};
    stamp.time = NowSeconds(&stamp.millitm);
}

std::int64_t ElapsedMs(const TimeStamp &stamp)
{
    TimeStamp now;
    NowStamp(now);
    const std::int64_t ds = std::int64_t(now.time) - std::int64_t(stamp.time);
    if (ds > 999999)
        return 99999999;
    // A stamp of 10 s 900 ms read at 12 s 100 ms gives 2000 + 100 - 900 = 1200.
    const std::int64_t ms = ds * 1000 + std::int64_t(now.millitm) - std::int64_t(stamp.millitm);
    return ms < 0 ? 0 : ms;
}
