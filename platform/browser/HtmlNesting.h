#pragma once
// How deeply the elements of a page nest, found in one pass before the page
// goes to Qt's HTML engine. The engine's work grows far faster than the page
// with nesting: each table inside a table cell about doubles the layout's
// work, so a few hundred bytes of nested tables hold the window for minutes,
// and thousands of nested elements of any kind take seconds. A page past
// either cap is never handed over.
#include <QStringView>

namespace platform {

struct HtmlNesting
{
    int elements = 0; // the deepest nesting of elements
    int tables = 0;   // the deepest nesting of tables
};

// The nesting of `html` as Qt's engine builds it, or deeper. The text is
// read as the engine reads it (its quotes, comments and self-closed tags);
// an end tag closes its element and every element left open inside it; a
// cell goes into its row, a row into its table (both made when missing), a
// paragraph or list item after one of its own kind beside it, as the engine
// places them; only br, hr, img and meta hold nothing. Stops as soon as
// either count passes its cap, giving that cap + 1. One pass over the text:
// every element is opened and closed at most once.
HtmlNesting htmlNesting(QStringView html, HtmlNesting caps);

// The same for a Markdown page: its HTML, and its quotes and lists (a ">" or
// two blanks of indent at a line's start each count one element). Also one
// pass, and also stops past the caps.
HtmlNesting markdownNesting(QStringView text, HtmlNesting caps);

} // namespace platform
