#pragma once
// Where a thread runs, for a thread made to work beside the one that made it.
// The system places a new thread when it is made, and at times on the very
// processor its maker runs on while another it may use stands idle; for work
// of a few milliseconds it is not moved before the work is done, and the two
// then take turns on one processor instead of running side by side.

namespace platform {

// The processor the calling thread runs on now, or -1 where the system does
// not say.
int currentProcessor();

// Moves the calling thread off `processor` when it runs there and may run on
// another, then lets it run on every processor it could before, as it stays
// where it was moved until the system moves it again. Nothing happens where
// the system has no such control or the thread may run only there.
void moveOffProcessor(int processor);

} // namespace platform
