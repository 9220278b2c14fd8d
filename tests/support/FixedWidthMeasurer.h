#pragma once
// A measurer for the HTML label's markup engine whose numbers are easy to
// follow: every character is half the font's height wide, the ascent is the
// height and the descent a quarter of it. It also counts the characters it
// was asked to measure, which shows whether a layout stays linear.
#include "setup/HtmlLayout.h"

#include <cstdlib>

class FixedWidthMeasurer final : public HtmlTextMeasurer
{
public:
    static int Em(const HtmlFont &font) { return std::max(1, std::abs(font.height)); }

    HtmlFontMetrics Metrics(const HtmlFont &font) override
    {
        const int em = Em(font);
        return {em + em / 4, em, em / 4};
    }
    int Width(const HtmlFont &font, const QString &text) override
    {
        measured += text.size();
        return int(text.size()) * (Em(font) / 2);
    }

    qint64 measured = 0;
};
