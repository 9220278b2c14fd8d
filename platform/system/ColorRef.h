#pragma once
// Colours stay COLORREF (0x00BBGGRR) in the API and in files; this is the one
// place that turns them into QColor and back.
#include <QColor>
#include <cstdint>

namespace platform {

using COLORREF = std::uint32_t;

constexpr COLORREF rgb(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int redOf(COLORREF c) { return int(c & 0xFF); }
constexpr int greenOf(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(COLORREF c) { return int((c >> 16) & 0xFF); }

inline QColor toQColor(COLORREF c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
inline COLORREF fromQColor(const QColor &c) { return rgb(c.red(), c.green(), c.blue()); }

} // namespace platform
