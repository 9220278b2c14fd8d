#pragma once
// The capture tool's tree of idea boxes, kept on its canvas: every box is a
// rectangle whose named data say where it stands on the grid (XPos, YPos),
// how it hangs in the tree (Parent, Child, Brother: canvas handles, 0 for
// none), whether it holds text (Filled) and the text itself (RTF). A box's
// children hang one row down from its column, its brothers continue to the
// right; adding a brother moves every box at or right of its column along.
#include "model/CapturedCard.h"

#include <QString>
#include <functional>

namespace platform {
class CMetaDraw;
}

class PickwellTree
{
public:
    // Colours (COLORREF) and the grid.
    static constexpr unsigned kEmptyFill = 15461355;
    static constexpr unsigned kFilledFill = 65280;
    static constexpr unsigned kEmptyLine = 128;
    static constexpr unsigned kFilledLine = 0;
    static constexpr unsigned kSelectedLine = 255;
    static constexpr int kCell = 60;

    explicit PickwellTree(platform::CMetaDraw &canvas) : m_canvas(canvas) {}

    // A box at the grid cell with `parent` (0 for the root), joined to it by
    // a connector behind the boxes; it becomes current. Its handle.
    int AddIdeaBox(int column, int row, int parent);
    // The root box (without `box`), or a first child one row down recorded
    // as the box's Child; 0 when the box no longer exists.
    int AddChildIdea(int box);
    // Moves every box whose column is at or beyond `column` one column right;
    // the number moved.
    int ShiftColumnsRight(int column);
    // A brother to the right of the box, recorded as its Brother; 0 when the
    // box no longer exists.
    int AddSiblingIdea(int box);
    // The first child without text: the Child (made when missing), then
    // along the Brother chain, else a new brother after its last box.
    int FindEmptyChild(int box);
    // Stores `rtf` into the box: an empty plain text empties it (result 0),
    // else the text's length.
    int storeRtf(int box, const QString &rtf);
    // Stores and grows: a filled box turns green and gets a Child, and a
    // Brother unless it stands in row 1; an empty one turns grey.
    void UpdateIdeaAndGrow(int box, const QString &rtf);
    // Every box gone; a root with its first child. The root's handle.
    int ClearCard();

    // The card record of the filled boxes from `root`, depth first (a box,
    // its children's branch, then its brothers'). An emptied box writes no
    // record but does not end its branch: filled boxes under it take its
    // nearest filled ancestor as their parent. `measure` gives a text's
    // width and height. Empty ideas when the root has no text.
    using Measure = std::function<void(const QString &rtf, int &width, int &height)>;
    CapturedCardRecord serialise(int root, const Measure &measure) const;

    // Named data of a box; 0 for an absent entry or box.
    int Number(int box, const QString &name) const;
    QString Rtf(int box) const;
    bool Exists(int box) const;
    void SetNumber(int box, const QString &name, int value);

private:
    void SerialiseIdea(int box, int filledAncestor, const Measure &measure, CapturedCardRecord &out,
                         int depth) const;

    platform::CMetaDraw &m_canvas;
};
