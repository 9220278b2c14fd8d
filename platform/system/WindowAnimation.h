#pragma once
// Fading a window in or out, where the window system can show a window's
// opacity; elsewhere (child widgets, no compositor) the window is simply
// shown or hidden.
class QWidget;

namespace platform {

// Mode 1 shows `window` fading in over `ms` milliseconds; mode 2 fades it out
// and hides it. Other modes, or no window, do nothing.
void AnimateShowHide(int mode, QWidget *window, int ms);

} // namespace platform
