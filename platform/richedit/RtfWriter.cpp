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

struct FontKey
{
    QString face;
    int charset = 0;
    int pitch = -1;
    QString familyWord;
    bool operator==(const FontKey &o) const { return face == o.face && charset == o.charset; }
};

struct RunState
{
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, bg = 0;
    int offset = 0; // half-points
    int vertical = 0;
};

bool symbolIdentity(char16_t u)
{
    return CodePage::symbol(uchar(u), true).unicode() == u;
}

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

    void word(const QString &w)
    {
        m_out += u'\\';
        m_out += w;
        m_needSpace = true;
    }
    void word(const char *w, int value) { word(QLatin1String(w) + QString::number(value)); }
    void blank()
    {
        if (m_needSpace)
            m_out += u' ';
        m_needSpace = false;
    }
    void raw(const QString &text)
    {
        blank();
        m_out += text;
    }

    void writeHeader();
    void writeFrame(const QTextFrame *frame);
    void writeBlock(const QTextBlock &block, bool inTable, bool lastInCell);
    void writeTable(const QTextTable *table);
    QString paraWords(const QTextBlock &block, bool inTable);
    void switchTo(const RunState &s);
    void writeText(const QString &text, const QTextCharFormat &f);
    void writeChar(QChar c, bool symbolFont);
    void writePicture(const QTextImageFormat &f);
    void openLink(const QString &href);
    void closeLink();

    const QTextDocument &m_doc;
    const QTextDocument &m_resources;
    RtfWriter::Mode m_mode;
    QString m_out;
    bool m_needSpace = false;
    QList<FontKey> m_fonts;
    QList<QColor> m_colors;
    int m_symbolFont = -1;
    RunState m_state;
    RunState m_linkSaved;
    QString m_link;
    QString m_lastPara;
    bool m_bulletOpen = false;
};

FontKey Writer::fontKeyOf(const QTextCharFormat &f) const
{
    FontKey key;
    const QStringList families = f.fontFamilies().toStringList();
    key.face = families.isEmpty() ? m_doc.defaultFont().family() : families.first();
    key.charset = f.hasProperty(prop::FontCharset) ? f.intProperty(prop::FontCharset) : 0;
    key.pitch = f.hasProperty(prop::FontPitch) ? f.intProperty(prop::FontPitch) : -1;
    key.familyWord = f.hasProperty(prop::FontFamilyWord) ? f.stringProperty(prop::FontFamilyWord) : QString();
    return key;
}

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
    const QColor rgb = c.toRgb();
    qsizetype i = m_colors.indexOf(rgb);
    if (i < 0) {
        m_colors.append(rgb);
        i = m_colors.size() - 1;
    }
    return int(i) + 1;
}

RunState Writer::stateOf(const QTextCharFormat &f)
{
    RunState s;
    s.font = fontIndex(f);
    qreal points = f.fontPointSize();
    if (points <= 0)
        points = m_doc.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    s.halfPoints = std::max(1, int(std::lround(points * 2)));
    s.bold = f.fontWeight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strike = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s.fg = colorIndex(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s.bg = colorIndex(f.background().color());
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
            if (frag.isValid() && !frag.charFormat().isImageFormat()) {
                stateOf(frag.charFormat());
                anyText = true;
            }
        }
    }
    if (!anyText)
        fontIndex(QTextCharFormat());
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
        m_needSpace = false;
        for (QChar c : font.face)
            if (c != u';')
                writeChar(c, false);
        blank();
        m_out += QLatin1String(";}");
    }
    m_out += QLatin1String("}\r\n");
    if (!m_colors.isEmpty()) {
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

QString Writer::paraWords(const QTextBlock &block, bool inTable)
{
    const QTextBlockFormat f = block.blockFormat();
    QString w = QStringLiteral("\\pard");
    if (inTable)
        w += QLatin1String("\\intbl");
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        w += QLatin1String("\\qr");
    else if (a & Qt::AlignHCenter)
        w += QLatin1String("\\qc");
    else if (a & Qt::AlignJustify)
        w += QLatin1String("\\qj");
    const auto add = [&w, &f](const char *name, int property, qreal px) {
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
        for (const QTextOption::Tab &t : f.tabPositions())
            w += QLatin1String("\\tx") + QString::number(std::lround(t.position * 15));
    }
    return w;
}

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

void Writer::writeChar(QChar c, bool symbolFont)
{
    const char16_t u = c.unicode();
    switch (u) {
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
    // letters typed there go as \u to stay themselves.
    const bool asUnicode = u >= 0x80 ? m_mode == RtfWriter::Mode::Interchange : symbolFont && !symbolIdentity(u);
    if (asUnicode) {
        m_out += QLatin1String("\\u") + QString::number(u > 32767 ? int(u) - 65536 : int(u)) + u'?';
        m_needSpace = false;
        return;
    }
    blank();
    m_out += c;
}

void Writer::writeText(const QString &text, const QTextCharFormat &f)
{
    switchTo(stateOf(f));
    const bool symbolFont = f.hasProperty(prop::FontCharset) && f.intProperty(prop::FontCharset) == 2;
    for (QChar c : text)
        writeChar(c, symbolFont);
}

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
    const int scalex = f.hasProperty(prop::PictScaleX) ? f.intProperty(prop::PictScaleX) : 100;
    const int scaley = f.hasProperty(prop::PictScaleY) ? f.intProperty(prop::PictScaleY) : 100;
    if (hex.isEmpty()) {
        // A picture that came in as an image (pasted): written as PNG.
        const QImage image = m_resources.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        hex = QString::fromLatin1(png.toHex());
        words = QStringLiteral("\\pngblip");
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
    raw(group + u' ' + hex + u'}');
}

void Writer::openLink(const QString &href)
{
    QString target;
    for (QChar c : href) {
        if (c == u'"')
            target += QLatin1String("%22");
        else if (c == u'\\' || c == u'{' || c == u'}')
            target += u'\\' + QString(c);
        else
            target += c;
    }
    raw(QLatin1String("{\\field{\\*\\fldinst{HYPERLINK \"") + target + QLatin1String("\"}}{\\fldrslt{"));
    m_linkSaved = m_state;
    m_link = href;
}

void Writer::closeLink()
{
    if (m_link.isEmpty())
        return;
    m_out += QLatin1String("}}}");
    m_needSpace = false;
    m_state = m_linkSaved; // the groups put the format back
    m_link.clear();
}

void Writer::writeBlock(const QTextBlock &block, bool inTable, bool lastInCell)
{
    const QString para = paraWords(block, inTable);
    const bool newPara = para != m_lastPara;
    if (newPara) {
        m_out += para;
        m_needSpace = true;
        m_lastPara = para;
    }
    if (block.textList() && m_symbolFont >= 0) {
        // Rich Edit's own bullet groups: the bullet's description, and the
        // rendered bullet that readers without bullets show instead.
        if (newPara || !m_bulletOpen)
            raw(QStringLiteral("{\\*\\pn\\pnlvlblt\\pnf%1\\pnindent0{\\pntxtb\\'B7}}").arg(m_symbolFont));
        raw(QStringLiteral("{\\pntext\\f%1\\'B7\\tab}").arg(m_symbolFont));
    }
    m_bulletOpen = block.textList() != nullptr;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat f = frag.charFormat();
        const QString href = m_mode == RtfWriter::Mode::Interchange && f.isAnchor() ? f.anchorHref() : QString();
        if (href != m_link) {
            closeLink();
            if (!href.isEmpty())
                openLink(href);
        }
        if (f.isImageFormat()) {
            for (qsizetype i = 0; i < frag.text().size(); ++i)
                writePicture(f.toImageFormat());
        } else {
            writeText(frag.text(), f);
        }
    }
    closeLink();
    if (lastInCell) {
        word(QStringLiteral("cell"));
        return;
    }
    blank();
    m_out += QLatin1String("\\par\r\n");
}

void Writer::writeTable(const QTextTable *table)
{
    const QTextTableFormat tf = table->format();
    QList<int> cellx;
    for (const QVariant &v : tf.property(prop::CellsTwips).toList())
        cellx.append(v.toInt());
    if (cellx.size() != table->columns()) {
        cellx.clear();
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        int x = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
            x += fixed ? int(std::lround(widths[c].rawValue() * 15)) : 1440;
            cellx.append(x);
        }
    }
    for (int r = 0; r < table->rows(); ++r) {
        word(QStringLiteral("trowd"));
        for (int x : std::as_const(cellx))
            word("cellx", x);
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) { // covered by a spanning cell
                word(QStringLiteral("cell"));
                continue;
            }
            const QTextBlock last = cell.lastCursorPosition().block();
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                writeBlock(b, true, b == last);
                if (b == last)
                    break;
            }
        }
        word(QStringLiteral("row"));
        blank();
        m_out += QLatin1String("\r\n");
    }
    m_lastPara.clear();
}

void Writer::writeFrame(const QTextFrame *frame)
{
    // Qt keeps an empty block before a table at the start of a frame and one
    // after a table at its end; they are no paragraphs of the text.
    QList<QTextFrame::iterator> items;
    for (auto it = frame->begin(); !it.atEnd(); ++it)
        items.append(it);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QTextFrame::iterator &it = items[i];
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const bool empty = block.length() <= 1;
        const bool beforeTable = i == 0 && i + 1 < items.size() && items[i + 1].currentFrame();
        const bool afterTable = i == items.size() - 1 && i > 0 && items[i - 1].currentFrame();
        if (empty && (beforeTable || afterTable))
            continue;
        writeBlock(block, false, false);
    }
}

QString Writer::run()
{
    collect();
    writeHeader();
    const QTextFrame *root = m_doc.rootFrame();
    const bool emptyDoc = m_doc.blockCount() == 1 && m_doc.begin().length() <= 1 && root->childFrames().isEmpty();
    if (!emptyDoc)
        writeFrame(root);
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
    if (!selection.hasSelection() || !selection.document())
        return selection.document() ? write(*selection.document()) : QString();
    RichTextDocument part;
    part.setDefaultFont(selection.document()->defaultFont());
    QTextCursor(&part).insertFragment(QTextDocumentFragment(selection));
    return Writer(part, *selection.document(), m_mode).run();
}

} // namespace platform::richedit
