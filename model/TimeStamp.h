#pragma once
// The program clock: whole seconds since 1970, with milliseconds where a
// caller needs them. Every reading goes through platform::Clock.
#include <cstdint>

struct TimeStamp
{
    std::uint32_t time = 0;    // seconds since 1970
    std::uint16_t millitm = 0; // 0 to 999
    std::int16_t timezone = 0; // carried along; nothing reads it
    std::int16_t dstflag = 0;
};

// Seconds since 1970; `ms`, when given, receives the milliseconds.
std::uint32_t NowSeconds(std::uint16_t *ms = nullptr);
void NowStamp(TimeStamp &stamp);
// Milliseconds from the stamp to now: 99999999 past 999999 seconds, 0 for a
// stamp in the future.
std::int64_t ElapsedMs(const TimeStamp &stamp);
