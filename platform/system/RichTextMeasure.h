#pragma once
// The size an idea text needs: the furthest character position of the text
// laid out in its editor, with the margins the idea boxes add.
class QTextEdit;

namespace platform {

// Raises `width` and `height` to the largest x and y of any character's
// position in `edit`, then adds 15 to the width and 8% of the selection's
// character height in twips to the height (truncated). Nothing happens
// without an editor.
void MeasureRichEditText(int &width, int &height, QTextEdit *edit);

} // namespace platform
