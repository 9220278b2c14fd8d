#include "platform/system/RichTextMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Rendering is pinned to 96 DPI, so a pixel size converts at 72/96.
double characterHeightTwips(const QTextEdit &edit)
{
    const QFont font = edit.textCursor().charFormat().font();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    return points * 20.0;
}

// The width the editor lays its text out at; -1 for no wrapping.
qreal layoutWidth(const QTextEdit &edit)
{
    switch (edit.lineWrapMode()) {
    case QTextEdit::NoWrap: return -1;
    case QTextEdit::FixedPixelWidth: return edit.lineWrapColumnOrWidth();
    default: break;
    }
    const int inner = edit.width() - 2 * edit.frameWidth();
    return inner > 0 ? inner : -1;
}

} // namespace

void MeasureRichEditText(int &width, int &height, QTextEdit *edit)
{
    if (!edit)
        return;
    // An editor that was never shown has not laid its text out (its width is
    // still 0); it is measured on a copy laid out at the editor's width.
    QTextDocument *doc = edit->document();
    std::unique_ptr<QTextDocument> copy;
    if (doc->textWidth() <= 0) {
        copy.reset(doc->clone());
        copy->setTextWidth(layoutWidth(*edit));
        doc = copy.get();
    }
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QPointF scroll = copy ? QPointF()
                                : QPointF(edit->horizontalScrollBar()->value(), edit->verticalScrollBar()->value());
    const int length = doc->characterCount() - 1; // without the closing paragraph mark
    for (int pos = 0; pos < length; ++pos) {
        const QTextBlock block = doc->findBlock(pos);
        const QRectF box = layout->blockBoundingRect(block); // lays the block out when it is not yet
        const QTextLayout *lines = block.layout();
        const int inBlock = pos - block.position();
        const QTextLine line = lines ? lines->lineForTextPosition(inBlock) : QTextLine();
        if (!line.isValid())
            continue;
        const QPointF at = QPointF(box.left() + line.cursorToX(inBlock), box.top() + line.y()) - scroll;
        width = std::max(width, int(at.x()));
        height = std::max(height, int(at.y()));
    }
    width += 15;
    height += int(0.08 * characterHeightTwips(*edit));
}

} // namespace platform
