/*
 * Turns a QTextDocument, or the selected part of one, into RTF text. A first pass over the text
 * fragments fills the font and colour tables, the header prints them, and then a walk over frames,
 * tables, cells and paragraphs appends the body to one string. That order matters: an entry added
 * after the header would have a number but no place in the printed table. The walk remembers the
 * character format, the paragraph words and the list in force, and writes a control word where the
 * next piece differs. A selection is first copied into a document of its own, while images are
 * still looked up in the source document.
 */
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/CodePage.h"
#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RichTextProperty.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace platform::richedit {

namespace {

// One entry of the font table. Equality looks at face and charset alone, so formats that differ in
// pitch or family word share the entry, and the first one met supplies those two.
struct FontKey
{
    QString face;
    int charset = 0;
    // -1 means unknown: the header then leaves out \fprq.
    int pitch = -1;
    // Kept without its backslash, which the header adds; when empty, \fnil is written.
    QString familyWord;
    bool operator==(const FontKey &o) const { return face == o.face && charset == o.charset; }
};

// The character format in RTF's own units. The defaults are what a reader assumes after the header
// (font 0, 24 half-points or 12 points, everything off), so a first run in that format needs no
// words at all.
struct RunState
{
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    // 0 is the automatic colour; entries of the colour table count from 1.
    int fg = 0, bg = 0;
    int offset = 0; // half-points
    // 0 is normal, 1 superscript, 2 subscript.
    int vertical = 0;
};

// True when the Symbol encoding gives the byte the same character as ASCII does. The cast keeps 8
// bits, so callers must pass a value below 0x100; writeChar() asks for ASCII.
bool symbolIdentity(char16_t u)
{
    return CodePage::symbol(uchar(u), true).unicode() == u;
}

// Writes one document once: the output and the remembered state pile up in the members, so a
// second run() on the same object would append to the first. Both documents are held by reference
// and must outlive it.
class Writer
{
public:
    Writer(const QTextDocument &doc, const QTextDocument &resources, RtfWriter::Mode mode)
        : m_doc(doc), m_resources(resources), m_mode(mode)
    {
    }
    QString run();

private:
    void collect();
    int fontIndex(const QTextCharFormat &f);
    FontKey fontKeyOf(const QTextCharFormat &f) const;
    int colorIndex(const QColor &c);
    RunState stateOf(const QTextCharFormat &f);

    // Leaves the word open and notes that a delimiter is owed. A following backslash or brace ends
    // the word by itself, so bold and italic in a row give \b\i, while text after them gives "\b\i
    // text".
    void word(const QString &w)
    {
        m_out += u'\\';
        m_out += w;
        m_needSpace = true;
    }
    void word(const char *w, int value) { word(QLatin1String(w) + QString::number(value)); }
    // Pays the owed delimiter. A reader swallows one space after a control word, so it doesn't
    // show; without it, letters or digits that follow would be read as part of the word.
    void blank()
    {
        if (m_needSpace)
            m_out += u' ';
        m_needSpace = false;
    }
    // The text must not end in an open control word, because no delimiter is noted for what comes
    // after it.
    void raw(const QString &text)
    {
        blank();
        m_out += text;
    }

    void writeHeader();
    void writeItems(QTextFrame::iterator it, int depth, bool inCell);
    void writeBlock(const QTextBlock &block, int depth, bool lastInCell);
    void writeListMark(const QTextBlock &block, bool newPara);
    void writeTable(const QTextTable *table, int depth);
    void endCell(int depth);
    // Writes a paragraph's words unless the previous paragraph had the same
    // (Rich Edit's habit); true when written.
    bool startPara(const QString &words);
    QString paraWords(const QTextBlock &block, int depth);
    void switchTo(const RunState &s);
    void writeText(const QString &text, const QTextCharFormat &f);
    void writeChar(QChar c, bool symbolFont);
    bool readsAsItself(char16_t u) const;
    void writePicture(const QTextImageFormat &f);
    void openLink(const QString &href);
    void closeLink();

    const QTextDocument &m_doc;
    const QTextDocument &m_resources;
    RtfWriter::Mode m_mode;
    QString m_out;
    // True while the output ends in a control word that text may not touch directly.
    bool m_needSpace = false;
    // The position in this list is the number used with \f.
    QList<FontKey> m_fonts;
    QList<QColor> m_colors;
    // -1 when no paragraph is in a list. During collect() a 0 merely marks that a list was seen;
    // afterwards it is the font's real index.
    int m_symbolFont = -1;
    int m_runCodePage = 1252; // of the text being written
    // The format a reader has in force at the end of the output so far. It must follow each group
    // that closes, as closeLink() does.
    RunState m_state;
    RunState m_linkSaved;
    // The address of the field now open, empty when none is.
    QString m_link;
    QString m_lastPara;
    // The list of the latest item written, or null once a paragraph comes after which no list goes
    // on.
    const QTextList *m_openList = nullptr;
    // The lists, at any level, that have items after the paragraph written.
    std::vector<const QTextList *> m_liveLists;
    bool m_listInterrupted = false; // paragraphs of no list came since m_openList's last item
};

// Depth 0 is the body, 1 a table, 2 a table within a cell: "", \intbl and \intbl\itap2.
QString tableWords(int depth)
{
    if (depth <= 0)
        return {};
    return depth == 1 ? QStringLiteral("\\intbl") : QStringLiteral("\\intbl\\itap%1").arg(depth);
}

// Styles not named here, the discs and squares among them, are written as bullets.
bool isNumbered(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha
        || style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman
        || style == QTextListFormat::ListUpperRoman;
}

// The number of item `n` (from 1) as the list style shows it.
QString listNumber(QTextListFormat::Style style, int n)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        QString letters;
        // Letters have no zero digit, hence the v - 1 in both places. For 28: 27 % 26 = 1 gives
        // "b", then 27 / 26 = 1 gives "a" in front, so "ab". A number below 1 shows as "a".
        for (int v = std::max(n, 1); v > 0; v = (v - 1) / 26)
            letters.prepend(QChar(u'a' + (v - 1) % 26));
        return style == QTextListFormat::ListUpperAlpha ? letters.toUpper() : letters;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        // Roman letters reach 3999; anything outside that range is shown in decimal.
        if (n <= 0 || n >= 4000)
            return QString::number(n);
        // Largest first, with the subtractive pairs as values of their own, so taking the biggest
        // that fits is enough: 14 takes 10 and then 4, giving "xiv".
        static const std::pair<int, const char *> kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                              {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                              {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                              {1, "i"}};
        QString roman;
        for (const auto &[value, text] : kRoman)
            for (; n >= value; n -= value)
                roman += QLatin1String(text);
        return style == QTextListFormat::ListUpperRoman ? roman.toUpper() : roman;
    }
    default:
        return QString::number(n);
    }
}

// Gives the word without its backslash. Decimal is the default as well as the answer for any style
// that isn't a letter or Roman one.
const char *pnStyleWord(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha: return "pnlcltr";
    case QTextListFormat::ListUpperAlpha: return "pnucltr";
    case QTextListFormat::ListLowerRoman: return "pnlcrm";
    case QTextListFormat::ListUpperRoman: return "pnucrm";
    default: return "pndec";
    }
}

FontKey Writer::fontKeyOf(const QTextCharFormat &f) const
{
    FontKey key;
    const QStringList families = f.fontFamilies().toStringList();
    // An RTF font entry has one face, so the first family of the format stands for the whole list.
    key.face = families.isEmpty() ? m_doc.defaultFont().family() : families.first();
    key.charset = f.hasProperty(prop::FontCharset) ? f.intProperty(prop::FontCharset) : 0;
    key.pitch = f.hasProperty(prop::FontPitch) ? f.intProperty(prop::FontPitch) : -1;
    key.familyWord = f.hasProperty(prop::FontFamilyWord) ? f.stringProperty(prop::FontFamilyWord) : QString();
    return key;
}

// Looks the font up and appends it when new. While the body is written each lookup must hit an
// entry made by collect(), since the printed table can't grow any more.
int Writer::fontIndex(const QTextCharFormat &f)
{
    const FontKey key = fontKeyOf(f);
    qsizetype i = m_fonts.indexOf(key);
    if (i < 0) {
        m_fonts.append(key);
        i = m_fonts.size() - 1;
    }
    return int(i);
}

int Writer::colorIndex(const QColor &c)
{
    // QColor compares its colour model too, so everything is brought to RGB before the search.
    const QColor rgb = c.toRgb();
    qsizetype i = m_colors.indexOf(rgb);
    if (i < 0) {
        m_colors.append(rgb);
        i = m_colors.size() - 1;
    }
    // One more than the position, because the table starts with an empty entry for the automatic
    // colour.
    return int(i) + 1;
}

// Besides translating the format, this enters its font and colours in the tables. collect() calls
// it for that effect alone.
RunState Writer::stateOf(const QTextCharFormat &f)
{
    RunState s;
    s.font = fontIndex(f);
    qreal points = f.fontPointSize();
    // A format without a point size takes the document's; that one is negative when the default
    // font is sized in pixels, and then 12 points are used.
    if (points <= 0)
        points = m_doc.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    // RTF sizes are whole half-points: 10.5 points become 21. The minimum of 1 keeps a tiny size
    // from rounding to 0.
    s.halfPoints = std::max(1, int(std::lround(points * 2)));
    // \b is on or off, so weights from DemiBold up count as bold and the rest as normal.
    s.bold = f.fontWeight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strike = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s.fg = colorIndex(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s.bg = colorIndex(f.background().color());
    // Twips kept from reading win over Qt's offset; 60 twips are 6 half-points. Qt's own offset is
    // a percentage of the font size: 25 at 24 half-points is also 6. The sign survives, negative
    // meaning lowered.
    if (f.hasProperty(prop::OffsetTwips))
        s.offset = int(std::lround(f.intProperty(prop::OffsetTwips) / 10.0));
    else if (f.baselineOffset() != 0)
        s.offset = int(std::lround(f.baselineOffset() * s.halfPoints / 100.0));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s.vertical = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s.vertical = 2;
    return s;
}

void Writer::collect()
{
    // Fonts and colours in order of first use, so the tables come out the
    // same for the same document.
    bool anyText = false;
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList())
            m_symbolFont = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Pictures are written without character format words, so their fonts and colours
            // would only fill the tables with unused entries.
            if (frag.isValid() && !frag.charFormat().isImageFormat()) {
                stateOf(frag.charFormat());
                anyText = true;
            }
        }
    }
    // The header names font 0 as the default, so the table needs an entry even when there is no
    // text.
    if (!anyText)
        fontIndex(QTextCharFormat());
    // Added last so that the fonts of the text keep the first numbers. If the text already uses
    // Symbol with charset 2, that entry is found and shared.
    if (m_symbolFont == 0) {
        QTextCharFormat symbol;
        symbol.setFontFamilies(QStringList{QStringLiteral("Symbol")});
        symbol.setProperty(prop::FontCharset, 2);
        m_symbolFont = fontIndex(symbol);
    }
}

void Writer::writeHeader()
{
    m_out += QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const FontKey &font = m_fonts[i];
        m_out += QLatin1String("{\\f") + QString::number(i) + u'\\'
            + (font.familyWord.isEmpty() ? QStringLiteral("fnil") : font.familyWord);
        if (font.pitch >= 0)
            m_out += QLatin1String("\\fprq") + QString::number(font.pitch);
        m_out += QLatin1String("\\fcharset") + QString::number(font.charset) + u' ';
        // The space after \fcharset is already written, so the face must not get a second one,
        // which would become part of the name.
        m_needSpace = false;
        // A semicolon ends a font entry, so one inside a face is dropped. The other characters are
        // escaped as in the text.
        for (QChar c : font.face)
            if (c != u';')
                writeChar(c, false);
        blank();
        m_out += QLatin1String(";}");
    }
    m_out += QLatin1String("}\r\n");
    if (!m_colors.isEmpty()) {
        // The lone semicolon is entry 0, the automatic colour, which is why colorIndex() counts
        // from 1.
        m_out += QLatin1String("{\\colortbl ;");
        for (const QColor &c : std::as_const(m_colors))
            m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        m_out += QLatin1String("}\r\n");
    }
    m_needSpace = false;
    word(QStringLiteral("viewkind4"));
    word(QStringLiteral("uc1"));
    m_state = RunState{};
}

// Starts from \pard, so the result describes the paragraph completely and owes nothing to the one
// before. That is what lets startPara() compare two paragraphs as plain strings.
QString Writer::paraWords(const QTextBlock &block, int depth)
{
    const QTextBlockFormat f = block.blockFormat();
    QString w = QStringLiteral("\\pard") + tableWords(depth);
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        w += QLatin1String("\\qr");
    else if (a & Qt::AlignHCenter)
        w += QLatin1String("\\qc");
    else if (a & Qt::AlignJustify)
        w += QLatin1String("\\qj");
    const auto add = [&w, &f](const char *name, int property, qreal px) {
        // Zero is what \pard has just set, so it needs no word.
        const int v = prop::twipsOf(f, property, px);
        if (v != 0)
            w += u'\\' + QLatin1String(name) + QString::number(v);
    };
    add("fi", prop::FirstTwips, f.textIndent());
    add("li", prop::LeftTwips, f.leftMargin());
    add("ri", prop::RightTwips, f.rightMargin());
    add("sb", prop::BeforeTwips, f.topMargin());
    add("sa", prop::AfterTwips, f.bottomMargin());
    if (f.hasProperty(prop::LineTwips))
        w += QLatin1String("\\sl") + QString::number(f.intProperty(prop::LineTwips));
    if (f.hasProperty(prop::TabsTwips)) {
        for (const QVariant &t : f.property(prop::TabsTwips).toList())
            w += QLatin1String("\\tx") + QString::number(t.toInt());
    } else {
        // Qt positions are pixels at 96 to the inch, 15 twips each: a tab at 48 becomes \tx720,
        // half an inch. Tabs kept in twips are written as they are, which avoids rounding them.
        for (const QTextOption::Tab &t : f.tabPositions())
            w += QLatin1String("\\tx") + QString::number(std::lround(t.position * 15));
    }
    return w;
}

// Writes words for the differences between the format in force and the wanted one, then takes the
// wanted one as in force. The last word stays open for the text that follows.
void Writer::switchTo(const RunState &s)
{
    RunState &c = m_state;
    if (s.font != c.font)
        word("f", s.font);
    if (s.halfPoints != c.halfPoints)
        word("fs", s.halfPoints);
    const auto toggle = [this](bool want, bool have, const char *onWord, const char *offWord) {
        if (want != have)
            word(QLatin1String(want ? onWord : offWord));
    };
    toggle(s.bold, c.bold, "b", "b0");
    toggle(s.italic, c.italic, "i", "i0");
    toggle(s.underline, c.underline, "ul", "ulnone");
    toggle(s.strike, c.strike, "strike", "strike0");
    if (s.fg != c.fg)
        word("cf", s.fg);
    if (s.bg != c.bg)
        word("highlight", s.bg);
    if (s.offset != c.offset) {
        if (s.offset >= 0)
            word("up", s.offset);
        else
            word("dn", -s.offset);
    }
    if (s.vertical != c.vertical)
        word(QLatin1String(s.vertical == 1 ? "super" : s.vertical == 2 ? "sub" : "nosupersub"));
    c = s;
}

// Whether the byte `u` (0x80 to 0xFF) reads back as the character U+00uu in
// the code page of the text being written.
bool Writer::readsAsItself(char16_t u) const
{
    if (m_runCodePage == 1252)
        return u >= 0xA0; // 0x80 to 0x9F are the quotes, dashes and the euro
    if (m_runCodePage == CodePage::Symbol)
        return false;
    return CodePage::decode(QByteArray(1, char(u)), m_runCodePage) == QString(QChar(u));
}

// Writes one UTF-16 unit. A character beyond U+FFFF arrives as two surrogates and goes out as two
// units, which a reader joins again.
void Writer::writeChar(QChar c, bool symbolFont)
{
    const char16_t u = c.unicode();
    switch (u) {
    // These three are RTF's own syntax; unescaped, they would start a word or upset the nesting of
    // groups.
    case u'\\':
    case u'{':
    case u'}':
        blank();
        m_out += u'\\';
        m_out += c;
        return;
    case u'\t':
        word(QStringLiteral("tab"));
        return;
    case 0x2028:
        word(QStringLiteral("line"));
        return;
    case 0xFFFC:
    case 0x2029:
        return;
    default:
        break;
    }
    if (u < 0x20)
        return;
    // In a symbol font the reader maps ASCII through the Symbol encoding, so
    // letters typed there go as \u to stay themselves. Code units 0x80 to
    // 0xFF of an RTF text are bytes of its code page: such a character is
    // written as itself only where that byte reads back as the character.
    const bool asUnicode = u >= 0x80 ? m_mode == RtfWriter::Mode::Interchange || (u <= 0xFF && !readsAsItself(u))
                                     : symbolFont && !symbolIdentity(u);
    if (asUnicode) {
        m_out += QLatin1String("\\u") + QString::number(u > 32767 ? int(u) - 65536 : int(u)) + u'?';
        m_needSpace = false;
        return;
    }
    blank();
    m_out += c;
}

// The code page must be set before the loop, because writeChar() decides by it which characters
// may go out as single units.
void Writer::writeText(const QString &text, const QTextCharFormat &f)
{
    switchTo(stateOf(f));
    const bool symbolFont = f.hasProperty(prop::FontCharset) && f.intProperty(prop::FontCharset) == 2;
    const int own = f.hasProperty(prop::FontCharset) ? CodePage::forCharset(f.intProperty(prop::FontCharset))
                                                      : CodePage::Default;
    m_runCodePage = own == CodePage::Default ? 1252 : own; // the header says 1252
    for (QChar c : text)
        writeChar(c, symbolFont);
}

// Takes the first source there is: the kept group of an embedded object word for word, then the
// kept hex of the picture, then the image itself. The first two give back the bytes as they were,
// without decoding or recompressing.
void Writer::writePicture(const QTextImageFormat &f)
{
    if (f.hasProperty(prop::ObjectGroup)) {
        raw(f.stringProperty(prop::ObjectGroup));
        return;
    }
    QString words = f.stringProperty(prop::PictWords);
    QString hex = f.stringProperty(prop::PictHex);
    int picw = f.intProperty(prop::PictW), pich = f.intProperty(prop::PictH);
    int goalw = f.intProperty(prop::PictWGoal), goalh = f.intProperty(prop::PictHGoal);
    // Scales are percentages; 100 means unscaled and gets no word further down.
    const int scalex = f.hasProperty(prop::PictScaleX) ? f.intProperty(prop::PictScaleX) : 100;
    const int scaley = f.hasProperty(prop::PictScaleY) ? f.intProperty(prop::PictScaleY) : 100;
    if (hex.isEmpty()) {
        // A picture that came in as an image (pasted): written as PNG.
        const QImage image = m_resources.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        // Without an image there is nothing to encode, and the picture is left out of the text.
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        hex = QString::fromLatin1(png.toHex());
        words = QStringLiteral("\\pngblip");
        // \picw and \pich are the image's pixels, the goals its shown size in twips: an image 200
        // wide shown at 100 gets \picw200 and \picwgoal1500. A format without a size uses the
        // image's own.
        picw = image.width();
        pich = image.height();
        goalw = int(std::lround((f.width() > 0 ? f.width() : image.width()) * 15));
        goalh = int(std::lround((f.height() > 0 ? f.height() : image.height()) * 15));
    }
    QString group = QLatin1String("{\\pict") + words + QStringLiteral("\\picw%1\\pich%2").arg(picw).arg(pich);
    if (goalw > 0)
        group += QLatin1String("\\picwgoal") + QString::number(goalw);
    if (goalh > 0)
        group += QLatin1String("\\pichgoal") + QString::number(goalh);
    if (scalex != 100)
        group += QLatin1String("\\picscalex") + QString::number(scalex);
    if (scaley != 100)
        group += QLatin1String("\\picscaley") + QString::number(scaley);
    // The words follow \pict directly, so they bring their own backslash. The space ends the last
    // number, which the hex digits would otherwise lengthen.
    raw(group + u' ' + hex + u'}');
}

// Opens a field and stops inside its result group, so that the runs written next become the
// visible text of the link. closeLink() must follow before the paragraph ends.
void Writer::openLink(const QString &href)
{
    // A link to a place in the text ("#name") is a \l switch, not an address.
    const bool place = href.startsWith(u'#');
    QString target;
    for (QChar c : place ? href.mid(1) : href) {
        // The address stands between quotes in the field, so a quote within it would end it early.
        // RTF's own characters are escaped as in the text, and control characters are dropped.
        if (c == u'"')
            target += QLatin1String("%22");
        else if (c == u'\\' || c == u'{' || c == u'}')
            target += u'\\' + QString(c);
        else if (c.unicode() >= 0x80
                 && (m_mode == RtfWriter::Mode::Interchange || (c.unicode() <= 0xFF && !readsAsItself(c.unicode()))))
            target += QLatin1String("\\u") + QString::number(c.unicode() > 32767 ? int(c.unicode()) - 65536 : int(c.unicode())) + u'?';
        else if (c.unicode() >= 0x20)
            target += c;
    }
    // The backslash of the switch is itself escaped in RTF: "#top" gives HYPERLINK \\l "top",
    // without the number sign.
    raw(QLatin1String(place ? "{\\field{\\*\\fldinst{HYPERLINK \\\\l \"" : "{\\field{\\*\\fldinst{HYPERLINK \"") + target
        + QLatin1String("\"}}{\\fldrslt{"));
    // Taken before any linked text changes the format, since this is what a reader returns to when
    // the groups close.
    m_linkSaved = m_state;
    m_link = href;
}

// Does nothing when no link is open, so it may be called at every change of address and at each
// paragraph's end.
void Writer::closeLink()
{
    if (m_link.isEmpty())
        return;
    // Ends the inner result group, \fldrslt and \field, in that order; a brace also ends any open
    // word.
    m_out += QLatin1String("}}}");
    m_needSpace = false;
    m_state = m_linkSaved; // the groups put the format back
    m_link.clear();
}

// Writes what a paragraph needs for its list, after its own words and before its text. `newPara`
// tells that \pard was just written, which resets the list for a reader, so the description has to
// be given again.
void Writer::writeListMark(const QTextBlock &block, bool newPara)
{
    const QTextList *list = block.textList();
    if (!list) {
        // A paragraph between two items of one list (at any level) goes on
        // with the item before it: the next item keeps its number.
        std::erase_if(m_liveLists, [&](const QTextList *open) {
            // The list's last item lies above this paragraph, so nothing of it can follow.
            return block.position() > open->item(open->count() - 1).position();
        });
        if (!m_liveLists.empty()) {
            raw(QStringLiteral("{\\*\\pn\\pnlvlcont}"));
            // Makes the next item repeat the description, even when its list and paragraph words
            // are unchanged.
            m_listInterrupted = true;
        } else {
            // No list goes on below, so the next item of any list starts with a description.
            m_openList = nullptr;
        }
        return;
    }
    if (std::find(m_liveLists.begin(), m_liveLists.end(), list) == m_liveLists.end())
        m_liveLists.push_back(list);
    // An item straight after another of the same list with the same paragraph words needs its
    // rendered mark alone.
    const bool fresh = newPara || list != m_openList || m_listInterrupted;
    m_openList = list;
    m_listInterrupted = false;
    const QTextListFormat lf = list->format();
    // Rich Edit's own list groups: the list's description, and the rendered
    // mark that readers without lists show instead.
    if (!isNumbered(lf.style())) {
        if (m_symbolFont < 0)
            return;
        // A bullet deeper than the first level gives its level first; the
        // bullet word after it is what readers show.
        const QString level = lf.indent() > 1 ? QStringLiteral("\\pnlvl%1").arg(lf.indent()) : QString();
        if (fresh)
            raw(QStringLiteral("{\\*\\pn%1\\pnlvlblt\\pnf%2\\pnindent0{\\pntxtb\\'B7}}").arg(level).arg(m_symbolFont));
        // Byte B7 is a bullet in the Symbol font, which is why collect() adds that font for any
        // document with a list.
        raw(QStringLiteral("{\\pntext\\f%1\\'B7\\tab}").arg(m_symbolFont));
        return;
    }
    const int start = lf.hasProperty(prop::ListStart) ? lf.intProperty(prop::ListStart) : 1;
    // Qt shows "." after the number unless the list says otherwise.
    const QString suffix = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
    // Sends prefix and suffix through writeChar(), so a brace or a letter outside ASCII in them is
    // escaped. The head is an open control word, hence the delimiter owed at the start.
    const auto group = [this](const char *head, const QString &text, bool tab) {
        blank();
        m_out += QLatin1String(head);
        m_needSpace = true;
        for (QChar c : text)
            writeChar(c, false);
        if (tab)
            word(QStringLiteral("tab"));
        m_out += u'}';
        m_needSpace = false;
    };
    if (fresh) {
        blank();
        m_out += QLatin1String("{\\*\\pn");
        m_out += lf.indent() > 1 ? QStringLiteral("\\pnlvl%1").arg(lf.indent()) : QStringLiteral("\\pnlvlbody");
        // \pnstart gives the first number of the list, also when the description is repeated in
        // the middle; the item's own number stands in \pntext.
        m_out += QStringLiteral("\\pnindent0\\pnstart%1\\%2").arg(start).arg(QLatin1String(pnStyleWord(lf.style())));
        m_needSpace = false;
        if (!lf.numberPrefix().isEmpty())
            group("{\\pntxtb", lf.numberPrefix(), false);
        if (!suffix.isEmpty())
            group("{\\pntxta", suffix, false);
        m_out += u'}';
        m_needSpace = false;
    }
    // itemNumber() counts from 0: the third item of a lower-case letter list starting at 3 is 3 +
    // 2 = 5, shown as "e.".
    group("{\\pntext", lf.numberPrefix() + listNumber(lf.style(), start + list->itemNumber(block)) + suffix, true);
}

// Writes one paragraph: its words, list mark, runs and end. In the last paragraph of a cell the
// cell mark takes the place of \par, which would otherwise add an empty paragraph to the cell.
void Writer::writeBlock(const QTextBlock &block, int depth, bool lastInCell)
{
    // startPara() runs first, being an argument, so \pard comes before the list groups and can't
    // undo them.
    writeListMark(block, startPara(paraWords(block, depth)));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat f = frag.charFormat();
        // Addresses are written in Interchange mode; in other modes the link's text goes out as
        // ordinary text.
        const QString href = m_mode == RtfWriter::Mode::Interchange && f.isAnchor() ? f.anchorHref() : QString();
        // Fragments next to each other with one address stay in one field, even when their formats
        // differ.
        if (href != m_link) {
            closeLink();
            if (!href.isEmpty())
                openLink(href);
        }
        if (f.isImageFormat()) {
            // Qt joins neighbouring pictures of equal format into one fragment with a character
            // for each, so the picture is written once per character.
            for (qsizetype i = 0; i < frag.text().size(); ++i)
                writePicture(f.toImageFormat());
        } else {
            writeText(frag.text(), f);
        }
    }
    // A link that runs on in the next paragraph gets a new field there, which keeps the groups
    // within one paragraph.
    closeLink();
    if (lastInCell) {
        endCell(depth);
        return;
    }
    blank();
    m_out += QLatin1String("\\par\r\n");
}

bool Writer::startPara(const QString &words)
{
    // The words in force still hold for a reader after \par, so repeating them would add nothing.
    if (words == m_lastPara)
        return false;
    m_out += words;
    m_needSpace = true;
    m_lastPara = words;
    return true;
}

void Writer::endCell(int depth)
{
    word(QLatin1String(depth > 1 ? "nestcell" : "cell"));
}

// Writes each row as a definition and its cells. `depth` is that of the table itself, 1 for one in
// the body, and decides both the words used and the side of the cells on which the definition
// stands.
void Writer::writeTable(const QTextTable *table, int depth)
{
    // The column edges as read, else from the widths Qt holds; columns past
    // them an inch each.
    const QTextTableFormat tf = table->format();
    QList<int> grid;
    for (const QVariant &v : tf.property(prop::CellsTwips).toList())
        grid.append(v.toInt());
    if (grid.isEmpty()) {
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        int x = 0;
        for (int c = 0; c < widths.size() && c < table->columns(); ++c) {
            // Edges are measured from the table's left, so widths add up: 100 and 200 pixels give
            // 1500 and 4500. A width that isn't fixed counts as an inch.
            x += widths[c].type() == QTextLength::FixedLength ? int(std::lround(widths[c].rawValue() * 15)) : 1440;
            grid.append(x);
        }
    }
    // Afterwards there is an edge for each column, which the lookup by column below depends on.
    while (grid.size() < table->columns())
        grid.append((grid.isEmpty() ? 0 : grid.back()) + 1440);

    struct Entry
    {
        QTextTableCell cell;
        bool covered; // the lower part of a cell merged down
        // The right edges of the RTF cells this one Qt cell stands for; more than one when they
        // were merged across.
        QList<int> rights;
    };
    for (int r = 0; r < table->rows(); ++r) {
        QList<Entry> entries;
        bool ownEdges = false;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Qt returns the same cell for each place it covers, so it is taken at its leftmost
            // column alone.
            if (!cell.isValid() || cell.column() != c)
                continue; // covered by a cell merged across
            const QTextCharFormat f = cell.format();
            QList<int> rights;
            if (f.hasProperty(prop::CellMergedRights))
                rights = f.property(prop::CellMergedRights).value<QList<int>>();
            // Without edges of its own a cell ends where its last column does: one at column 1
            // spanning two uses grid[2].
            if (rights.isEmpty())
                rights.append(f.hasProperty(prop::CellRightTwips) ? f.intProperty(prop::CellRightTwips)
                                                                  : grid[std::min(c + cell.columnSpan(), int(grid.size())) - 1]);
            ownEdges = ownEdges || f.hasProperty(prop::CellRightTwips);
            entries.append({cell, cell.row() != r, rights});
        }
        // Qt fills a row that ended short with cells of its own: they are
        // no part of the row unless something was put in them.
        if (ownEdges)
            entries.removeIf([](const Entry &e) {
                return !e.covered && !e.cell.format().hasProperty(prop::CellRightTwips)
                    && e.cell.firstPosition() == e.cell.lastPosition();
            });
        QString defs = QStringLiteral("\\trowd");
        // Merge words apply to the \cellx after them, so they come first. Edges 1440 and 2880 on
        // one cell give \clmgf\cellx1440\clmrg\cellx2880.
        for (const Entry &e : std::as_const(entries))
            for (qsizetype k = 0; k < e.rights.size(); ++k) {
                if (e.covered)
                    defs += QLatin1String("\\clvmrg");
                else if (e.cell.rowSpan() > 1)
                    defs += QLatin1String("\\clvmgf");
                if (e.rights.size() > 1)
                    defs += QLatin1String(k == 0 ? "\\clmgf" : "\\clmrg");
                defs += QLatin1String("\\cellx") + QString::number(e.rights[k]);
            }
        if (depth == 1) {
            blank();
            m_out += defs;
            m_needSpace = true;
        }
        // Goes over the same entries and edges as the definition, because a row needs one cell
        // mark for each \cellx. The content goes into the first, and merged parts get an empty
        // paragraph with its mark.
        for (const Entry &e : std::as_const(entries))
            for (qsizetype k = 0; k < e.rights.size(); ++k) {
                if (k == 0 && !e.covered) {
                    writeItems(e.cell.begin(), depth, true);
                    continue;
                }
                startPara(QStringLiteral("\\pard") + tableWords(depth));
                endCell(depth);
            }
        if (depth == 1) {
            word(QStringLiteral("row"));
            blank();
            m_out += QLatin1String("\r\n");
        } else {
            // A nested row's definition follows its cells, and readers that
            // know no nested tables get a paragraph break instead.
            blank();
            m_out += QLatin1String("{\\*\\nesttableprops") + defs + QLatin1String("\\nestrow}{\\nonesttables\\par}\r\n");
            m_needSpace = false;
        }
    }
    // Forces the next paragraph to write its words in full, even if they equal those of the
    // table's last cell.
    m_lastPara.clear();
}

// Walks the content of a frame or cell and calls itself for the frames inside. With `inCell` set,
// the last item must also write the cell's end mark, whichever path it takes.
void Writer::writeItems(QTextFrame::iterator it, int depth, bool inCell)
{
    // Qt keeps an empty block before a table at the start of a frame or cell
    // and one after a table at its end; they are no paragraphs of the text.
    QList<QTextFrame::iterator> items;
    // Gathered first, because whether an empty block counts depends on the items on both sides of
    // it.
    for (; !it.atEnd(); ++it)
        items.append(it);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const bool last = i == items.size() - 1;
        if (const QTextFrame *child = items[i].currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(table, depth + 1);
            else
                writeItems(child->begin(), depth, false);
            if (inCell && last)
                endCell(depth);
            continue;
        }
        const QTextBlock block = items[i].currentBlock();
        // The length includes the block's separator, so an empty block has 1.
        const bool empty = block.length() <= 1;
        const bool beforeTable = i == 0 && i + 1 < items.size() && items[i + 1].currentFrame();
        const bool afterTable = last && i > 0 && items[i - 1].currentFrame();
        if (empty && (beforeTable || afterTable)) {
            // The block is no paragraph, but the cell still needs its mark. After a nested table
            // the words also bring a reader back to this cell's depth.
            if (inCell && last) {
                startPara(paraWords(block, depth));
                endCell(depth);
            }
            continue;
        }
        writeBlock(block, depth, inCell && last);
    }
}

QString Writer::run()
{
    collect();
    writeHeader();
    const QTextFrame *root = m_doc.rootFrame();
    // A new document still holds one empty block; it gives a header and no \par, so that nothing
    // reads back as an extra paragraph.
    const bool emptyDoc = m_doc.blockCount() == 1 && m_doc.begin().length() <= 1 && root->childFrames().isEmpty();
    if (!emptyDoc)
        writeItems(root->begin(), 0, false);
    blank();
    m_out += u'}';
    return m_out;
}

} // namespace

QString RtfWriter::write(const QTextDocument &doc) const
{
    return Writer(doc, doc, m_mode).run();
}

QString RtfWriter::write(const QTextCursor &selection) const
{
    // Without a selection the whole document is written; a cursor with no document gives an empty
    // string.
    if (!selection.hasSelection() || !selection.document())
        return selection.document() ? write(*selection.document()) : QString();
    RichTextDocument part;
    // Text without a font or size of its own falls back on the document's default, so the copy
    // needs the same one to come out alike.
    part.setDefaultFont(selection.document()->defaultFont());
    QTextCursor(&part).insertFragment(QTextDocumentFragment(selection));
    // Images are looked up by name in the source document, not in the temporary copy.
    return Writer(part, *selection.document(), m_mode).run();
}

} // namespace platform::richedit
