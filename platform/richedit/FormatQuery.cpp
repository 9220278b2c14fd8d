/*
 * Translates between the CharFormat record and Qt's character formats. read fills a whole record
 * from one format, over merges the records of a selection's fragments and clears the mask bits
 * they disagree on, and apply writes only the masked fields back. The vertical offset is held
 * twice, as twips in a property of its own and as Qt's percentage, and apply keeps the two in
 * step. A format without a point size is taken to have defaultPoints.
 */
#include "platform/richedit/FormatQuery.h"

#include "platform/richedit/AgreedMask.h"
#include "platform/richedit/RichTextProperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace platform::richedit {

namespace {

// Each CFM_ bit here equals its CFE_ bit, so the same value can compare dwEffects and clear
// dwMask.
constexpr std::uint32_t kEffectBits[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT};
// The fields a selection's runs are compared on one by one; the effects and
// the colour have rules of their own.
constexpr std::tuple kCharFields{
    MaskedField{&CharFormat::yHeight, CFM_SIZE}, MaskedField{&CharFormat::yOffset, CFM_OFFSET},
    MaskedField{&CharFormat::szFaceName, CFM_FACE}, MaskedField{&CharFormat::bCharSet, CFM_CHARSET}};

qreal pointsOf(const QTextCharFormat &f, qreal defaultPoints)
{
    // Qt returns 0 when the format sets no point size.
    const qreal p = f.fontPointSize();
    return p > 0 ? p : defaultPoints;
}

int offsetTwipsOf(const QTextCharFormat &f, qreal points)
{
    // The stored twips are exact, so they win over Qt's percentage. Without them the percentage is
    // converted: 50 percent at 12 points is 50 * 12 * 20 / 100 = 120 twips.
    if (f.hasProperty(prop::OffsetTwips))
        return f.intProperty(prop::OffsetTwips);
    return int(std::lround(f.baselineOffset() * points * 20 / 100));
}

} // namespace

CharFormat FormatQuery::read(const QTextCharFormat &f, qreal defaultPoints)
{
    CharFormat c;
    // A single format always agrees with itself, so every field is marked as given; over takes
    // bits away later.
    c.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_COLOR
        | CFM_CHARSET;
    const qreal points = pointsOf(f, defaultPoints);
    // Demi-bold and heavier count as bold, while apply writes plain Bold, so a demi-bold weight
    // does not survive a round trip.
    if (f.fontWeight() >= QFont::DemiBold)
        c.dwEffects |= CFE_BOLD;
    if (f.fontItalic())
        c.dwEffects |= CFE_ITALIC;
    if (f.fontUnderline())
        c.dwEffects |= CFE_UNDERLINE;
    if (f.fontStrikeOut())
        c.dwEffects |= CFE_STRIKEOUT;
    // Without a brush crTextColor stays 0, the same as explicit black; only CFE_AUTOCOLOR tells
    // the two apart.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        c.crTextColor = fromQColor(f.foreground().color());
    else
        c.dwEffects |= CFE_AUTOCOLOR;
    c.yHeight = int(std::lround(points * 20));
    c.yOffset = offsetTwipsOf(f, points);
    // With no family set, value(0) gives an empty name.
    c.szFaceName = f.fontFamilies().toStringList().value(0).left(kMaxFaceLength);
    c.bCharSet = std::uint8_t(f.intProperty(prop::FontCharset));
    c.bPitchAndFamily = std::uint8_t(f.intProperty(prop::FontPitch));
    return c;
}

// The first fragment's record is the base, and later ones only clear mask bits. A field they
// disagree on still holds the first fragment's value, so callers must check dwMask before using
// it. The pitch and family byte has no mask bit and is simply the first fragment's.
CharFormat FormatQuery::over(const QTextCursor &selection, qreal defaultPoints)
{
    if (!selection.hasSelection()) {
        // The caret's format is that of the character before it, or the
        // insertion format the cursor carries.
        return read(selection.charFormat(), defaultPoints);
    }
    const int from = selection.selectionStart(), to = selection.selectionEnd();
    const QTextDocument *doc = selection.document();
    bool first = true;
    CharFormat all;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // The selection is half open: for 5 to 10, a fragment covering 0 to 5 and one starting
            // at 10 are both left out.
            if (!frag.isValid() || frag.position() + frag.length() <= from || frag.position() >= to)
                continue;
            const CharFormat one = read(frag.charFormat(), defaultPoints);
            if (first) {
                all = one;
                first = false;
                continue;
            }
            for (std::uint32_t bit : kEffectBits)
                if ((all.dwEffects ^ one.dwEffects) & bit)
                    all.dwMask &= ~bit;
            keepAgreedBits(all, one, kCharFields);
            if ((all.dwEffects ^ one.dwEffects) & CFE_AUTOCOLOR || all.crTextColor != one.crTextColor)
                all.dwMask &= ~CFM_COLOR;
        }
    }
    // A selection holding only a paragraph break has no fragments, so the cursor's own format
    // answers instead.
    return first ? read(selection.charFormat(), defaultPoints) : all;
}

void FormatQuery::apply(const CharFormat &c, QTextCharFormat &f, qreal defaultPoints)
{
    // Taken before the size is written, so the end of the method can tell whether the size
    // changed.
    const qreal before = pointsOf(f, defaultPoints);
    if (c.dwMask & CFM_BOLD)
        f.setFontWeight(c.dwEffects & CFE_BOLD ? QFont::Bold : QFont::Normal);
    if (c.dwMask & CFM_ITALIC)
        f.setFontItalic(c.dwEffects & CFE_ITALIC);
    if (c.dwMask & CFM_UNDERLINE)
        f.setFontUnderline(c.dwEffects & CFE_UNDERLINE);
    if (c.dwMask & CFM_STRIKEOUT)
        f.setFontStrikeOut(c.dwEffects & CFE_STRIKEOUT);
    if (c.dwMask & CFM_SIZE && c.yHeight > 0)
        f.setFontPointSize(c.yHeight / 20.0);
    if (c.dwMask & CFM_FACE) {
        f.setFontFamilies(QStringList{c.szFaceName.left(kMaxFaceLength)});
        // A new face: its charset and family are no longer known, unless given.
        f.clearProperty(prop::FontCharset);
        // The clearing has to come before the charset is written below, or a charset given along
        // with the face would be lost.
        f.clearProperty(prop::FontPitch);
        f.clearProperty(prop::FontFamilyWord);
    }
    if (c.dwMask & CFM_CHARSET)
        f.setProperty(prop::FontCharset, int(c.bCharSet));
    if (c.dwMask & CFM_COLOR) {
        if (c.dwEffects & CFE_AUTOCOLOR)
            f.clearForeground();
        else
            f.setForeground(toQColor(c.crTextColor));
    }
    const qreal points = pointsOf(f, defaultPoints);
    int offset = f.hasProperty(prop::OffsetTwips) ? f.intProperty(prop::OffsetTwips) : 0;
    if (c.dwMask & CFM_OFFSET)
        offset = c.yOffset;
    if (offset == 0) {
        f.clearProperty(prop::OffsetTwips);
        f.clearProperty(QTextFormat::TextBaselineOffset);
    } else if (c.dwMask & CFM_OFFSET || points != before) {
        // Qt keeps the offset as a share of the height: it follows the size.
        f.setProperty(prop::OffsetTwips, offset);
        // The percentage is worked out from the new size: 120 twips is 50 percent at 12 points,
        // and after a change to 24 points it becomes 100 * 120 / 480 = 25, so the text stays
        // raised by the same distance.
        f.setBaselineOffset(100.0 * offset / (points * 20));
    }
}

} // namespace platform::richedit
