#pragma once
// Streaming text into and out of a rich-edit control, as the math symbol
// toolbar moves RTF between controls.
#include <QString>

namespace platform {

class CIdeaRichEdit;

// Puts the RTF text in place of the content, or of the selection when
// `replaceSelection`; false (nothing changed) when it is not RTF. The reader
// works on the UTF-16 text itself, so no character is lost to a code page.
bool StreamInRtf(CIdeaRichEdit &control, const QString &rtf, bool replaceSelection = false);
// The same for plain UTF-16 text; "\r\n" and "\r" end paragraphs.
bool StreamInUnicodeText(CIdeaRichEdit &control, const QString &text, bool replaceSelection);
// The content, or only the selection, as RTF (storage form).
QString StreamOutRtf(const CIdeaRichEdit &control, bool selectionOnly);

} // namespace platform
