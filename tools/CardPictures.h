#pragma once
// Cards drawn for output: the Export Center and the Print Center draw each
// card on a canvas of their own (no view) exactly as its card window would,
// without the connectors that only edit the card.
#include <QByteArray>
#include <QString>

class Card;
class Chapter;

#include <QList>

class QFrame;
class QSize;
class QWidget;

namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
}

namespace cardpictures {

// The chapter's live cards in list order; deleted cards are never output.
QList<Card *> liveCards(const Chapter &chapter);
// Replaces what `canvas` holds by `card`'s drawing, without connectors
// (type 21). False when the card has no drawing.
bool DrawCard(Card &card, platform::CMetaDraw &canvas);
// Everything `canvas` holds as the bytes of a JPEG picture, rendered and
// encoded once. A drawing too large for one picture at its own size is
// scaled down to fit. False with `error` set when there is nothing to draw.
bool jpegBytes(platform::CMetaDraw &canvas, QByteArray &bytes, QString *error);
// jpegBytes saved at `path`, atomically; false with `error` set when there
// is nothing to draw or the file cannot be written.
bool saveJpeg(platform::CMetaDraw &canvas, const QString &path, QString *error);
// Loads `from`'s whole drawing into `to` (replacing what it held) and fits
// it, aspect kept, into the rectangle `left`, `top`, `right`, `bottom`
// centred; false when `from` has nothing to show.
bool copyFitted(platform::CMetaDraw &from, platform::CMetaDraw &to, int left, int top, int right, int bottom);

// A view of `canvas` that only shows it (no editing, no events, no scroll
// bars), `size` large, inside a thin box; gives the box (a child of
// `parent`) and sets `view`.
QFrame *framedPreview(platform::CMetaDraw &canvas, const QSize &size, QWidget *parent,
                      platform::canvas::CanvasView *&view);

} // namespace cardpictures
