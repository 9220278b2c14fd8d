/*
 * Turns a colour written as text into a COLORREF once, in the constructor; afterwards the object
 * only hands the result back. The constructor looks for a comma, then for a '#', and otherwise
 * takes the text for a name, and passes it to one of three file-local parsers. None of them
 * reports an error: a malformed hex text or an unknown name comes out as 0, which is also the
 * value of black, so a caller cannot tell the two apart. The name parser and namedColorAt share
 * one constant table.
 */
#include "setup/CHtmlColor.h"

#include "platform/system/Numbers.h"

#include <QStringView>

using platform::rgb;

namespace {

// The array takes its size from the header's count, so an extra row does not compile, while a
// missing one would leave a last entry with a null name and colour 0. The alphabetical order
// matters to callers of namedColorAt, which hands rows out by position. Two names may share a
// colour, as Aqua and Cyan do. Greys have one spelling here, LightGrey with an e but DarkGray with
// an a, and the other spelling is not found.
const CHtmlColor::NamedColor kNamedColors[CHtmlColor::kNamedColorCount] = {
    {u"AliceBlue", rgb(240, 248, 255)}, {u"AntiqueWhite", rgb(250, 235, 215)},
    {u"Aqua", rgb(0, 255, 255)}, {u"Aquamarine", rgb(127, 255, 212)},
    {u"Azure", rgb(240, 255, 255)}, {u"Beige", rgb(245, 245, 220)},
    {u"Bisque", rgb(255, 228, 196)}, {u"Black", rgb(0, 0, 0)},
    {u"BlanchedAlmond", rgb(255, 235, 205)}, {u"Blue", rgb(0, 0, 255)},
    {u"BlueViolet", rgb(138, 43, 226)}, {u"Brown", rgb(165, 42, 42)},
    {u"BurlyWood", rgb(222, 184, 135)}, {u"CadetBlue", rgb(95, 158, 160)},
    {u"Chartreuse", rgb(127, 255, 0)}, {u"Chocolate", rgb(210, 105, 30)},
    {u"Coral", rgb(255, 127, 80)}, {u"CornflowerBlue", rgb(100, 149, 237)},
    {u"Cornsilk", rgb(255, 248, 220)}, {u"Crimson", rgb(220, 20, 60)},
    {u"Cyan", rgb(0, 255, 255)}, {u"DarkBlue", rgb(0, 0, 139)},
    {u"DarkCyan", rgb(0, 139, 139)}, {u"DarkGoldenRod", rgb(184, 134, 11)},
    {u"DarkGray", rgb(169, 169, 169)}, {u"DarkGreen", rgb(0, 100, 0)},
    {u"DarkKhaki", rgb(189, 183, 107)}, {u"DarkMagenta", rgb(139, 0, 139)},
    {u"DarkOliveGreen", rgb(85, 107, 47)}, {u"DarkOrange", rgb(255, 140, 0)},
    {u"DarkOrchid", rgb(153, 50, 204)}, {u"DarkRed", rgb(139, 0, 0)},
    {u"DarkSalmon", rgb(233, 150, 122)}, {u"DarkSeaGreen", rgb(143, 188, 143)},
    {u"DarkSlateBlue", rgb(72, 61, 139)}, {u"DarkSlateGray", rgb(47, 79, 79)},
    {u"DarkTurquoise", rgb(0, 206, 209)}, {u"DarkViolet", rgb(148, 0, 211)},
    {u"DeepPink", rgb(255, 20, 147)}, {u"DeepSkyBlue", rgb(0, 191, 255)},
    {u"DimGray", rgb(105, 105, 105)}, {u"DodgerBlue", rgb(30, 144, 255)},
    {u"FireBrick", rgb(178, 34, 34)}, {u"FloralWhite", rgb(255, 250, 240)},
    {u"ForestGreen", rgb(34, 139, 34)}, {u"Fuchsia", rgb(255, 0, 255)},
    {u"Gainsboro", rgb(220, 220, 220)}, {u"GhostWhite", rgb(248, 248, 255)},
    {u"Gold", rgb(255, 215, 0)}, {u"GoldenRod", rgb(218, 165, 32)},
    {u"Gray", rgb(128, 128, 128)}, {u"Green", rgb(0, 128, 0)},
    {u"GreenYellow", rgb(173, 255, 47)}, {u"HoneyDew", rgb(240, 255, 240)},
    {u"HotPink", rgb(255, 105, 180)}, {u"IndianRed", rgb(205, 92, 92)},
    {u"Indigo", rgb(75, 0, 130)}, {u"Ivory", rgb(255, 255, 240)},
    {u"Khaki", rgb(240, 230, 140)}, {u"Lavender", rgb(230, 230, 250)},
    {u"LavenderBlush", rgb(255, 240, 245)}, {u"LawnGreen", rgb(124, 252, 0)},
    {u"LemonChiffon", rgb(255, 250, 205)}, {u"LightBlue", rgb(173, 216, 230)},
    {u"LightCoral", rgb(240, 128, 128)}, {u"LightCyan", rgb(224, 255, 255)},
    {u"LightGoldenRodYellow", rgb(250, 250, 210)}, {u"LightGreen", rgb(144, 238, 144)},
    {u"LightGrey", rgb(211, 211, 211)}, {u"LightPink", rgb(255, 182, 193)},
    {u"LightSalmon", rgb(255, 160, 122)}, {u"LightSeaGreen", rgb(32, 178, 170)},
    {u"LightSkyBlue", rgb(135, 206, 250)}, {u"LightSlateGray", rgb(119, 136, 153)},
    {u"LightSteelBlue", rgb(176, 196, 222)}, {u"LightYellow", rgb(255, 255, 224)},
    {u"Lime", rgb(0, 255, 0)}, {u"LimeGreen", rgb(50, 205, 50)},
    {u"Linen", rgb(250, 240, 230)}, {u"Magenta", rgb(255, 0, 255)},
    {u"Maroon", rgb(128, 0, 0)}, {u"MediumAquaMarine", rgb(102, 205, 170)},
    {u"MediumBlue", rgb(0, 0, 205)}, {u"MediumOrchid", rgb(186, 85, 211)},
    {u"MediumPurple", rgb(147, 112, 219)}, {u"MediumSeaGreen", rgb(60, 179, 113)},
    {u"MediumSlateBlue", rgb(123, 104, 238)}, {u"MediumSpringGreen", rgb(0, 250, 154)},
    {u"MediumTurquoise", rgb(72, 209, 204)}, {u"MediumVioletRed", rgb(199, 21, 133)},
    {u"MidnightBlue", rgb(25, 25, 112)}, {u"MintCream", rgb(245, 255, 250)},
    {u"MistyRose", rgb(255, 228, 225)}, {u"Moccasin", rgb(255, 228, 181)},
    {u"NavajoWhite", rgb(255, 222, 173)}, {u"Navy", rgb(0, 0, 128)},
    {u"OldLace", rgb(253, 245, 230)}, {u"Olive", rgb(128, 128, 0)},
    {u"OliveDrab", rgb(107, 142, 35)}, {u"Orange", rgb(255, 165, 0)},
    {u"OrangeRed", rgb(255, 69, 0)}, {u"Orchid", rgb(218, 112, 214)},
    {u"PaleGoldenRod", rgb(238, 232, 170)}, {u"PaleGreen", rgb(152, 251, 152)},
    {u"PaleTurquoise", rgb(175, 238, 238)}, {u"PaleVioletRed", rgb(219, 112, 147)},
    {u"PapayaWhip", rgb(255, 239, 213)}, {u"PeachPuff", rgb(255, 218, 185)},
    {u"Peru", rgb(205, 133, 63)}, {u"Pink", rgb(255, 192, 203)},
    {u"Plum", rgb(221, 160, 221)}, {u"PowderBlue", rgb(176, 224, 230)},
    {u"Purple", rgb(128, 0, 128)}, {u"Red", rgb(255, 0, 0)},
    {u"RosyBrown", rgb(188, 143, 143)}, {u"RoyalBlue", rgb(65, 105, 225)},
    {u"SaddleBrown", rgb(139, 69, 19)}, {u"Salmon", rgb(250, 128, 114)},
    {u"SandyBrown", rgb(244, 164, 96)}, {u"SeaGreen", rgb(46, 139, 87)},
    {u"SeaShell", rgb(255, 245, 238)}, {u"Sienna", rgb(160, 82, 45)},
    {u"Silver", rgb(192, 192, 192)}, {u"SkyBlue", rgb(135, 206, 235)},
    {u"SlateBlue", rgb(106, 90, 205)}, {u"SlateGray", rgb(112, 128, 144)},
    {u"Snow", rgb(255, 250, 250)}, {u"SpringGreen", rgb(0, 255, 127)},
    {u"SteelBlue", rgb(70, 130, 180)}, {u"Tan", rgb(210, 180, 140)},
    {u"Teal", rgb(0, 128, 128)}, {u"Thistle", rgb(216, 191, 216)},
    {u"Tomato", rgb(255, 99, 71)}, {u"Turquoise", rgb(64, 224, 208)},
    {u"Violet", rgb(238, 130, 238)}, {u"Wheat", rgb(245, 222, 179)},
    {u"White", rgb(255, 255, 255)}, {u"WhiteSmoke", rgb(245, 245, 245)},
    {u"Yellow", rgb(255, 255, 0)}, {u"YellowGreen", rgb(154, 205, 50)},
};

// Gives 0 to 255 for the two-character views parseHex cuts. "7f" gives 7 * 16 + 15 = 127, "1G"
// stops at the G and gives 1, and "G1" gives 0.
int hexPair(QStringView pair)
{
    int value = 0;
    for (const QChar c : pair) {
        const char16_t u = c.unicode();
        // Both letter cases map to the same value, so 'c' and 'C' give 12; -1 marks a character
        // that is no hex digit.
        const int digit = (u >= u'0' && u <= u'9')   ? u - u'0'
                          : (u >= u'a' && u <= u'f') ? u - u'a' + 10
                          : (u >= u'A' && u <= u'F') ? u - u'A' + 10
                                                     : -1;
        if (digit < 0)
            break; // read as far as the digits go, as strtol does
        value = value * 16 + digit;
    }
    return value;
}

// Splits at the first two commas. The constructor calls this only for text with at least one
// comma, so `first` is a real position here.
platform::COLORREF parseTriple(const QString &text)
{
    const qsizetype first = text.indexOf(u',');
    const qsizetype second = text.indexOf(u',', first + 1);
    const int red = platform::num::parseInt(QStringView(text).left(first));
    // This view runs to the end of the text: for "10,20,30" it holds "20,30", so green relies on
    // parseInt stopping at the comma.
    const int green = platform::num::parseInt(QStringView(text).mid(first + 1));
    // Without a second comma `second` is -1, and mid(second + 1) would start at 0 and read red
    // again as blue; the test makes blue 0 instead.
    const int blue = second < 0 ? 0 : platform::num::parseInt(QStringView(text).mid(second + 1));
    return rgb(red, green, blue); // each cut to its low 8 bits
}

// Wants '#' and six characters with nothing around them: the short "#F80" and a "#FF8000" with a
// leading space both give black.
platform::COLORREF parseHex(const QString &text)
{
    // The length is tested first, so text[0] is not read from an empty text and the three pairs
    // below are complete.
    if (text.size() != 7 || text[0] != u'#')
        return 0;
    const QStringView v(text);
    // "#FF8000" is cut into "FF", "80" and "00", giving 255, 128 and 0. A bad digit spoils only
    // its own pair.
    return rgb(hexPair(v.mid(1, 2)), hexPair(v.mid(3, 2)), hexPair(v.mid(5, 2)));
}

// Walks the table from the start and compares whole names, ignoring case only: "blue" is found,
// "Blue " with a trailing space is not and gives black.
platform::COLORREF parseName(const QString &text)
{
    for (const auto &entry : kNamedColors)
        if (text.compare(QStringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.color;
    return 0;
}

} // namespace

// The order of the tests settles mixed text: "#10,20,30" has a comma and so goes to parseTriple. A
// '#' anywhere leads to parseHex, which then gives black unless it comes first.
CHtmlColor::CHtmlColor(const QString &text)
{
    if (text.contains(u','))
        m_color = parseTriple(text);
    else if (text.contains(u'#'))
        m_color = parseHex(text);
    else
        m_color = parseName(text);
}

// No range check is made, so `i` must lie between 0 and kNamedColorCount - 1. The reference points
// into the constant table and stays valid for the life of the program.
const CHtmlColor::NamedColor &CHtmlColor::namedColorAt(int i) { return kNamedColors[i]; }
