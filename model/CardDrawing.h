#pragma once
// A card's drawing on a canvas: how a canvas that shows a card is set up, and
// how what the canvas holds is stored back into the card. A card window and
// a change made on a card that no window shows use the same two steps, so a
// card edited either way stores the same bytes.
//
// A CardDrawing is such an edit without a window: it holds a canvas of its
// own, set up as a card window's and showing the card's stored drawing, on
// which the card's editing operations (Card::AddIdea and the rest) work;
// Store writes the drawing into the card. A card window opened on the card
// afterwards shows what was stored. The card must outlive the edit.
#include <QString>

#include <memory>

class Card;
namespace platform {
class CMetaDraw;
}

class CardDrawing
{
public:
    // How many steps a card's canvas can undo.
    static constexpr int kUndoLevels = 30;
    // The set-up of a canvas that shows `card` (may be null): drawing size,
    // extents, tools and colours, and the card's scroll place. Leaves undo
    // levels at 0 with recording on.
    static void setUpCanvas(platform::CMetaDraw &canvas, const Card *card);
    // Stores the drawing of `canvas`, which shows `card`, into the card: its
    // view, its picture bytes (text pictures as plain boxes) and the full
    // drawing as the card's cache file. True when the card's bytes hold the
    // drawing; `problem` is then empty, or the text to show when only the
    // cache file could not be written. False, with the card's drawing
    // unchanged (its view is kept all the same) and `problem` set, when the
    // drawing could not be saved at all.
    static bool storeInto(Card &card, platform::CMetaDraw &canvas, QString &problem);

    // Shows `card`'s stored drawing (none for a new card) on a canvas of its
    // own, ready for editing, as a card window shows it.
    explicit CardDrawing(Card &card);
    ~CardDrawing();
    CardDrawing(const CardDrawing &) = delete;
    CardDrawing &operator=(const CardDrawing &) = delete;

    platform::CMetaDraw &Canvas() { return *m_canvas; }
    // storeInto for this edit's card and canvas.
    bool Store(QString &problem);

private:
    Card &m_card;
    std::unique_ptr<platform::CMetaDraw> m_canvas;
};
