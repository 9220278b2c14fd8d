#pragma once
// Format properties the RTF reader stores beside Qt's own, so that what Qt
// cannot express (twips, charsets, original picture bytes, embedded objects)
// goes back out of the writer as it came in.
#include <QTextFormat>

#include <cmath>

namespace platform::richedit::prop {

enum : int {
    // Character formats.
    FontCharset = QTextFormat::UserProperty + 0x5200, // int, \fcharsetN
    FontPitch,      // int, \fprqN
    FontFamilyWord, // QString, "fswiss", "froman", ...
    OffsetTwips,    // int, baseline offset in twips (+ raised)
    // Block formats, in twips as read, so that px rounding does not drift.
    LeftTwips,
    RightTwips,
    FirstTwips,
    BeforeTwips,
    AfterTwips,
    LineTwips,
    TabsTwips, // QList<int>
    // Pictures (on a QTextImageFormat).
    PictWords, // QString: the type words as read, e.g. "\wmetafile8"
    PictHex,   // QString: the data as lower-case hex, kept so writing never re-encodes
    PictW,
    PictH,
    PictWGoal,
    PictHGoal,
    PictScaleX,
    PictScaleY,
    // An embedded object: the whole "{\object ...}" group, written back verbatim.
    ObjectGroup,
    // Tables: the cell right edges of the table's rows, in twips.
    CellsTwips,
};

// A length in twips: the one the reader kept, else the pixels at 96 DPI.
inline int twipsOf(const QTextFormat &format, int property, qreal px)
{
    return format.hasProperty(property) ? format.intProperty(property) : int(std::lround(px * 15));
}

} // namespace platform::richedit::prop
