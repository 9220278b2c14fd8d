#pragma once
// The submodes of the Testing mode (ProgramController::Testing): the card
// window sets them as a test goes on, and the Revision and Testing window
// reads them to show where the test stands.
namespace testsubmode {
constexpr int kDue = 20;     // testing a card that was due
constexpr int kForced = 21;  // testing a card the learner chose before it was due
constexpr int kMarking = 22; // the card is shown; the learner marks what was forgotten
} // namespace testsubmode
