#pragma once
// Cards drawn for output: the Export Center and the Print Center draw each
// card on a canvas of their own (no view) exactly as its card window would,
// idea texts, pictures, enhancers and wormholes, without the connectors that
// only edit the card.
#include "platform/system/ColorRef.h"

#include <QByteArray>
#include <QCache>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class Card;
class Chapter;
class QFrame;
class QSize;
class QWidget;

namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
struct CanvasObject;
}
}

namespace cardpictures {

// The chapter's live cards in list order; deleted cards are never output.
QList<Card *> liveCards(const Chapter &chapter);
// Replaces what `canvas` holds by `card`'s drawing as its card window
// shows it: every idea's text picture made by the program's idea text
// renderer, without connectors (type 21). The card's objects stay bound to
// the canvas they were bound to (an open card window's), and nothing of the
// card is marked. False when the card has no drawing.
bool DrawCard(Card &card, platform::CMetaDraw &canvas);

// The cards as output draws them, each drawn once and kept for the Export
// and the Print Center alike: a card's page picture and its printed slot
// come from one drawing. A card is drawn again once its stored drawing or
// its drawing cache changed. UI thread only.
class DrawnCards
{
public:
    DrawnCards();
    ~DrawnCards();
    DrawnCards(const DrawnCards &) = delete;
    DrawnCards &operator=(const DrawnCards &) = delete;

    // Loads `card` as DrawCard draws it into `canvas`, replacing what it
    // held, on the card's own back colour; false (and `canvas` empty) when
    // the card has no drawing.
    bool drawInto(Card &card, platform::CMetaDraw &canvas);
    // Adds `card` as DrawCard draws it on top of what `canvas` holds, as
    // its selection (the current object); false, with `canvas` as it was,
    // when the card has no drawing or the canvas cannot take it.
    bool addTo(Card &card, platform::CMetaDraw &canvas);
    // How many times a card was drawn rather than taken from what is kept.
    int drawnCount() const { return m_drawn; }
    void clear() { m_kept.clear(); }

private:
    struct Kept;
    // The card's drawn objects, and its back colour in `background`; none
    // when it has no drawing.
    std::vector<platform::canvas::CanvasObject> objectsOf(Card &card, platform::COLORREF *background = nullptr);

    std::unique_ptr<platform::CMetaDraw> m_work; // each card drawn here, no view
    QCache<QString, Kept> m_kept;                // by the card's UID, cost in kilobytes of pixels
    int m_drawn = 0;
};

// Everything `canvas` holds as the bytes of a JPEG picture, rendered and
// encoded once. A drawing too large for one picture at its own size is
// scaled down to fit. False with `error` set when there is nothing to draw.
bool jpegBytes(platform::CMetaDraw &canvas, QByteArray &bytes, QString *error);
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
