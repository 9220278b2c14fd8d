#pragma once
// Controller tests over open chapters: the clock stands at a fixed time, the
// model takes its UIDs and intervals from a recording host, and boxes and
// notices are recorded.
#include "tests/support/TestModelServices.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdint>

struct ModelFixture : ::testing::Test
{
    static constexpr std::uint32_t kNow = 1700000000; // 2023-11-14 22:13:20 UTC

    platform::ManualClock clock{std::int64_t(kNow) * 1000};
    platform::ScopedClock scopedClock{clock};
    ScopedModelServices services;
    platform::ScopedRecordingUi ui;
};
