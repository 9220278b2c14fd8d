#pragma once
// How deeply the elements of a page nest, found in one pass before the page
// goes to Qt's HTML engine. The engine's work grows far faster than the page
// with nesting: each table inside a table cell about doubles the layout's
// work, so a few hundred bytes of nested tables hold the window for minutes,
// and thousands of nested elements of any kind take seconds. A page past
// either cap is never handed over.
#include <QString>
#include <QStringView>

#include <limits>

namespace platform {

struct HtmlNesting
{
    int elements = 0; // the deepest nesting of elements
    int tables = 0;   // the deepest nesting of tables
};

// What the engine lays out of a page in good time (about a second): its
// table cells and rows, each weighing the layout's work for it (one in a
// table of its own, twice as much for each table it lies in further in,
// since the engine lays an inner table out again for every pass over the
// cell that holds it), its tags, and its text in characters. The engine's
// work grows faster than any of them, so each has its own cap.
struct LayoutCaps
{
    qint64 cellWork = std::numeric_limits<qint64>::max();
    qint64 tags = std::numeric_limits<qint64>::max();
    qint64 text = std::numeric_limits<qint64>::max();
};

// Where a page is cut so that it stays within its LayoutCaps.
struct HtmlCut
{
    qint64 cellWork = 0; // the work of the cells and rows before the cut
    qsizetype at = -1;   // where the text is cut; -1 when it is not
    QString closing;     // end tags for the elements open there inside the body, innermost first
};

// The nesting of `html` as Qt's engine builds it, or deeper. The text is
// read as the engine reads it (its quotes, comments and self-closed tags);
// an end tag closes its element and every element left open inside it; a
// cell goes into its row, a row into its table (both made when missing), a
// paragraph or list item after one of its own kind beside it, as the engine
// places them; only br, hr, img and meta hold nothing. Stops as soon as
// either count passes its cap, giving that cap + 1. One pass over the text:
// every element is opened and closed at most once. The pass also stops
// where the text passes one of `layout`'s caps: `cut` (when given) says
// where, and the nesting is that of the text before.
HtmlNesting htmlNesting(QStringView html, HtmlNesting caps, LayoutCaps layout = {}, HtmlCut *cut = nullptr);

// The same for a Markdown page: its HTML, and its quotes and lists (a ">" or
// two blanks of indent at a line's start each count one element). Also one
// pass, and also stops past the caps. The cells of its tables count as
// well: each "|" of a line counts as a cell of one table, and a cut falls at
// the start of the line that passes the cap (or where its HTML does, when
// that comes first).
HtmlNesting markdownNesting(QStringView text, HtmlNesting caps, LayoutCaps layout = {}, HtmlCut *cut = nullptr);

} // namespace platform
