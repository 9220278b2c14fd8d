#pragma once
// A colour written in the HTML label's markup: "r,g,b" in decimal, "#RRGGBB",
// or one of the 140 HTML colour names in any case. Anything else is black.
#include "platform/system/ColorRef.h"

#include <QString>

class CHtmlColor
{
public:
    explicit CHtmlColor(const QString &text);

    platform::COLORREF GetColor() const { return m_color; }

    struct NamedColor
    {
        const char16_t *name;
        platform::COLORREF color;
    };
    static constexpr int kNamedColorCount = 140;
    // The colour names in alphabetical order, from "AliceBlue" to "YellowGreen".
    static const NamedColor &namedColorAt(int i);

private:
    platform::COLORREF m_color = 0;
};
