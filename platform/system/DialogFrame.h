#pragma once
// The frame of a small dialog of fixed layout, as a window manager draws it.
// A resizable window gets a resize handle along its bottom edge, which reads
// as a strip cut off under the dialog's buttons, and a title wider than its
// window is cut in the middle ("Multiple … available)").
#include <QString>

class QDialog;

namespace platform {

// The width a title bar needs to show `title` whole: the text in a bold
// title font, the window icon and the three buttons beside it. O(title).
int titleBarWidth(const QString &title);

// Fixes `dialog` at the size it was given (else at its layout's size), at
// least as wide as its title needs, so the window manager draws no resize
// handle and cuts no title. Call once its controls and title are set.
void fixDialogFrame(QDialog &dialog);

} // namespace platform
