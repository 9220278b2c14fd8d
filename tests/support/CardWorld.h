#pragma once
// A card on a headless canvas with every service the card's rules need,
// installed for as long as it lives: a clock fixed at kNow, the recording
// UiServices, the model's and the card program's doubles and the test text
// renderer.
#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tests/support/TestModelServices.h"

namespace testenv {

struct CardWorld
{
    static constexpr std::int64_t kNow = 1700000000; // seconds

    platform::ManualClock clock{kNow * 1000};
    platform::ScopedClock clockScope{clock};
    platform::ScopedRecordingUi ui;
    ScopedModelServices model;
    ScopedCardServices program;
    ScopedTestRenderer renderer;
    platform::CMetaDraw canvas;
    Card card;
};

} // namespace testenv
