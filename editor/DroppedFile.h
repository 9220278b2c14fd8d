#pragma once
// The one check a file dropped on a card passes before the canvas loads it.
// The file comes from anywhere on the desktop, so it is never read whole just
// to see that it can be read: it is opened, its first bytes tell its kind, and
// its size is asked about before anything large is loaded. Only pictures and
// drawings of this program reach the canvas's loader.
#include <QString>

namespace droppedfile {

enum class Verdict {
    Accept,   // load it
    Declined, // the learner chose not to use a large file
    Refused,  // not readable, or not a picture or drawing; the box has said why
};

// Opens `path` and judges it; every refusal shows its message box here.
Verdict Check(const QString &path);

} // namespace droppedfile
