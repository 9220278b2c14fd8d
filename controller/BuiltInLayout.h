#pragma once
// The built-in window arrangement, the program's layout resource: the
// standard docks that a workspace falls back to when no layout of its own
// can be used.
#include <QByteArray>

#include <optional>

class ProgramController;
namespace platform {
class DockFrame;
}

constexpr int kBuiltInLayout = 107;

// The arrangement's stream; none when the resource is missing.
std::optional<QByteArray> builtInLayoutBytes();
// The built-in arrangement loaded into `dock`, with the recent files in its
// tool; says so once when it cannot be loaded. The one way any window falls
// back to it.
void loadBuiltInLayout(platform::DockFrame &dock, const ProgramController &controller);
