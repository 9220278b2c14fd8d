#pragma once
// The key codes, shift states and button numbers the canvas's events carry:
// the values of the control the card code was written against (Windows
// virtual-key codes, 1 Shift / 2 Ctrl / 4 Alt, 1 left / 2 right / 4 middle).
#include <Qt>

namespace platform::canvas {

// The virtual-key code of a Qt key, or 0 for a key that has none. Shifted
// punctuation gives the code of its key on a US layout ('!' gives '1').
int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int shiftState(Qt::KeyboardModifiers modifiers);
int buttonCode(Qt::MouseButtons buttons);

} // namespace platform::canvas
