#pragma once
// The off-screen rendering of a rich-edit control's content into a picture,
// at 96 DPI, for the text pictures of ideas on the canvas.
#include "platform/system/ColorRef.h"

#include <QImage>

class QTextDocument;

namespace platform {

class CIdeaRichEdit;

// The largest side of a text picture, in 96-DPI pixels.
constexpr int kMaxTextPictureSide = 8192;

// How the picture is made: `scale` device pixels per 96-DPI pixel (the
// image's device pixel ratio, so its logical size stays what was measured);
// `transparent` leaves the background clear instead of the control's colour;
// `restoreWidth` lays the control out again at the width it had, where a
// caller that sets the width before its next use can spare that layout (the
// control is then left at the picture's width).
struct TextPictureOptions {
    double scale = 1;
    bool transparent = false;
    bool restoreWidth = true;
};

// The content drawn on the control's background colour, in an image at
// least minWidth x minHeight and as large as the content needs (at most
// kMaxTextPictureSide a side, logical). The caller owns the image. Only one
// rendering runs at a time on a thread: a nested call gives a null image,
// which callers must handle. A large picture gets a smaller scale (never
// below 1), so no picture passes 32 million device pixels unless its
// logical size does.
QImage RenderRichTextToBitmap(CIdeaRichEdit &control, int minWidth, int minHeight,
                              const TextPictureOptions &options = {});
// The same for a document of idea text that no control shows, drawn on
// `background` where the picture is not transparent.
QImage renderDocumentToBitmap(QTextDocument &doc, COLORREF background, int minWidth, int minHeight,
                              const TextPictureOptions &options = {});

} // namespace platform
