#pragma once
// The markup engine of the HTML label, kept apart from painting: it walks the
// markup, keeps the formatting state, word-wraps each run of text and gives
// back what to draw where, asking a measurer for widths and font metrics.
// With a fixed-width measurer every position it gives is predictable, and the
// label paints the result with QPainter.
#include "platform/system/ColorRef.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// A font as the markup changes it. `height` keeps the sign convention of the
// stored font descriptions: negative is the character height in pixels,
// positive the cell height.
struct HtmlFont
{
    QString face;
    int height = -12;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const HtmlFont &) const = default;
};

struct HtmlFontMetrics
{
    int height = 0; // ascent + descent: one line
    int ascent = 0;
    int descent = 0;
};

class HtmlTextMeasurer
{
public:
    virtual ~HtmlTextMeasurer();
    virtual HtmlFontMetrics Metrics(const HtmlFont &font) = 0;
    virtual int Width(const HtmlFont &font, const QString &text) = 0;
};

// One line of a run: `text` drawn with its top-left corner at `pos`.
struct HtmlTextPiece
{
    QPoint pos;
    QString text;
    HtmlFont font;
    platform::COLORREF textColor = 0;
    platform::COLORREF bkColor = 0;
    int width = 0;
    int height = 0;
};

struct HtmlRule
{
    QRect rect;
    platform::COLORREF color = 0;
};

struct HtmlLinkArea
{
    QRect rect;
    QString target; // as written after "<A HREF=", quotes included
};

struct HtmlLayout
{
    QList<HtmlTextPiece> pieces;
    QList<HtmlRule> rules;
    QList<HtmlLinkArea> links;
};

struct HtmlLayoutParams
{
    QRect client;
    int leftMargin = 0;
    int rightMargin = 0;
    HtmlFont font;
    platform::COLORREF textColor = 0;
    platform::COLORREF bkColor = platform::rgb(255, 255, 255);
};

// Lays out `markup` in `params.client`. Linear in the length of the markup:
// each run is measured once and each word once. A tag without its ">" ends
// the layout there; unknown tags come out as text.
HtmlLayout layOutHtml(const QString &markup, const HtmlLayoutParams &params, HtmlTextMeasurer &measurer);

// Font heights and rule widths are kept within this many pixels whatever
// the markup asks for, so that no arithmetic overflows and no text is drawn
// larger than any screen.
inline constexpr int kHtmlMaxPixels = 1000;
