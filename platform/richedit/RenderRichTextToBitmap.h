#pragma once
// The off-screen rendering of a rich-edit control's content into a picture,
// at 96 DPI, for the text pictures of ideas on the canvas.
#include <QImage>

namespace platform {

class CIdeaRichEdit;

// The content drawn on the control's background colour, in an image at
// least minWidth x minHeight and as large as the content needs (at most
// 8192 pixels a side). The caller owns the image. Only one rendering runs at
// a time: a nested call gives a null image, which callers must handle.
QImage RenderRichTextToBitmap(CIdeaRichEdit &control, int minWidth, int minHeight);

} // namespace platform
