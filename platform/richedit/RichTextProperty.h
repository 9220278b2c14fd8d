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
    // Tables: the column boundaries shown (the right edges of the row with
    // the most cells), in twips.
    CellsTwips,
    // Table cells (on a QTextTableCellFormat): the cell's own right edge as
    // its row defined it, in twips; cells a row did not define lack it.
    CellRightTwips,
    // Table cells merged from \clmgf/\clmrg parts: each part's right edge.
    CellMergedRights, // QList<int>
    // Lists (on a QTextListFormat): the first number, which Qt 6.4 cannot
    // show but the writer keeps.
    ListStart,
};

// A length in twips: the one the reader kept, else the pixels at 96 DPI.
inline int twipsOf(const QTextFormat &format, int property, qreal px)
{
    return format.hasProperty(property) ? format.intProperty(property) : int(std::lround(px * 15));
}

} // namespace platform::richedit::prop
