#include "platform/richedit/RtfReader.h"

#include "platform/richedit/CodePage.h"
#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RichTextProperty.h"
#include "platform/richedit/RtfPicture.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <optional>

namespace platform::richedit {

namespace {

constexpr int kMaxDepth = 512;      // deeper groups are skipped, not stacked
constexpr int kMaxColumns = 63;     // as Rich Edit
constexpr int kMaxTabs = 64;
constexpr qsizetype kMaxNameLength = 256;
constexpr qsizetype kMaxInstructionLength = 4096;
constexpr qint64 kPixelBudget = 32 * 1024 * 1024; // decoded pixels per text

enum class Dest {
    Body,        // text goes into the document
    FieldResult, // text goes into the document as a link
    Skip,
    FontTable,
    ColorTable,
    Pict,
    Object,
    ObjClass,
    Result,
    Field,
    FieldInst,
    Pn,
};

struct CharState
{
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int font = -1; // -1: the default font
    int halfPoints = 24;
    int fg = 0, bg = 0; // colour table index; 0 automatic
    int offset = 0;     // \up (+) and \dn (-), half-points
    int vertical = 0;   // 1 super, 2 sub
    QString href;
    bool operator==(const CharState &) const = default;
};

struct ParaState
{
    int align = 0; // 0 left 1 right 2 centre 3 justify
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    QList<int> tabs;
    bool bullet = false;
    bool inTable = false;
};

struct Group
{
    Dest dest = Dest::Body;
    CharState chr;
    ParaState para;
    int uc = 1;
    qsizetype start = 0; // offset of the group's "{" in the source
    bool holdsField = false;
    bool holdsObject = false;
    bool holdsPict = false;
};

struct FontEntry
{
    QString name;
    QString familyWord;
    int charset = -1;
    int pitch = -1;
};

enum class Word {
    Unknown, Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    FontTbl, ColorTbl, SkipDest, Pict, Object, Result, Field, FldInst, FldRslt, ShpPict, NonShpPict, Pn, ObjClass,
    F, FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, FCharset, Fprq,
    Red, Green, Blue,
    B, I, Ul, UlNone, Strike, Fs, Cf, Cb, Highlight, Up, Dn, Super, Sub, NoSuperSub, Plain, V,
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, Tx, Par, Line, Tab, Ls, PnLvlBlt, PnLvlBody,
    Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Emspace, Enspace,
    PngBlip, JpegBlip, DiBitmap, WBitmap, WMetafile, EmfBlip, MacPict, PictExtra,
    PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY, ObjW, ObjH,
    Trowd, Cellx, Intbl, Cell, Row,
};

const QHash<QString, Word> &wordTable()
{
    static const QHash<QString, Word> table{
        {"rtf", Word::Rtf}, {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
        {"ansicpg", Word::AnsiCpg}, {"deff", Word::Deff}, {"uc", Word::Uc}, {"u", Word::U}, {"bin", Word::Bin},
        {"fonttbl", Word::FontTbl}, {"colortbl", Word::ColorTbl}, {"stylesheet", Word::SkipDest},
        {"info", Word::SkipDest}, {"pntext", Word::SkipDest}, {"listtext", Word::SkipDest},
        {"header", Word::SkipDest}, {"footer", Word::SkipDest}, {"headerl", Word::SkipDest},
        {"headerr", Word::SkipDest}, {"headerf", Word::SkipDest}, {"footerl", Word::SkipDest},
        {"footerr", Word::SkipDest}, {"footerf", Word::SkipDest}, {"footnote", Word::SkipDest},
        {"pntxta", Word::SkipDest}, {"pntxtb", Word::SkipDest}, {"objdata", Word::SkipDest},
        {"xe", Word::SkipDest}, {"tc", Word::SkipDest}, {"txe", Word::SkipDest}, {"rxe", Word::SkipDest},
        {"private", Word::SkipDest}, {"pict", Word::Pict}, {"object", Word::Object}, {"result", Word::Result},
        {"field", Word::Field}, {"fldinst", Word::FldInst}, {"fldrslt", Word::FldRslt},
        {"shppict", Word::ShpPict}, {"nonshppict", Word::NonShpPict}, {"pn", Word::Pn},
        {"objclass", Word::ObjClass}, {"f", Word::F}, {"fnil", Word::FNil}, {"froman", Word::FRoman},
        {"fswiss", Word::FSwiss}, {"fmodern", Word::FModern}, {"fscript", Word::FScript},
        {"fdecor", Word::FDecor}, {"ftech", Word::FTech}, {"fbidi", Word::FBidi},
        {"fcharset", Word::FCharset}, {"fprq", Word::Fprq}, {"red", Word::Red}, {"green", Word::Green},
        {"blue", Word::Blue}, {"b", Word::B}, {"i", Word::I}, {"ul", Word::Ul}, {"uld", Word::Ul},
        {"uldb", Word::Ul}, {"uldash", Word::Ul}, {"ulw", Word::Ul}, {"ulth", Word::Ul}, {"ulwave", Word::Ul},
        {"ulnone", Word::UlNone}, {"strike", Word::Strike}, {"fs", Word::Fs}, {"cf", Word::Cf},
        {"cb", Word::Cb}, {"highlight", Word::Highlight}, {"up", Word::Up}, {"dn", Word::Dn},
        {"super", Word::Super}, {"sub", Word::Sub}, {"nosupersub", Word::NoSuperSub}, {"plain", Word::Plain},
        {"v", Word::V}, {"pard", Word::Pard}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc},
        {"qj", Word::Qj}, {"li", Word::Li}, {"ri", Word::Ri}, {"fi", Word::Fi}, {"sb", Word::Sb},
        {"sa", Word::Sa}, {"sl", Word::Sl}, {"tx", Word::Tx}, {"par", Word::Par}, {"line", Word::Line},
        {"tab", Word::Tab}, {"ls", Word::Ls}, {"pnlvlblt", Word::PnLvlBlt}, {"pnlvlbody", Word::PnLvlBody},
        {"emdash", Word::Emdash}, {"endash", Word::Endash}, {"bullet", Word::Bullet},
        {"lquote", Word::Lquote}, {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote},
        {"rdblquote", Word::Rdblquote}, {"emspace", Word::Emspace}, {"enspace", Word::Enspace},
        {"pngblip", Word::PngBlip}, {"jpegblip", Word::JpegBlip}, {"dibitmap", Word::DiBitmap},
        {"wbitmap", Word::WBitmap}, {"wmetafile", Word::WMetafile}, {"emfblip", Word::EmfBlip},
        {"macpict", Word::MacPict}, {"wbmbitspixel", Word::PictExtra}, {"wbmplanes", Word::PictExtra},
        {"wbmwidthbytes", Word::PictExtra}, {"picw", Word::PicW}, {"pich", Word::PicH},
        {"picwgoal", Word::PicWGoal}, {"pichgoal", Word::PicHGoal}, {"picscalex", Word::PicScaleX},
        {"picscaley", Word::PicScaleY}, {"objw", Word::ObjW}, {"objh", Word::ObjH}, {"trowd", Word::Trowd},
        {"cellx", Word::Cellx}, {"intbl", Word::Intbl}, {"cell", Word::Cell}, {"row", Word::Row},
    };
    return table;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Lone surrogates would upset the text layout: they become U+FFFD.
QString withPairedSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString hrefOf(const QString &instruction)
{
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    const qsizetype open = text.indexOf(u'"');
    if (open >= 0) {
        const qsizetype close = text.indexOf(u'"', open + 1);
        return text.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    return text.mid(9).trimmed().section(u' ', 0, 0);
}

class Parser
{
public:
    Parser(const QString &src, QTextCursor &cursor, bool fragment)
        : m_src(src), m_cursor(cursor), m_fragment(fragment)
    {
        m_stack.push_back(Group{});
    }

    void run();

private:
    Group &cur() { return m_stack.back(); }
    bool inBody() const { return m_stack.back().dest == Dest::Body || m_stack.back().dest == Dest::FieldResult; }

    void openGroup();
    void closeGroup();
    void controlWord();
    void controlSymbol(QChar c);
    void handleWord(Word word, const QString &name, bool hasParam, int param);
    void literal(QChar c);
    void resolveStar();
    void setDest(Dest dest) { cur().dest = dest; }

    // text
    void text(QChar c);
    void byte(unsigned char b);
    void flushBytes();
    void flushRun();
    int codePageOf(int font) const;
    const FontEntry *fontOf(int font) const;
    QTextCharFormat charFormat(const CharState &chr) const;

    // structure
    void beginContent();
    void endParagraph();
    void applyBlockFormat(const ParaState &para);
    void startTable();
    void leaveTable();
    void endCell();
    void endRow();
    void enterCell();

    // pictures and objects
    void closePicture();
    void closeObject(qsizetype end);
    void insertPicture(const QImage &image, QSize size, const QTextImageFormat &base);

    const QString &m_src;
    qsizetype m_pos = 0;
    QTextCursor &m_cursor;
    bool m_fragment;
    std::vector<Group> m_stack;
    int m_overflow = 0; // groups nested beyond kMaxDepth
    bool m_star = false;
    int m_skip = 0; // \uc fallback characters still to skip

    int m_defaultCp = 1252;
    int m_defFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    QList<std::optional<QColor>> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    QByteArray m_bytes;
    int m_bytesCp = 0;
    int m_bytesFont = 0;
    QString m_run;
    CharState m_runState;

    bool m_needBlock = false;
    bool m_blockContent = false;

    QTextTable *m_table = nullptr;
    int m_row = 0, m_col = 0;
    bool m_rowEnded = false;
    bool m_needCell = false;
    QList<int> m_cellx;

    RtfPicture m_pict;
    int m_hexHalf = -1; // the first digit of a hex pair of picture data
    bool m_pictForObject = false;
    bool m_done = false; // the document's own group has closed
    qint64 m_pixelsLeft = kPixelBudget;

    QStringList m_fields; // instructions of the open fields, innermost last

    // The object being read (objects do not nest here: an inner one is skipped).
    qsizetype m_objectStart = -1;
    QString m_objectClass;
    int m_objw = 0, m_objh = 0;
    QImage m_objectImage;
    QSize m_objectSize;
};

void Parser::run()
{
    const qsizetype n = m_src.size();
    while (m_pos < n && !m_done) {
        const QChar c = m_src[m_pos];
        switch (c.unicode()) {
        case u'{':
            flushBytes();
            resolveStar();
            openGroup();
            ++m_pos;
            break;
        case u'}':
            flushBytes();
            resolveStar();
            closeGroup();
            ++m_pos;
            break;
        case u'\\':
            controlWord();
            break;
        case u'\r':
        case u'\n':
            ++m_pos;
            break;
        default:
            literal(c);
            ++m_pos;
            break;
        }
    }
    flushBytes();
    // An unterminated text: close what is open. An object cut off by the end
    // is dropped, since its group could not be written back whole.
    m_objectStart = -1;
    while (m_stack.size() > 1)
        closeGroup();
    flushRun();
    if (m_fragment) {
        if (m_needBlock)
            m_cursor.insertBlock();
    } else if (m_blockContent) {
        applyBlockFormat(cur().para);
    }
}

void Parser::openGroup()
{
    m_skip = 0;
    if (m_stack.size() >= size_t(kMaxDepth)) {
        ++m_overflow;
        return;
    }
    Group g = cur();
    g.start = m_pos;
    g.holdsField = false;
    g.holdsObject = false;
    g.holdsPict = false;
    m_stack.push_back(std::move(g));
}

void Parser::closeGroup()
{
    m_skip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return; // a stray "}" at the top
    flushRun();
    const Group closing = cur();
    if (closing.holdsPict)
        closePicture();
    if (closing.holdsObject)
        closeObject(m_pos);
    if (closing.holdsField && !m_fields.isEmpty())
        m_fields.removeLast();
    if (closing.dest == Dest::Pn) {
        // The bullet described by {\*\pn ...} belongs to the paragraph around it.
        m_stack.pop_back();
        cur().para.bullet = closing.para.bullet;
        return;
    }
    m_stack.pop_back();
    if (m_stack.size() == 1)
        m_done = true; // what follows the document's closing brace is not part of it
}

void Parser::resolveStar()
{
    if (m_star) {
        m_star = false;
        setDest(Dest::Skip);
    }
}

void Parser::controlWord()
{
    const qsizetype n = m_src.size();
    ++m_pos; // the backslash
    if (m_pos >= n)
        return;
    const QChar first = m_src[m_pos];
    if (!isAsciiLetter(first)) {
        ++m_pos;
        controlSymbol(first);
        return;
    }
    const qsizetype start = m_pos;
    while (m_pos < n && isAsciiLetter(m_src[m_pos]))
        ++m_pos;
    const QString name = m_src.mid(start, std::min<qsizetype>(m_pos - start, 32));
    bool negative = false;
    if (m_pos + 1 < n && m_src[m_pos] == u'-' && m_src[m_pos + 1].isDigit() && m_src[m_pos + 1].unicode() < 0x80) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    qint64 value = 0;
    while (m_pos < n && m_src[m_pos].unicode() >= '0' && m_src[m_pos].unicode() <= '9') {
        hasParam = true;
        if (value < 100000000000LL)
            value = value * 10 + (m_src[m_pos].unicode() - '0');
        ++m_pos;
    }
    if (m_pos < n && m_src[m_pos] == u' ')
        ++m_pos;
    if (negative)
        value = -value;
    const int param = int(std::clamp<qint64>(value, -2147483647LL, 2147483647LL));
    const Word word = wordTable().value(name, Word::Unknown);
    if (word != Word::U && word != Word::Bin)
        flushBytes();
    if (m_star) {
        m_star = false;
        // Only the starred destinations read here survive; the rest are
        // optional groups this reader does not know.
        if (word != Word::ShpPict && word != Word::Pn && word != Word::ObjClass && word != Word::FldInst
            && word != Word::SkipDest) {
            setDest(Dest::Skip);
            return;
        }
    }
    handleWord(word, name, hasParam, param);
}

void Parser::controlSymbol(QChar c)
{
    if (c == u'\'') {
        if (m_pos + 2 <= m_src.size()) {
            const int hi = hexValue(m_src[m_pos]), lo = hexValue(m_src[m_pos + 1]);
            if (hi >= 0 && lo >= 0) {
                m_pos += 2;
                resolveStar();
                if (cur().dest == Dest::Pict)
                    m_pict.bytes.append(char(hi * 16 + lo));
                else if (inBody())
                    byte((unsigned char)(hi * 16 + lo));
            }
        }
        return;
    }
    flushBytes();
    if (c == u'*') {
        // Only a star that opens its group marks an optional destination.
        qsizetype at = m_pos - 3;
        while (at >= 0 && (m_src[at] == u'\r' || m_src[at] == u'\n'))
            --at;
        m_star = m_star || (at >= 0 && m_src[at] == u'{');
        return;
    }
    resolveStar();
    switch (c.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        if (inBody())
            text(c);
        else
            literal(c);
        return;
    case u'~':
        if (inBody())
            text(QChar(0x00A0));
        return;
    case u'-':
        if (inBody())
            text(QChar(0x00AD));
        return;
    case u'_':
        if (inBody())
            text(QChar(0x2011));
        return;
    case u'\r':
    case u'\n':
        if (inBody())
            endParagraph();
        return;
    default:
        return;
    }
}

void Parser::literal(QChar c)
{
    resolveStar();
    Group &g = cur();
    const char16_t u = c.unicode();
    switch (g.dest) {
    case Dest::Body:
    case Dest::FieldResult:
        if (!m_bytes.isEmpty() && u >= 0x20 && u < 0x80 && m_bytes.size() % 2 == 1
            && CodePage::isLeadByte(m_bytesCp, uchar(m_bytes.back()))) {
            // A double-byte character whose trail byte is written as itself.
            m_bytes.append(char(u));
            return;
        }
        flushBytes();
        if (u == u'\t' || u >= 0x20)
            text(c);
        return;
    case Dest::FontTable: {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_fontEntry < 0)
            return;
        FontEntry &font = m_fonts[m_fontEntry];
        if (u == u';')
            m_fontEntry = -1;
        else if (font.name.size() < kMaxNameLength && u >= 0x20)
            font.name.append(c);
        return;
    }
    case Dest::ColorTable:
        if (u == u';') {
            if (m_colorSet)
                m_colors.append(QColor(m_red & 0xFF, m_green & 0xFF, m_blue & 0xFF));
            else
                m_colors.append(std::nullopt);
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        return;
    case Dest::Pict: {
        const int v = hexValue(c);
        if (v < 0)
            return;
        if (m_hexHalf < 0) {
            m_hexHalf = v;
        } else {
            m_pict.bytes.append(char(m_hexHalf * 16 + v));
            m_hexHalf = -1;
        }
        return;
    }
    case Dest::FieldInst:
        if (!m_fields.isEmpty() && m_fields.back().size() < kMaxInstructionLength)
            m_fields.back().append(c);
        return;
    case Dest::ObjClass:
        if (m_objectClass.size() < kMaxNameLength)
            m_objectClass.append(c);
        return;
    default:
        return;
    }
}

void Parser::handleWord(Word word, const QString &name, bool hasParam, int param)
{
    Group &g = cur();
    CharState &chr = g.chr;
    ParaState &para = g.para;
    const bool on = !hasParam || param != 0;
    const bool body = inBody();
    switch (word) {
    // header
    case Word::Ansi: m_defaultCp = 1252; return;
    case Word::Mac: m_defaultCp = 10000; return;
    case Word::Pc: m_defaultCp = 437; return;
    case Word::Pca: m_defaultCp = 850; return;
    case Word::AnsiCpg:
        if (param > 0 && param < 65536)
            m_defaultCp = param;
        return;
    case Word::Deff: m_defFont = param; return;
    case Word::Uc: g.uc = std::clamp(param, 0, 16); return;
    case Word::U: {
        flushBytes();
        if (m_skip > 0) { // a \u inside another's fallback counts as one character
            --m_skip;
            return;
        }
        const char16_t unit = char16_t(param < 0 ? param + 65536 : param);
        if (body)
            text(QChar(unit));
        else if (g.dest == Dest::FontTable && m_fontEntry >= 0 && m_fonts[m_fontEntry].name.size() < kMaxNameLength)
            m_fonts[m_fontEntry].name.append(QChar(unit));
        m_skip = g.uc;
        return;
    }
    case Word::Bin: {
        const qsizetype count = std::clamp<qsizetype>(param, 0, m_src.size() - m_pos);
        if (g.dest == Dest::Pict)
            for (qsizetype i = 0; i < count; ++i)
                m_pict.bytes.append(char(m_src[m_pos + i].unicode() & 0xFF));
        m_pos += count;
        return;
    }
    // destinations
    case Word::FontTbl: setDest(Dest::FontTable); return;
    case Word::ColorTbl: setDest(Dest::ColorTable); return;
    case Word::SkipDest:
    case Word::NonShpPict: setDest(Dest::Skip); return;
    case Word::ShpPict: return; // the picture inside is the one to show
    case Word::Pict:
        if (g.dest == Dest::Skip)
            return;
        if (body || g.dest == Dest::Result) {
            flushRun();
            m_pict = RtfPicture{};
            m_hexHalf = -1;
            m_pictForObject = g.dest == Dest::Result;
            g.holdsPict = true;
            setDest(Dest::Pict);
        } else {
            setDest(Dest::Skip);
        }
        return;
    case Word::Object:
        if (!body || m_objectStart >= 0 || m_stack.size() <= 2) {
            setDest(Dest::Skip);
            return;
        }
        flushRun();
        setDest(Dest::Object);
        g.holdsObject = true;
        m_objectStart = g.start;
        m_objectClass.clear();
        m_objw = m_objh = 0;
        m_objectImage = QImage();
        m_objectSize = QSize();
        return;
    case Word::Result:
        if (g.dest == Dest::Object)
            setDest(Dest::Result);
        return;
    case Word::ObjClass:
        setDest(g.dest == Dest::Object ? Dest::ObjClass : Dest::Skip);
        return;
    case Word::Field:
        if (!body)
            return;
        flushRun();
        setDest(Dest::Field);
        g.holdsField = true;
        m_fields.append(QString());
        return;
    case Word::FldInst: setDest(g.dest == Dest::Field ? Dest::FieldInst : Dest::Skip); return;
    case Word::FldRslt:
        if (g.dest != Dest::Field) {
            setDest(Dest::Skip);
            return;
        }
        setDest(Dest::FieldResult);
        chr.href = m_fields.isEmpty() ? QString() : hrefOf(m_fields.back());
        return;
    case Word::Pn:
        if (body) {
            setDest(Dest::Pn);
            para.bullet = false;
        } else {
            setDest(Dest::Skip);
        }
        return;
    case Word::PnLvlBlt:
    case Word::PnLvlBody:
        if (g.dest == Dest::Pn)
            para.bullet = true;
        return;
    // font table
    case Word::F:
        if (g.dest == Dest::FontTable) {
            m_fontEntry = param;
            m_fonts[param] = FontEntry{};
        } else if (body) {
            chr.font = param;
        }
        return;
    case Word::FNil:
    case Word::FRoman:
    case Word::FSwiss:
    case Word::FModern:
    case Word::FScript:
    case Word::FDecor:
    case Word::FTech:
    case Word::FBidi:
        if (g.dest == Dest::FontTable && m_fontEntry >= 0)
            m_fonts[m_fontEntry].familyWord = name;
        return;
    case Word::FCharset:
        if (g.dest == Dest::FontTable && m_fontEntry >= 0)
            m_fonts[m_fontEntry].charset = std::clamp(param, 0, 255);
        return;
    case Word::Fprq:
        if (g.dest == Dest::FontTable && m_fontEntry >= 0)
            m_fonts[m_fontEntry].pitch = std::clamp(param, 0, 15);
        return;
    // colour table
    case Word::Red: m_red = param; m_colorSet = true; return;
    case Word::Green: m_green = param; m_colorSet = true; return;
    case Word::Blue: m_blue = param; m_colorSet = true; return;
    // characters
    case Word::B: chr.bold = on; return;
    case Word::I: chr.italic = on; return;
    case Word::Ul: chr.underline = on; return;
    case Word::UlNone: chr.underline = false; return;
    case Word::Strike: chr.strike = on; return;
    case Word::Fs:
        if (param > 0)
            chr.halfPoints = std::min(param, 3276);
        return;
    case Word::Cf: chr.fg = std::max(param, 0); return;
    case Word::Cb:
    case Word::Highlight: chr.bg = std::max(param, 0); return;
    case Word::Up: chr.offset = std::clamp(hasParam ? param : 6, -3276, 3276); return;
    case Word::Dn: chr.offset = -std::clamp(hasParam ? param : 6, -3276, 3276); return;
    case Word::Super: chr.vertical = 1; return;
    case Word::Sub: chr.vertical = 2; return;
    case Word::NoSuperSub: chr.vertical = 0; return;
    case Word::Plain: {
        const QString href = chr.href;
        chr = CharState{};
        chr.href = href;
        return;
    }
    case Word::V: chr.hidden = on; return;
    // paragraphs
    case Word::Pard: para = ParaState{}; return;
    case Word::Ql: para.align = 0; return;
    case Word::Qr: para.align = 1; return;
    case Word::Qc: para.align = 2; return;
    case Word::Qj: para.align = 3; return;
    case Word::Li: para.li = std::clamp(param, -31680, 31680); return;
    case Word::Ri: para.ri = std::clamp(param, -31680, 31680); return;
    case Word::Fi: para.fi = std::clamp(param, -31680, 31680); return;
    case Word::Sb: para.sb = std::clamp(param, 0, 31680); return;
    case Word::Sa: para.sa = std::clamp(param, 0, 31680); return;
    case Word::Sl: para.sl = std::clamp(param, -31680, 31680); return;
    case Word::Tx:
        if (para.tabs.size() < kMaxTabs)
            para.tabs.append(std::clamp(param, 0, 31680));
        return;
    case Word::Ls: para.bullet = true; return;
    case Word::Par:
        if (body)
            endParagraph();
        return;
    case Word::Line:
        if (body)
            text(QChar::LineSeparator);
        return;
    case Word::Tab:
        if (body)
            text(u'\t');
        return;
    case Word::Emdash: if (body) text(QChar(0x2014)); return;
    case Word::Endash: if (body) text(QChar(0x2013)); return;
    case Word::Bullet: if (body) text(QChar(0x2022)); return;
    case Word::Lquote: if (body) text(QChar(0x2018)); return;
    case Word::Rquote: if (body) text(QChar(0x2019)); return;
    case Word::Ldblquote: if (body) text(QChar(0x201C)); return;
    case Word::Rdblquote: if (body) text(QChar(0x201D)); return;
    case Word::Emspace: if (body) text(QChar(0x2003)); return;
    case Word::Enspace: if (body) text(QChar(0x2002)); return;
    // pictures
    case Word::PngBlip:
    case Word::JpegBlip:
    case Word::DiBitmap:
    case Word::WBitmap:
    case Word::WMetafile:
    case Word::EmfBlip:
    case Word::MacPict:
    case Word::PictExtra: {
        if (g.dest != Dest::Pict)
            return;
        static const QHash<Word, RtfPicture::Kind> kinds{
            {Word::PngBlip, RtfPicture::Kind::Png},     {Word::JpegBlip, RtfPicture::Kind::Jpeg},
            {Word::DiBitmap, RtfPicture::Kind::Dib},    {Word::WBitmap, RtfPicture::Kind::DeviceBitmap},
            {Word::WMetafile, RtfPicture::Kind::Wmf},   {Word::EmfBlip, RtfPicture::Kind::Emf},
            {Word::MacPict, RtfPicture::Kind::MacPict},
        };
        if (word != Word::PictExtra)
            m_pict.kind = kinds.value(word);
        if (m_pict.words.size() < 200)
            m_pict.words += u'\\' + name + (hasParam ? QString::number(param) : QString());
        return;
    }
    case Word::PicW: if (g.dest == Dest::Pict) m_pict.picw = param; return;
    case Word::PicH: if (g.dest == Dest::Pict) m_pict.pich = param; return;
    case Word::PicWGoal: if (g.dest == Dest::Pict) m_pict.goalw = param; return;
    case Word::PicHGoal: if (g.dest == Dest::Pict) m_pict.goalh = param; return;
    case Word::PicScaleX: if (g.dest == Dest::Pict) m_pict.scalex = std::clamp(param, 1, 1000); return;
    case Word::PicScaleY: if (g.dest == Dest::Pict) m_pict.scaley = std::clamp(param, 1, 1000); return;
    case Word::ObjW: m_objw = param; return;
    case Word::ObjH: m_objh = param; return;
    // tables
    case Word::Trowd: m_cellx.clear(); return;
    case Word::Cellx:
        if (m_cellx.size() < kMaxColumns)
            m_cellx.append(std::clamp(param, 0, 31680));
        return;
    case Word::Intbl: para.inTable = true; return;
    case Word::Cell:
        if (body)
            endCell();
        return;
    case Word::Row:
        if (body)
            endRow();
        return;
    case Word::Rtf:
    case Word::Unknown:
        return;
    }
}

// ---- text

void Parser::text(QChar c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const CharState &chr = cur().chr;
    if (chr.hidden || (c.unicode() < 0x20 && c != u'\t'))
        return;
    if (!(chr == m_runState) || m_run.size() >= 65536)
        flushRun();
    if (m_run.isEmpty())
        m_runState = chr;
    const FontEntry *font = fontOf(chr.font);
    if (font && font->charset == 2 && c.unicode() >= 0x20 && c.unicode() < 0x80)
        c = CodePage::symbol(uchar(c.unicode()), font->name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0);
    m_run.append(c);
}

void Parser::byte(unsigned char b)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const int font = cur().chr.font;
    const int cp = codePageOf(font);
    if (!m_bytes.isEmpty() && (cp != m_bytesCp || font != m_bytesFont))
        flushBytes();
    m_bytesCp = cp;
    m_bytesFont = font;
    m_bytes.append(char(b));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    QString decoded;
    if (m_bytesCp == CodePage::Symbol) {
        const FontEntry *font = fontOf(m_bytesFont);
        const bool symbolFace = font && font->name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
        for (char b : bytes)
            decoded.append(CodePage::symbol(uchar(b), symbolFace));
    } else {
        decoded = CodePage::decode(bytes, m_bytesCp);
    }
    // The fallback skipping was done byte by byte as the bytes came. A symbol
    // character mapped to ASCII maps to itself again in text().
    const int skip = std::exchange(m_skip, 0);
    for (QChar c : std::as_const(decoded))
        text(c);
    m_skip = skip;
}

const FontEntry *Parser::fontOf(int font) const
{
    auto it = m_fonts.constFind(font < 0 ? m_defFont : font);
    return it == m_fonts.constEnd() ? nullptr : &*it;
}

int Parser::codePageOf(int font) const
{
    const FontEntry *entry = fontOf(font);
    if (!entry || entry->charset < 0)
        return m_defaultCp;
    const int cp = CodePage::forCharset(entry->charset);
    return cp == CodePage::Default ? m_defaultCp : cp;
}

QTextCharFormat Parser::charFormat(const CharState &chr) const
{
    QTextCharFormat f;
    if (const FontEntry *font = fontOf(chr.font)) {
        if (!font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name.trimmed()});
        if (font->charset >= 0)
            f.setProperty(prop::FontCharset, font->charset);
        if (font->pitch >= 0)
            f.setProperty(prop::FontPitch, font->pitch);
        if (!font->familyWord.isEmpty())
            f.setProperty(prop::FontFamilyWord, font->familyWord);
    }
    f.setFontPointSize(chr.halfPoints / 2.0);
    f.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chr.italic);
    f.setFontUnderline(chr.underline);
    f.setFontStrikeOut(chr.strike);
    if (chr.fg > 0 && chr.fg < m_colors.size() && m_colors[chr.fg])
        f.setForeground(*m_colors[chr.fg]);
    if (chr.bg > 0 && chr.bg < m_colors.size() && m_colors[chr.bg])
        f.setBackground(*m_colors[chr.bg]);
    if (chr.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (chr.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (chr.offset != 0) {
        f.setProperty(prop::OffsetTwips, chr.offset * 10);
        f.setBaselineOffset(100.0 * chr.offset / chr.halfPoints);
    }
    if (!chr.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(chr.href);
    }
    return f;
}

void Parser::flushRun()
{
    if (m_run.isEmpty())
        return;
    beginContent();
    m_cursor.insertText(withPairedSurrogates(std::exchange(m_run, QString())), charFormat(m_runState));
    m_blockContent = true;
}

// ---- structure

void Parser::beginContent()
{
    const ParaState &para = cur().para;
    if (m_table && m_rowEnded) {
        if (para.inTable) {
            m_table->appendRows(1);
            ++m_row;
            m_col = 0;
            m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
            m_needBlock = false;
            m_rowEnded = false;
        } else {
            leaveTable();
        }
    } else if (!m_table && para.inTable) {
        startTable();
    } else if (m_table && m_needCell) {
        enterCell();
    }
    if (m_needBlock) {
        m_cursor.insertBlock();
        m_needBlock = false;
    }
}

void Parser::endParagraph()
{
    flushRun();
    beginContent();
    applyBlockFormat(cur().para);
    m_needBlock = true;
    m_blockContent = false;
}

void Parser::applyBlockFormat(const ParaState &para)
{
    QTextBlockFormat f;
    static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    f.setAlignment(kAlign[para.align] | Qt::AlignAbsolute);
    const auto twips = [&f](int property, int value, void (QTextBlockFormat::*setter)(qreal)) {
        if (value != 0) {
            f.setProperty(property, value);
            (f.*setter)(value / 15.0);
        }
    };
    twips(prop::LeftTwips, para.li, &QTextBlockFormat::setLeftMargin);
    twips(prop::RightTwips, para.ri, &QTextBlockFormat::setRightMargin);
    twips(prop::FirstTwips, para.fi, &QTextBlockFormat::setTextIndent);
    twips(prop::BeforeTwips, para.sb, &QTextBlockFormat::setTopMargin);
    twips(prop::AfterTwips, para.sa, &QTextBlockFormat::setBottomMargin);
    if (para.sl != 0) {
        f.setProperty(prop::LineTwips, para.sl);
        f.setLineHeight(std::abs(para.sl) / 15.0, para.sl > 0 ? QTextBlockFormat::MinimumHeight : QTextBlockFormat::FixedHeight);
    }
    if (!para.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        QVariantList stored;
        for (int t : para.tabs) {
            tabs.append(QTextOption::Tab(t / 15.0, QTextOption::LeftTab));
            stored.append(t);
        }
        f.setTabPositions(tabs);
        f.setProperty(prop::TabsTwips, stored);
    }
    m_cursor.setBlockFormat(f);
    // The paragraph mark takes the text's format: Qt draws the bullet with it.
    m_cursor.setBlockCharFormat(charFormat(cur().chr));
    QTextBlock block = m_cursor.block();
    QTextList *list = block.textList();
    if (para.bullet) {
        QTextList *previous = block.previous().isValid() ? block.previous().textList() : nullptr;
        if (list && list != previous)
            list->remove(block), list = nullptr;
        if (previous && !list) {
            previous->add(block);
        } else if (!list) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            lf.setIndent(1);
            m_cursor.createList(lf);
        }
    } else if (list) {
        list->remove(block);
        QTextBlockFormat plain = m_cursor.blockFormat();
        plain.setIndent(0);
        m_cursor.setBlockFormat(plain);
    }
}

void Parser::startTable()
{
    const int columns = std::max<int>(1, int(m_cellx.size()));
    QTextTableFormat tf;
    QList<QTextLength> widths;
    QVariantList stored;
    int left = 0;
    for (int x : std::as_const(m_cellx)) {
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1, x - left) / 15.0));
        stored.append(x);
        left = x;
    }
    if (!widths.isEmpty())
        tf.setColumnWidthConstraints(widths);
    tf.setProperty(prop::CellsTwips, stored);
    tf.setBorder(1);
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    m_table = m_cursor.insertTable(1, columns, tf);
    m_row = m_col = 0;
    m_rowEnded = false;
    m_needCell = false;
    m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
    m_needBlock = false;
}

void Parser::leaveTable()
{
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_rowEnded = false;
    m_needCell = false;
    m_needBlock = false;
}

void Parser::endCell()
{
    if (!cur().para.inTable && !m_table)
        return; // a \cell outside any table is ignored
    flushRun();
    beginContent();
    if (!m_table)
        return;
    applyBlockFormat(cur().para);
    ++m_col;
    m_needCell = true; // the next cell is entered when something goes into it
    m_needBlock = false;
    m_blockContent = false;
}

void Parser::enterCell()
{
    m_needCell = false;
    if (m_col >= m_table->columns()) {
        if (m_table->columns() < kMaxColumns) {
            m_table->appendColumns(1);
        } else {
            // Beyond the widest table: the rest of the row joins the last cell.
            m_col = m_table->columns() - 1;
            m_cursor = m_table->cellAt(m_row, m_col).lastCursorPosition();
            m_cursor.insertText(QStringLiteral("\t"));
            return;
        }
    }
    m_cursor = m_table->cellAt(m_row, m_col).firstCursorPosition();
}

void Parser::endRow()
{
    if (!m_table)
        return;
    flushRun();
    m_rowEnded = true;
    m_needCell = false;
    m_blockContent = false;
}

// ---- pictures and objects

void Parser::insertPicture(const QImage &image, QSize size, const QTextImageFormat &base)
{
    beginContent();
    const QUrl name = RichTextDocument::newPictureName();
    m_cursor.document()->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat f = base;
    f.setName(name.toString());
    f.setWidth(size.width());
    f.setHeight(size.height());
    m_cursor.insertImage(f);
    m_blockContent = true;
}

void Parser::closePicture()
{
    QImage image;
    if (m_pixelsLeft > 0) {
        image = m_pict.decode();
        m_pixelsLeft -= qint64(image.width()) * image.height();
    }
    const QSize size = m_pict.displaySize(image);
    if (image.isNull())
        image = RtfPicture::placeholder(size);
    if (m_pictForObject) {
        m_objectImage = image;
        m_objectSize = size;
        return;
    }
    QTextImageFormat f;
    f.setProperty(prop::PictWords, m_pict.words);
    f.setProperty(prop::PictHex, QString::fromLatin1(m_pict.bytes.toHex()));
    f.setProperty(prop::PictW, m_pict.picw);
    f.setProperty(prop::PictH, m_pict.pich);
    f.setProperty(prop::PictWGoal, m_pict.goalw);
    f.setProperty(prop::PictHGoal, m_pict.goalh);
    f.setProperty(prop::PictScaleX, m_pict.scalex);
    f.setProperty(prop::PictScaleY, m_pict.scaley);
    insertPicture(image, size, f);
}

void Parser::closeObject(qsizetype end)
{
    if (m_objectStart < 0)
        return;
    const QString group = m_src.mid(m_objectStart, end - m_objectStart + 1);
    m_objectStart = -1;
    QSize size = m_objectSize;
    if (m_objw > 0 && m_objh > 0)
        size = QSize(std::clamp(m_objw / 15, 1, RtfPicture::kMaxShownSide), std::clamp(m_objh / 15, 1, RtfPicture::kMaxShownSide));
    if (!size.isValid() || size.isEmpty())
        size = QSize(32, 32);
    const QImage image = m_objectImage.isNull() ? RtfPicture::placeholder(size) : m_objectImage;
    QTextImageFormat f;
    f.setProperty(prop::ObjectGroup, group);
    insertPicture(image, size, f);
}

} // namespace

bool RtfReader::looksLikeRtf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

bool RtfReader::acceptable(const QString &rtf)
{
    m_error.clear();
    if (looksLikeRtf(rtf))
        return true;
    m_error = QStringLiteral("The text is not RTF: it does not begin with {\\rtf.");
    return false;
}

std::unique_ptr<QTextDocument> RtfReader::read(const QString &rtf)
{
    auto doc = std::make_unique<RichTextDocument>();
    if (!readInto(*doc, rtf))
        return nullptr;
    return doc;
}

bool RtfReader::readInto(QTextDocument &doc, const QString &rtf)
{
    if (!acceptable(rtf))
        return false;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false); // a new content is no step to undo
    doc.clear();
    QTextCursor cursor(&doc);
    // One edit block: the layout runs once at the end, not after every run.
    cursor.beginEditBlock();
    Parser(rtf, cursor, false).run();
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return true;
}

bool RtfReader::insert(QTextCursor &cursor, const QString &rtf)
{
    if (!acceptable(rtf))
        return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextCursor at(cursor);
    Parser(rtf, at, true).run();
    cursor.endEditBlock();
    cursor.setPosition(at.position());
    return true;
}

} // namespace platform::richedit
