/*
 * Translates Qt's keys, modifiers and mouse buttons into the numbers handlers expect, without
 * keeping any state. A key event is tested for keypad digits first, then for the runs of letters,
 * digits and F keys, and last against a table; a key found in none of them gives 0. startsEdit
 * judges the resulting codes, not Qt's keys.
 */
#include "platform/treelist/VirtualKeys.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace platform::vk {

namespace {

// Keys whose code is not a plain run of Qt's values (letters, digits and F keys
// are mapped by range below).
constexpr std::array<std::pair<int, int>, 42> kTable{{
    {Qt::Key_Backspace, Back},   {Qt::Key_Tab, Tab},           {Qt::Key_Backtab, Tab},
    {Qt::Key_Return, Return},    {Qt::Key_Enter, Return},      {Qt::Key_Shift, Shift},
    {Qt::Key_Control, Control},  {Qt::Key_Alt, Menu},          {Qt::Key_AltGr, Menu},
    {Qt::Key_Pause, Pause},      {Qt::Key_CapsLock, Capital},  {Qt::Key_Escape, Escape},
    {Qt::Key_Space, Space},      {Qt::Key_PageUp, Prior},      {Qt::Key_PageDown, Next},
    {Qt::Key_End, End},          {Qt::Key_Home, Home},         {Qt::Key_Left, Left},
    {Qt::Key_Up, Up},            {Qt::Key_Right, Right},       {Qt::Key_Down, Down},
    {Qt::Key_Insert, Insert},    {Qt::Key_Delete, Delete},     {Qt::Key_Meta, LWin},
    {Qt::Key_Super_L, LWin},     {Qt::Key_Super_R, LWin + 1},  {Qt::Key_Menu, Apps},
    {Qt::Key_NumLock, NumLock},  {Qt::Key_ScrollLock, Scroll}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},        {Qt::Key_Equal, 187},         {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},        {Qt::Key_Minus, 189},         {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},        {Qt::Key_QuoteLeft, 192},     {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},    {Qt::Key_BracketRight, 221},  {Qt::Key_Apostrophe, 222},
}};

} // namespace

int fromQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 48 + (key - Qt::Key_0);
    // The runs are contiguous on both sides, so an offset is enough: F5 gives 112 + 4 = 116, as C
    // gives 65 + 2 = 67 above.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return F1 + (key - Qt::Key_F1);
    // Several Qt keys may share a code. Qt reports Shift+Tab as Key_Backtab, which gives 9 like
    // Tab itself.
    for (const auto &[qt, code] : kTable)
        if (qt == key)
            return code;
    return 0;
}

int fromKeyEvent(const QKeyEvent &event)
{
    // Keypad digits have codes of their own, as on the keyboards the
    // handlers were written for.
    const int key = event.key();
    // Qt gives keypad digits the same key values as the top row and sets them apart by the
    // modifier alone, so this test must come first: keypad 5 gives 101, top-row 5 gives 53.
    if ((event.modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    return fromQtKey(key);
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    // The bits add up, so Shift with Ctrl gives 3; other modifiers, such as Meta, leave no trace.
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

int shiftState(const QKeyEvent &event)
{
    int state = shiftState(event.modifiers());
    switch (event.key()) {
    case Qt::Key_Shift: state |= 1; break;
    case Qt::Key_Control: state |= 2; break;
    case Qt::Key_Alt: state |= 4; break;
    default: break;
    }
    return state;
}

int button(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

bool startsEdit(int code)
{
    switch (code) {
    case Tab: case Return: case Shift: case Control: case Menu: case Pause: case Capital: case Escape:
    case Prior: case Next: case End: case Home: case Left: case Up: case Right: case Down: case Insert:
    case LWin: case LWin + 1: case Apps: case NumLock: case Scroll:
        return false;
    // Back, Space and Delete are not listed above, so they start an edit, as does a letter such as
    // 65; codes 112 to 135 do not.
    default:
        return !(code >= F1 && code <= F24);
    }
}

} // namespace platform::vk
