#pragma once
// The key, shift and button numbers the program's handlers were written
// against: Windows virtual-key codes, shift bits 1 Shift, 2 Ctrl, 4 Alt, and
// buttons 1 left, 2 right, 4 middle. Qt's own values never reach a handler.
#include <Qt>

class QKeyEvent;

namespace platform::vk {

constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20,
              Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
              Down = 40, Insert = 45, Delete = 46, LWin = 91, Apps = 93, F1 = 112, F24 = 135, NumLock = 144,
              Scroll = 145;

// The virtual-key code of the event's key; 0 for a key Windows has no code
// for (such keys still count as typing, see startsEdit).
int fromKeyEvent(const QKeyEvent &event);
int fromQtKey(int key);
// 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers);
// The same for a key event; a modifier key counts as down while it is
// pressed, whatever the window system reports for its own press.
int shiftState(const QKeyEvent &event);
// 1 left, 2 right, 4 middle, 0 any other.
int button(Qt::MouseButton button);

// Whether a key pressed on a row starts editing its text: every key but
// navigation, function, Tab, Escape, Enter and keys that only modify others.
// The Knowledge Tree, the Layout Library and the interval list all ask here.
bool startsEdit(int code);

} // namespace platform::vk
