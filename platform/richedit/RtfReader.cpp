#include "platform/richedit/RtfReader.h"

#include "platform/richedit/CodePage.h"
#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RichTextProperty.h"
#include "platform/richedit/RtfPicture.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <optional>

namespace platform::richedit {

namespace {

constexpr int kMaxDepth = 512;      // deeper groups are skipped, not stacked
constexpr int kMaxColumns = 63;     // as Rich Edit
constexpr int kMaxNesting = 16;     // tables in tables; deeper cells join their parent's
constexpr int kMaxTabs = 64;
constexpr int kMaxListLevels = 9;
constexpr int kMaxLists = 1024;
constexpr qsizetype kMaxNameLength = 256;
constexpr qsizetype kMaxInstructionLength = 4096;
// Merging table cells makes Qt rebuild the table's grid, a cost of its cell
// count. The merges of one text share this many cell visits; past it cells
// show unmerged (and still go back out with their own boundaries).
constexpr qint64 kMaxMergeWork = 8 * 1000 * 1000;
// Spare rows a table grows by at once: Qt rebuilds a table's grid after
// every change of its rows, so rows are added in blocks, not one by one.
constexpr int kMaxRowBlock = 4096;

// Each change of a table's rows or columns costs Qt a rebuild of its grid,
// counted as work of the size of the table.
void countGridRebuild(const QTextTable &table)
{
    platform::WorkCount::add(std::uint64_t(table.rows()) * std::uint64_t(table.columns()));
}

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
    PnTextBefore,
    PnTextAfter,
    ListTable,
    ListOverrides,
    LevelText,
    NestProps, // {\*\nesttableprops ...}: a nested row's definition and end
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

// A paragraph's list, in whichever form the text gave it.
struct ListState
{
    enum Kind { None, Bullet, Numbered };
    Kind kind = None;
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    int start = 1;
    int level = 1; // 1 is the outermost
    QString prefix, suffix;
    int ls = 0;                // the list-table form's list, which other paragraphs may interrupt
    bool continuation = false; // None: a further paragraph of the item before
    bool operator==(const ListState &) const = default;
};

struct ParaState
{
    int align = 0; // 0 left 1 right 2 centre 3 justify
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    QList<int> tabs;
    ListState pn;         // from {\*\pn ...}
    int ls = 0, ilvl = 0; // from \lsN\ilvlN, the list-table form
    int itap = 0;         // table nesting: 0 outside tables, 1 in a table, 2 in a table in a cell...
};

struct Group
{
    Dest dest = Dest::Body;
    CharState chr;
    ParaState para;
    int uc = 1;
    qsizetype start = 0; // offset of the group's "{" in the source
    // What closes with this group; a group inside it starts holding nothing.
    struct Holds
    {
        bool field = false;
        bool object = false;
        bool pict = false;
        bool list = false;         // a {\list ...} of the list table
        bool listOverride = false; // a {\listoverride ...}
    } holds;
};

struct FontEntry
{
    QString name;
    QString familyWord;
    int charset = -1;
    int pitch = -1;
};

struct ListLevel
{
    int nfc = 0; // \levelnfc: 0 decimal, 1 I, 2 i, 3 A, 4 a, 23 bullet, 255 none
    int start = 1;
    QString prefix, suffix;
};

// A row definition as \trowd ... \cellx gave it.
struct RowDef
{
    enum Merge { HFirst = 1, HNext = 2, VFirst = 4, VNext = 8 };
    QList<int> cellx;
    QList<int> merge;  // Merge flags, one per cell
    int pendingMerge = 0; // flags of the cell whose \cellx has not come yet
};

// One open table: the innermost is the last of the reader's stack.
struct OpenTable
{
    QTextTable *table = nullptr;
    int row = 0, col = 0;
    bool rowEnded = false;
    bool needCell = false; // the next cell is entered when something goes into it
    int widest = 0;        // cells of the widest row so far, whose edges are the columns
    QList<int> grid;       // those edges, in twips
    QList<int> rowCells;   // cells each finished row defined
    bool rowsCounted = false; // the rows it grew by were all the text ends after it
};

enum class Word {
    Unknown, Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    FontTbl, ColorTbl, SkipDest, Pict, Object, Result, Field, FldInst, FldRslt, ShpPict, NonShpPict, Pn, ObjClass,
    F, FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, FCharset, Fprq,
    Red, Green, Blue,
    B, I, Ul, UlNone, Strike, Fs, Cf, Cb, Highlight, Up, Dn, Super, Sub, NoSuperSub, Plain, V,
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, Tx, Par, Break, Ls, Ilvl,
    PnLvlBlt, PnLvlBody, PnLvl, PnLvlCont, PnStyle, PnStart, PnTxtA, PnTxtB,
    ListTable, ListOverrideTable, List, ListLevel, LevelNfc, LevelStartAt, LevelText, ListId, ListOverride,
    Char, Date, Time,
    PngBlip, JpegBlip, DiBitmap, WBitmap, WMetafile, EmfBlip, MacPict, PictExtra,
    PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY, ObjW, ObjH,
    Trowd, Cellx, ClMgf, ClMrg, ClVmgf, ClVmrg, Intbl, Itap, Cell, Row, NestCell, NestRow, NestTableProps,
};

// Keyed by views of string literals, so looking a word up allocates nothing.
const QHash<QStringView, Word> &wordTable()
{
    static const QHash<QStringView, Word> table{
        {u"rtf", Word::Rtf}, {u"ansi", Word::Ansi}, {u"mac", Word::Mac}, {u"pc", Word::Pc}, {u"pca", Word::Pca},
        {u"ansicpg", Word::AnsiCpg}, {u"deff", Word::Deff}, {u"uc", Word::Uc}, {u"u", Word::U}, {u"bin", Word::Bin},
        {u"fonttbl", Word::FontTbl}, {u"colortbl", Word::ColorTbl}, {u"stylesheet", Word::SkipDest},
        {u"info", Word::SkipDest}, {u"pntext", Word::SkipDest}, {u"listtext", Word::SkipDest},
        {u"header", Word::SkipDest}, {u"footer", Word::SkipDest}, {u"headerl", Word::SkipDest},
        {u"headerr", Word::SkipDest}, {u"headerf", Word::SkipDest}, {u"footerl", Word::SkipDest},
        {u"footerr", Word::SkipDest}, {u"footerf", Word::SkipDest}, {u"footnote", Word::SkipDest},
        {u"objdata", Word::SkipDest}, {u"nonesttables", Word::SkipDest}, {u"listname", Word::SkipDest},
        {u"levelnumbers", Word::SkipDest},
        {u"xe", Word::SkipDest}, {u"tc", Word::SkipDest}, {u"txe", Word::SkipDest}, {u"rxe", Word::SkipDest},
        {u"private", Word::SkipDest}, {u"pict", Word::Pict}, {u"object", Word::Object}, {u"result", Word::Result},
        {u"field", Word::Field}, {u"fldinst", Word::FldInst}, {u"fldrslt", Word::FldRslt},
        {u"shppict", Word::ShpPict}, {u"nonshppict", Word::NonShpPict}, {u"pn", Word::Pn},
        {u"objclass", Word::ObjClass}, {u"f", Word::F}, {u"fnil", Word::FNil}, {u"froman", Word::FRoman},
        {u"fswiss", Word::FSwiss}, {u"fmodern", Word::FModern}, {u"fscript", Word::FScript},
        {u"fdecor", Word::FDecor}, {u"ftech", Word::FTech}, {u"fbidi", Word::FBidi},
        {u"fcharset", Word::FCharset}, {u"fprq", Word::Fprq}, {u"red", Word::Red}, {u"green", Word::Green},
        {u"blue", Word::Blue}, {u"b", Word::B}, {u"i", Word::I}, {u"ul", Word::Ul}, {u"uld", Word::Ul},
        {u"uldb", Word::Ul}, {u"uldash", Word::Ul}, {u"ulw", Word::Ul}, {u"ulth", Word::Ul}, {u"ulwave", Word::Ul},
        {u"ulnone", Word::UlNone}, {u"strike", Word::Strike}, {u"fs", Word::Fs}, {u"cf", Word::Cf},
        {u"cb", Word::Cb}, {u"highlight", Word::Highlight}, {u"up", Word::Up}, {u"dn", Word::Dn},
        {u"super", Word::Super}, {u"sub", Word::Sub}, {u"nosupersub", Word::NoSuperSub}, {u"plain", Word::Plain},
        {u"v", Word::V}, {u"pard", Word::Pard}, {u"ql", Word::Ql}, {u"qr", Word::Qr}, {u"qc", Word::Qc},
        {u"qj", Word::Qj}, {u"li", Word::Li}, {u"ri", Word::Ri}, {u"fi", Word::Fi}, {u"sb", Word::Sb},
        {u"sa", Word::Sa}, {u"sl", Word::Sl}, {u"tx", Word::Tx}, {u"par", Word::Par},
        // Breaks of page, section and column end the paragraph: an idea text has no pages.
        {u"page", Word::Break}, {u"sect", Word::Break}, {u"column", Word::Break},
        {u"ls", Word::Ls}, {u"ilvl", Word::Ilvl},
        {u"pnlvlblt", Word::PnLvlBlt}, {u"pnlvlbody", Word::PnLvlBody}, {u"pnlvl", Word::PnLvl},
        {u"pnlvlcont", Word::PnLvlCont}, {u"pndec", Word::PnStyle}, {u"pnucltr", Word::PnStyle},
        {u"pnlcltr", Word::PnStyle}, {u"pnucrm", Word::PnStyle}, {u"pnlcrm", Word::PnStyle},
        {u"pncard", Word::PnStyle}, {u"pnord", Word::PnStyle}, {u"pnordt", Word::PnStyle},
        {u"pnstart", Word::PnStart}, {u"pntxta", Word::PnTxtA}, {u"pntxtb", Word::PnTxtB},
        {u"listtable", Word::ListTable}, {u"listoverridetable", Word::ListOverrideTable}, {u"list", Word::List},
        {u"listlevel", Word::ListLevel}, {u"levelnfc", Word::LevelNfc}, {u"levelnfcn", Word::LevelNfc},
        {u"levelstartat", Word::LevelStartAt}, {u"leveltext", Word::LevelText}, {u"listid", Word::ListId},
        {u"listoverride", Word::ListOverride},
        {u"emdash", Word::Char}, {u"endash", Word::Char}, {u"bullet", Word::Char}, {u"lquote", Word::Char},
        {u"rquote", Word::Char}, {u"ldblquote", Word::Char}, {u"rdblquote", Word::Char}, {u"emspace", Word::Char},
        {u"enspace", Word::Char}, {u"qmspace", Word::Char}, {u"zwj", Word::Char}, {u"zwnj", Word::Char},
        {u"zwbo", Word::Char}, {u"zwnbo", Word::Char}, {u"ltrmark", Word::Char}, {u"rtlmark", Word::Char},
        {u"tab", Word::Char}, {u"line", Word::Char}, {u"softline", Word::Char}, {u"lbr", Word::Char},
        {u"chdate", Word::Date}, {u"chdpl", Word::Date}, {u"chdpa", Word::Date}, {u"chtime", Word::Time},
        {u"pngblip", Word::PngBlip}, {u"jpegblip", Word::JpegBlip}, {u"dibitmap", Word::DiBitmap},
        {u"wbitmap", Word::WBitmap}, {u"wmetafile", Word::WMetafile}, {u"emfblip", Word::EmfBlip},
        {u"macpict", Word::MacPict}, {u"wbmbitspixel", Word::PictExtra}, {u"wbmplanes", Word::PictExtra},
        {u"wbmwidthbytes", Word::PictExtra}, {u"picw", Word::PicW}, {u"pich", Word::PicH},
        {u"picwgoal", Word::PicWGoal}, {u"pichgoal", Word::PicHGoal}, {u"picscalex", Word::PicScaleX},
        {u"picscaley", Word::PicScaleY}, {u"objw", Word::ObjW}, {u"objh", Word::ObjH}, {u"trowd", Word::Trowd},
        {u"cellx", Word::Cellx}, {u"clmgf", Word::ClMgf}, {u"clmrg", Word::ClMrg}, {u"clvmgf", Word::ClVmgf},
        {u"clvmrg", Word::ClVmrg}, {u"intbl", Word::Intbl}, {u"itap", Word::Itap}, {u"cell", Word::Cell},
        {u"row", Word::Row}, {u"nestcell", Word::NestCell}, {u"nestrow", Word::NestRow},
        {u"nesttableprops", Word::NestTableProps},
    };
    return table;
}

// The characters control words stand for.
char16_t characterOf(QStringView word)
{
    static const QHash<QStringView, char16_t> table{
        {u"emdash", 0x2014},   {u"endash", 0x2013},    {u"bullet", 0x2022},  {u"lquote", 0x2018},
        {u"rquote", 0x2019},   {u"ldblquote", 0x201C}, {u"rdblquote", 0x201D}, {u"emspace", 0x2003},
        {u"enspace", 0x2002},  {u"qmspace", 0x2005},   {u"zwj", 0x200D},     {u"zwnj", 0x200C},
        {u"zwbo", 0x200B},     {u"zwnbo", 0x2060},     {u"ltrmark", 0x200E}, {u"rtlmark", 0x200F},
        {u"tab", u'\t'},       {u"line", 0x2028},      {u"softline", 0x2028}, {u"lbr", 0x2028},
    };
    return table.value(word);
}

// Starred destinations this reader reads; every other one is skipped.
bool readsStarred(Word word)
{
    switch (word) {
    case Word::ShpPict:
    case Word::Pn:
    case Word::ObjClass:
    case Word::FldInst:
    case Word::SkipDest:
    case Word::ListTable:
    case Word::ListOverrideTable:
    case Word::NestTableProps:
        return true;
    default:
        return false;
    }
}

// The list style of a \pn word or a \levelnfc number.
QTextListFormat::Style pnStyle(QStringView word)
{
    if (word == QLatin1String("pnucltr"))
        return QTextListFormat::ListUpperAlpha;
    if (word == QLatin1String("pnlcltr"))
        return QTextListFormat::ListLowerAlpha;
    if (word == QLatin1String("pnucrm"))
        return QTextListFormat::ListUpperRoman;
    if (word == QLatin1String("pnlcrm"))
        return QTextListFormat::ListLowerRoman;
    return QTextListFormat::ListDecimal;
}

QTextListFormat::Style nfcStyle(int nfc)
{
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: return QTextListFormat::ListDecimal;
    }
}

// A \leveltext: its length character, then text with the level numbers as
// characters 0 to 8, then ";". The text around the numbers frames Qt's.
void takeLevelText(const QString &text, ListLevel &level)
{
    QString body = text.mid(1);
    if (body.endsWith(u';'))
        body.chop(1);
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < body.size(); ++i)
        if (body[i].unicode() < 9) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return; // no number in it: a bullet's text
    level.prefix = body.left(first);
    level.suffix = body.mid(last + 1);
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


// The target of a HYPERLINK field: its address, with "#name" for a place
// named by \l. A link to a place in the text alone is "#name", never a web
// address. Empty for any other field.
QString hrefOf(const QString &instruction)
{
    struct Token
    {
        QString text;
        bool quoted;
    };
    QList<Token> tokens;
    for (qsizetype i = 0; i < instruction.size();) {
        if (instruction[i].isSpace()) {
            ++i;
            continue;
        }
        const bool quoted = instruction[i] == u'"';
        const qsizetype from = quoted ? i + 1 : i;
        qsizetype to = from;
        while (to < instruction.size() && (quoted ? instruction[to] != u'"' : !instruction[to].isSpace()))
            ++to;
        tokens.append({instruction.mid(from, to - from), quoted});
        i = to + (quoted ? 1 : 0);
    }
    if (tokens.isEmpty() || tokens[0].quoted || tokens[0].text.compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    QString address, place;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (!t.quoted && t.text.startsWith(u'\\')) {
            // \l, \o and \t take an argument (place, tip, frame); \m and \n do not.
            const QString name = t.text.mid(1).toLower();
            const bool takesArgument = name == QLatin1String("l") || name == QLatin1String("o") || name == QLatin1String("t");
            if (takesArgument && i + 1 < tokens.size()) {
                ++i;
                if (name == QLatin1String("l"))
                    place = tokens[i].text;
            }
            continue;
        }
        if (address.isEmpty())
            address = t.text;
    }
    return place.isEmpty() ? address : address + u'#' + place;
}

class Parser
{
public:
    Parser(const QString &src, QTextCursor &cursor, bool fragment, qint64 pixelBudget)
        : m_src(src), m_cursor(cursor), m_fragment(fragment), m_pixelsLeft(pixelBudget)
    {
        m_stack.push_back(Group{});
    }

    void run();

private:
    Group &cur() { return m_stack.back(); }
    const Group &cur() const { return m_stack.back(); }
    bool inBody() const { return m_stack.back().dest == Dest::Body || m_stack.back().dest == Dest::FieldResult; }

    void openGroup();
    void closeGroup();
    void controlWord();
    void controlSymbol(QChar c);
    void handleWord(Word word, QStringView name, bool hasParam, int param);
    void literal(QChar c);
    void resolveStar();
    void setDest(Dest dest) { cur().dest = dest; }

    // characters
    void character(QChar c); // one character of the source, after the \uc fallback
    void put(QChar c);       // one decoded character, to what the destination collects
    void bodyText(QChar c);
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
    ListState listOf(const ParaState &para) const;
    void applyList(QTextBlock block, const ListState &list);

    // tables
    int tableLevel(bool nested) const;
    void reachTable(int level); // makes the open tables match `level` and the cursor the right cell
    void startTable();
    void leaveTable();
    void enterRow(OpenTable &t);
    int rowEndsAhead(int most) const;
    void enterCell(OpenTable &t);
    void endCell(int level);
    void endRow(int level);
    void finishRow(OpenTable &t, const RowDef &def);
    bool merge(OpenTable &t, int row, int column, int rows, int columns);
    void extendLastCell(OpenTable &t, int row, int cells, int right);
    void leaveAllTables();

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
    bool m_leadPending = false; // the last byte starts a double-byte character
    QString m_run;
    CharState m_runState;

    bool m_needBlock = false;
    bool m_blockContent = false;

    // Lists: the list table by \listid, the overrides by \ls, and the lists
    // open at each level while consecutive paragraphs continue them.
    QHash<int, QList<ListLevel>> m_listDefs;
    QHash<int, int> m_overrides;
    QList<ListLevel> m_listBuilding;
    int m_listId = 0, m_overrideLs = 0;
    QString m_levelText;
    QString m_pnText;
    // Guarded: Qt deletes a list whose last paragraph leaves it.
    std::array<QPointer<QTextList>, kMaxListLevels + 1> m_openLists{};
    QHash<int, QPointer<QTextList>> m_tableLists; // by \ls and level: they go on past other paragraphs

    std::vector<OpenTable> m_tables;
    std::array<RowDef, kMaxNesting + 1> m_rowDefs; // by nesting level
    qint64 m_mergeWork = 0;

    RtfPicture m_pict;
    int m_hexHalf = -1; // the first digit of a hex pair of picture data
    bool m_pictForObject = false;
    bool m_done = false; // the document's own group has closed
    qint64 m_pixelsLeft;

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
        leaveAllTables();
        if (m_needBlock)
            m_cursor.insertBlock();
    } else {
        if (m_blockContent)
            applyBlockFormat(cur().para);
        leaveAllTables();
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
    g.holds = {};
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
    if (closing.holds.pict)
        closePicture();
    if (closing.holds.object)
        closeObject(m_pos);
    if (closing.holds.field && !m_fields.isEmpty())
        m_fields.removeLast();
    if (closing.holds.list && m_listDefs.size() < kMaxLists)
        m_listDefs.insert(m_listId, std::exchange(m_listBuilding, {}));
    if (closing.holds.listOverride && m_overrides.size() < kMaxLists)
        m_overrides.insert(m_overrideLs, m_listId);
    m_stack.pop_back();
    switch (closing.dest) {
    case Dest::Pn:
        // The list described by {\*\pn ...} belongs to the paragraph around it.
        cur().para.pn = closing.para.pn;
        break;
    case Dest::PnTextBefore:
        cur().para.pn.prefix = std::exchange(m_pnText, {});
        break;
    case Dest::PnTextAfter:
        cur().para.pn.suffix = std::exchange(m_pnText, {});
        break;
    case Dest::LevelText:
        if (!m_listBuilding.isEmpty())
            takeLevelText(m_levelText, m_listBuilding.back());
        m_levelText.clear();
        break;
    default:
        break;
    }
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
    // The name is copied into a padded buffer of its own: Qt's hashing reads
    // whole 16-byte blocks, and must not read past the end of the text.
    constexpr qsizetype kMaxWord = 32;
    char16_t nameBuffer[kMaxWord + 16] = {};
    const qsizetype nameLength = std::min<qsizetype>(m_pos - start, kMaxWord);
    std::copy_n(reinterpret_cast<const char16_t *>(m_src.constData() + start), nameLength, nameBuffer);
    const QStringView name(nameBuffer, nameLength);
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
        if (!readsStarred(word)) {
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
                else
                    byte((unsigned char)(hi * 16 + lo));
            }
        }
        return;
    }
    if (m_leadPending && (c == u'\\' || c == u'{' || c == u'}')) {
        // The trail byte of a double-byte character, escaped because it
        // looks like one of these.
        m_bytes.append(char(c.unicode()));
        m_leadPending = false;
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
        character(c);
        return;
    case u'~':
        character(QChar(0x00A0));
        return;
    case u'-':
        character(QChar(0x00AD));
        return;
    case u'_':
        character(QChar(0x2011));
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
    default:
        break;
    }
    if (m_leadPending && u >= 0x40 && u < 0x7F) {
        // A double-byte character whose trail byte is written as itself.
        m_bytes.append(char(u));
        m_leadPending = false;
        return;
    }
    // RTF is a byte format: a code unit of 0x80 to 0xFF is a byte of the
    // code page in force (\ansicpg, or the font's \fcharset), also in a
    // text that was widened from bytes one to one.
    if (u >= 0x80 && u <= 0xFF) {
        byte((unsigned char)u);
        return;
    }
    flushBytes();
    if (g.dest == Dest::FontTable && u == u';') {
        if (m_skip > 0)
            --m_skip;
        else
            m_fontEntry = -1;
        return;
    }
    character(c);
}

// ---- characters

void Parser::character(QChar c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    put(c);
}

void Parser::put(QChar c)
{
    switch (cur().dest) {
    case Dest::Body:
    case Dest::FieldResult:
        bodyText(c);
        return;
    case Dest::FieldInst:
        if (!m_fields.isEmpty() && m_fields.back().size() < kMaxInstructionLength)
            m_fields.back().append(c);
        return;
    case Dest::FontTable:
        if (m_fontEntry >= 0 && c.unicode() >= 0x20) {
            QString &name = m_fonts[m_fontEntry].name;
            if (name.size() < kMaxNameLength)
                name.append(c);
        }
        return;
    case Dest::ObjClass:
        if (m_objectClass.size() < kMaxNameLength)
            m_objectClass.append(c);
        return;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
        if (m_pnText.size() < kMaxNameLength && c.unicode() >= 0x20)
            m_pnText.append(c);
        return;
    case Dest::LevelText:
        if (m_levelText.size() < kMaxNameLength)
            m_levelText.append(c);
        return;
    default:
        return;
    }
}

void Parser::bodyText(QChar c)
{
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
    // A font's name is in the font's own charset; everything else in the
    // charset of the font in force.
    int cp = m_defaultCp;
    if (cur().dest == Dest::FontTable) {
        const FontEntry *entry = m_fontEntry >= 0 ? &m_fonts[m_fontEntry] : nullptr;
        const int own = entry && entry->charset >= 0 ? CodePage::forCharset(entry->charset) : CodePage::Default;
        cp = own == CodePage::Default || own == CodePage::Symbol ? m_defaultCp : own;
    } else {
        cp = codePageOf(cur().chr.font);
    }
    if (!m_bytes.isEmpty() && cp != m_bytesCp)
        flushBytes();
    m_bytesCp = cp;
    m_bytes.append(char(b));
    m_leadPending = !m_leadPending && CodePage::isLeadByte(cp, b);
}

void Parser::flushBytes()
{
    m_leadPending = false;
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    if (m_bytesCp == CodePage::Symbol) {
        // A symbol character mapped to ASCII maps to itself again in bodyText().
        const FontEntry *font = fontOf(cur().chr.font);
        const bool symbolFace = font && font->name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
        for (char b : bytes)
            put(CodePage::symbol(uchar(b), symbolFace));
        return;
    }
    // The fallback skipping was done byte by byte as the bytes came.
    const QString decoded = CodePage::decode(bytes, m_bytesCp);
    for (QChar c : decoded)
        put(c);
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

void Parser::handleWord(Word word, QStringView name, bool hasParam, int param)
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
        put(QChar(char16_t(param < 0 ? param + 65536 : param)));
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
            g.holds.pict = true;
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
        g.holds.object = true;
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
        g.holds.field = true;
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
    // lists, the rich-edit form
    case Word::Pn:
        if (body) {
            setDest(Dest::Pn);
            para.pn = ListState{};
        } else {
            setDest(Dest::Skip);
        }
        return;
    case Word::PnLvlBlt:
        if (g.dest == Dest::Pn)
            para.pn.kind = ListState::Bullet;
        return;
    case Word::PnLvlBody:
    case Word::PnLvl:
        if (g.dest == Dest::Pn) {
            para.pn.kind = ListState::Numbered;
            if (word == Word::PnLvl)
                para.pn.level = std::clamp(param, 1, kMaxListLevels);
        }
        return;
    case Word::PnLvlCont: // a paragraph of an item that shows no number of its own
        if (g.dest == Dest::Pn) {
            para.pn.kind = ListState::None;
            para.pn.continuation = true;
        }
        return;
    case Word::PnStyle:
        if (g.dest == Dest::Pn)
            para.pn.style = pnStyle(name);
        return;
    case Word::PnStart:
        if (g.dest == Dest::Pn)
            para.pn.start = std::clamp(param, 0, 32767);
        return;
    case Word::PnTxtA:
    case Word::PnTxtB:
        if (g.dest == Dest::Pn) {
            m_pnText.clear();
            setDest(word == Word::PnTxtA ? Dest::PnTextAfter : Dest::PnTextBefore);
        } else {
            setDest(Dest::Skip);
        }
        return;
    // lists, the list-table form
    case Word::ListTable: setDest(Dest::ListTable); return;
    case Word::ListOverrideTable: setDest(Dest::ListOverrides); return;
    case Word::List:
        if (g.dest == Dest::ListTable) {
            g.holds.list = true;
            m_listBuilding.clear();
            m_listId = 0;
        }
        return;
    case Word::ListLevel:
        if (g.dest == Dest::ListTable && m_listBuilding.size() < kMaxListLevels)
            m_listBuilding.append(ListLevel{});
        return;
    case Word::LevelNfc:
        if (g.dest == Dest::ListTable && !m_listBuilding.isEmpty())
            m_listBuilding.back().nfc = param;
        return;
    case Word::LevelStartAt:
        if (g.dest == Dest::ListTable && !m_listBuilding.isEmpty())
            m_listBuilding.back().start = std::clamp(param, 0, 32767);
        return;
    case Word::LevelText:
        if (g.dest == Dest::ListTable) {
            m_levelText.clear();
            setDest(Dest::LevelText);
        } else {
            setDest(Dest::Skip);
        }
        return;
    case Word::ListId:
        if (g.dest == Dest::ListTable || g.dest == Dest::ListOverrides)
            m_listId = param;
        return;
    case Word::ListOverride:
        if (g.dest == Dest::ListOverrides) {
            g.holds.listOverride = true;
            m_listId = m_overrideLs = 0;
        }
        return;
    case Word::Ls:
        if (g.dest == Dest::ListOverrides)
            m_overrideLs = std::clamp(param, 1, 32767);
        else
            para.ls = std::clamp(param, 1, 32767);
        return;
    case Word::Ilvl: para.ilvl = std::clamp(param, 0, kMaxListLevels - 1); return;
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
            m_fonts[m_fontEntry].familyWord = name.toString();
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
    case Word::Par:
    case Word::Break:
        if (body)
            endParagraph();
        return;
    case Word::Char:
        character(QChar(characterOf(name)));
        return;
    case Word::Date:
    case Word::Time: {
        // What a date or time field would show: the clock's, in the form
        // that reads the same in every locale.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
        const QString shown = word == Word::Date ? now.toString(QStringLiteral("yyyy-MM-dd")) : now.toString(QStringLiteral("HH:mm"));
        for (QChar c : shown)
            character(c);
        return;
    }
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
            m_pict.words += u'\\' + name.toString() + (hasParam ? QString::number(param) : QString());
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
    case Word::NestTableProps: setDest(Dest::NestProps); return;
    case Word::Trowd: m_rowDefs[tableLevel(g.dest == Dest::NestProps)] = RowDef{}; return;
    case Word::ClMgf:
    case Word::ClMrg:
    case Word::ClVmgf:
    case Word::ClVmrg: {
        static const QHash<Word, int> flags{{Word::ClMgf, RowDef::HFirst}, {Word::ClMrg, RowDef::HNext},
                                            {Word::ClVmgf, RowDef::VFirst}, {Word::ClVmrg, RowDef::VNext}};
        m_rowDefs[tableLevel(g.dest == Dest::NestProps)].pendingMerge |= flags.value(word);
        return;
    }
    case Word::Cellx: {
        RowDef &def = m_rowDefs[tableLevel(g.dest == Dest::NestProps)];
        if (def.cellx.size() < kMaxColumns) {
            def.cellx.append(std::clamp(param, 0, 31680));
            def.merge.append(def.pendingMerge);
        }
        def.pendingMerge = 0;
        return;
    }
    case Word::Intbl: para.itap = std::max(para.itap, 1); return;
    case Word::Itap: para.itap = std::clamp(param, 0, kMaxNesting); return;
    case Word::Cell:
        if (body)
            endCell(1);
        return;
    case Word::NestCell:
        if (body)
            endCell(tableLevel(true));
        return;
    case Word::Row:
        if (body)
            endRow(1);
        return;
    case Word::NestRow:
        if (body || g.dest == Dest::NestProps)
            endRow(tableLevel(true));
        return;
    case Word::Unknown:
        // A field's switches (\l, \o, \t...) written without doubling the
        // backslash: kept in the instruction, where they mean something.
        if (g.dest == Dest::FieldInst && name.size() == 1 && !m_fields.isEmpty()
            && m_fields.back().size() < kMaxInstructionLength) {
            QString &instruction = m_fields.back();
            instruction += u'\\';
            instruction += name;
            instruction += u' ';
        }
        return;
    case Word::Rtf:
        return;
    }
}

// ---- text runs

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
    reachTable(cur().para.itap);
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
    applyList(m_cursor.block(), listOf(para));
}

ListState Parser::listOf(const ParaState &para) const
{
    if (para.ls <= 0)
        return para.pn;
    ListState list;
    list.level = para.ilvl + 1;
    list.ls = para.ls;
    const auto def = m_listDefs.constFind(m_overrides.value(para.ls, -1));
    if (def == m_listDefs.constEnd() || para.ilvl >= def->size()) {
        list.kind = ListState::Bullet; // a list this text does not describe
        return list;
    }
    const ListLevel &level = (*def)[para.ilvl];
    if (level.nfc == 23) {
        list.kind = ListState::Bullet;
    } else if (level.nfc != 255) {
        list.kind = ListState::Numbered;
        list.style = nfcStyle(level.nfc);
        list.start = level.start;
        list.prefix = level.prefix;
        list.suffix = level.suffix;
    }
    return list;
}

namespace {

QTextListFormat listFormat(const ListState &list)
{
    QTextListFormat f;
    f.setIndent(list.level);
    if (list.kind == ListState::Bullet) {
        f.setStyle(QTextListFormat::ListDisc);
        return f;
    }
    f.setStyle(list.style);
    f.setNumberPrefix(list.prefix);
    f.setNumberSuffix(list.suffix);
    if (list.start != 1)
        f.setProperty(prop::ListStart, list.start);
    return f;
}

bool sameList(const QTextListFormat &a, const QTextListFormat &b)
{
    return a.style() == b.style() && a.indent() == b.indent() && a.numberPrefix() == b.numberPrefix()
        && a.numberSuffix() == b.numberSuffix() && a.property(prop::ListStart) == b.property(prop::ListStart);
}

} // namespace

void Parser::applyList(QTextBlock block, const ListState &list)
{
    QTextList *current = block.textList();
    if (list.kind == ListState::None) {
        if (!list.continuation)
            std::fill(m_openLists.begin(), m_openLists.end(), nullptr);
        if (current) {
            current->remove(block);
            QTextBlockFormat plain = m_cursor.blockFormat();
            plain.setIndent(0);
            m_cursor.setBlockFormat(plain);
        }
        return;
    }
    // A paragraph of the rich-edit form continues the list open at its
    // level, and deeper ones end; one of the list-table form continues its
    // list and level wherever it left off, as Word numbers them, while the
    // deeper levels of its list start again under the new item.
    const int level = std::clamp(list.level, 1, kMaxListLevels);
    std::fill(m_openLists.begin() + level + 1, m_openLists.end(), nullptr);
    if (list.ls > 0) {
        for (int deeper = level + 1; deeper <= kMaxListLevels; ++deeper)
            m_tableLists.remove(list.ls * (kMaxListLevels + 1) + deeper);
    }
    QPointer<QTextList> &slot = list.ls > 0 && m_tableLists.size() < kMaxLists ? m_tableLists[list.ls * (kMaxListLevels + 1) + level]
                                                                               : m_openLists[level];
    const QTextListFormat wanted = listFormat(list);
    QTextList *open = slot;
    if (!open && block.previous().isValid()) {
        QTextList *before = block.previous().textList(); // pasted after an item of the same list
        if (before && sameList(before->format(), wanted))
            open = before;
    }
    if (open && !sameList(open->format(), wanted))
        open = nullptr;
    if (current && current != open)
        current->remove(block);
    if (open) {
        if (current != open)
            open->add(block);
    } else {
        open = m_cursor.createList(wanted);
    }
    slot = open;
    m_openLists[level] = open;
}

// ---- tables

int Parser::tableLevel(bool nested) const
{
    return nested ? std::clamp(cur().para.itap, 2, kMaxNesting) : 1;
}

void Parser::reachTable(int level)
{
    level = std::clamp(level, 0, kMaxNesting);
    while (int(m_tables.size()) > level)
        leaveTable();
    if (!m_tables.empty()) {
        OpenTable &t = m_tables.back();
        if (t.rowEnded)
            enterRow(t);
        else if (t.needCell)
            enterCell(t);
    }
    while (int(m_tables.size()) < level)
        startTable();
}

void Parser::startTable()
{
    const RowDef &def = m_rowDefs[m_tables.size() + 1];
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    OpenTable t;
    t.table = m_cursor.insertTable(1, std::clamp<int>(int(def.cellx.size()), 1, kMaxColumns), tf);
    m_cursor = t.table->cellAt(0, 0).firstCursorPosition();
    m_needBlock = false;
    m_tables.push_back(std::move(t));
}

void Parser::leaveTable()
{
    const OpenTable t = std::move(m_tables.back());
    m_tables.pop_back();
    const int used = t.row + 1;
    if (t.table->rows() > used) {
        t.table->removeRows(used, t.table->rows() - used);
        countGridRebuild(*t.table);
    }
    m_cursor.setPosition(t.table->lastPosition() + 1);
    m_needBlock = false;
}

void Parser::leaveAllTables()
{
    while (!m_tables.empty())
        leaveTable();
}

void Parser::enterRow(OpenTable &t)
{
    t.rowEnded = false;
    t.needCell = false;
    ++t.row;
    t.col = 0;
    if (t.row >= t.table->rows()) {
        // Grown by as many rows as the text still ends, within the block:
        // spare rows cost their insertion and a removal that Qt makes
        // quadratic in the rows removed. Should the text need more than it
        // ended after all, the table grows by blocks from then on.
        const int block = std::clamp(t.table->rows(), 1, kMaxRowBlock);
        int grow = block;
        if (!t.rowsCounted) {
            grow = std::max(1, rowEndsAhead(block));
            t.rowsCounted = grow < block;
        }
        t.table->appendRows(grow);
        countGridRebuild(*t.table);
    }
    m_cursor = t.table->cellAt(t.row, 0).firstCursorPosition();
    m_needBlock = false;
}

// The row ends ("\row", "\nestrow") from the reading position on, up to
// `most`; the scan stops at the last one counted, so the scans of one table
// cover the text once.
int Parser::rowEndsAhead(int most) const
{
    const QStringView src(m_src);
    int found = 0;
    for (qsizetype at = src.indexOf(u'\\', m_pos); at >= 0 && found < most; at = src.indexOf(u'\\', at + 1)) {
        const QStringView word = src.mid(at + 1);
        for (const QStringView end : {QStringView(u"row"), QStringView(u"nestrow")}) {
            if (word.startsWith(end) && (word.size() == end.size() || !isAsciiLetter(word[end.size()]))) {
                ++found;
                break;
            }
        }
    }
    return found;
}

void Parser::enterCell(OpenTable &t)
{
    t.needCell = false;
    m_needBlock = false;
    if (t.col >= t.table->columns()) {
        if (t.table->columns() < kMaxColumns) {
            t.table->appendColumns(1);
            countGridRebuild(*t.table);
        } else {
            // Beyond the widest table: the rest of the row joins the last cell.
            t.col = t.table->columns() - 1;
            m_cursor = t.table->cellAt(t.row, t.col).lastCursorPosition();
            m_cursor.insertText(QStringLiteral("\t"));
            return;
        }
    }
    m_cursor = t.table->cellAt(t.row, t.col).firstCursorPosition();
}

void Parser::endCell(int level)
{
    if (cur().para.itap == 0 && m_tables.empty())
        return; // a \cell outside any table is ignored
    flushRun();
    reachTable(level);
    if (m_needBlock) {
        m_cursor.insertBlock();
        m_needBlock = false;
    }
    applyBlockFormat(cur().para);
    OpenTable &t = m_tables.back();
    ++t.col;
    t.needCell = true;
    m_blockContent = false;
}

void Parser::endRow(int level)
{
    flushRun();
    if (int(m_tables.size()) < level)
        return; // no such table is open
    while (int(m_tables.size()) > level)
        leaveTable();
    OpenTable &t = m_tables.back();
    if (t.rowEnded)
        return; // a second \row with nothing between
    finishRow(t, m_rowDefs[level]);
    t.rowEnded = true;
    t.needCell = false;
    m_blockContent = false;
}

bool Parser::merge(OpenTable &t, int row, int column, int rows, int columns)
{
    const qint64 cost = qint64(t.table->rows()) * t.table->columns();
    if (m_mergeWork + cost > kMaxMergeWork)
        return false;
    m_mergeWork += cost;
    t.table->mergeCells(row, column, rows, columns);
    return true;
}

// A row with fewer cells than the widest: its last cell reaches over the
// columns up to its own right edge.
void Parser::extendLastCell(OpenTable &t, int row, int cells, int right)
{
    if (cells <= 0 || cells >= t.grid.size())
        return;
    const QTextTableCell last = t.table->cellAt(row, cells - 1);
    if (!last.isValid() || last.row() != row || last.rowSpan() != 1 || last.column() + last.columnSpan() != cells)
        return;
    int end = cells - 1;
    for (int c = cells; c < t.grid.size() && c < t.table->columns(); ++c)
        if (std::abs(t.grid[c] - right) < std::abs(t.grid[end] - right))
            end = c;
    if (end > cells - 1)
        merge(t, row, last.column(), 1, end - last.column() + 1);
}

void Parser::finishRow(OpenTable &t, const RowDef &def)
{
    const int row = t.row;
    const int defined = int(def.cellx.size());
    if (defined > t.table->columns())
        t.table->appendColumns(defined - t.table->columns());
    // Every cell keeps its own right edge; cells the row did not define
    // (more \cell than \cellx) are an inch wide, as Rich Edit shows them.
    const int cells = std::min(std::max(t.col, defined), t.table->columns());
    int right = 0;
    for (int i = 0; i < cells; ++i) {
        right = i < defined ? def.cellx[i] : right + 1440;
        QTextTableCell cell = t.table->cellAt(row, i);
        if (!cell.isValid() || cell.row() != row || cell.column() != i)
            continue;
        QTextCharFormat f = cell.format();
        f.setProperty(prop::CellRightTwips, right);
        cell.setFormat(f);
    }
    while (t.rowCells.size() < row)
        t.rowCells.append(0);
    t.rowCells.append(cells);

    // The widest row so far gives the columns their widths; rows before it
    // that ended short now reach their own right edges.
    if (defined > t.widest) {
        t.widest = defined;
        t.grid = def.cellx;
        QTextTableFormat tf = t.table->format();
        QList<QTextLength> widths;
        QVariantList stored;
        int left = 0;
        for (int x : std::as_const(t.grid)) {
            widths.append(QTextLength(QTextLength::FixedLength, std::max(1, x - left) / 15.0));
            stored.append(x);
            left = x;
        }
        // One width for every column: Qt 6.4's insertColumns writes past the
        // end of a shorter list when a row later adds a column.
        while (widths.size() < t.table->columns())
            widths.append(QTextLength());
        tf.setColumnWidthConstraints(widths);
        tf.setProperty(prop::CellsTwips, stored);
        t.table->setFormat(tf);
        for (int r = 0; r < row; ++r) {
            const int n = t.rowCells[r];
            if (n > 0 && n < defined)
                extendLastCell(t, r, n, t.table->cellAt(r, n - 1).format().intProperty(prop::CellRightTwips));
        }
    }

    // Cells merged across: \clmgf and the \clmrg cells after it.
    for (int i = 0; i < defined;) {
        int j = i + 1;
        if (def.merge[i] & RowDef::HFirst)
            while (j < defined && (def.merge[j] & RowDef::HNext))
                ++j;
        if (j - i > 1 && merge(t, row, i, 1, j - i)) {
            QTextTableCell cell = t.table->cellAt(row, i);
            QTextCharFormat f = cell.format();
            f.setProperty(prop::CellRightTwips, def.cellx[j - 1]);
            f.setProperty(prop::CellMergedRights, QVariant::fromValue(def.cellx.mid(i, j - i)));
            cell.setFormat(f);
        }
        i = j;
    }
    // Cells merged down: a \clvmrg cell joins the cell above it.
    for (int i = 0; row > 0 && i < defined; ++i) {
        if (!(def.merge[i] & RowDef::VNext))
            continue;
        const QTextTableCell mine = t.table->cellAt(row, i);
        const QTextTableCell above = t.table->cellAt(row - 1, i);
        if (mine.isValid() && above.isValid() && mine.row() == row && mine.column() == i && above.column() == i
            && above.columnSpan() == mine.columnSpan())
            merge(t, above.row(), i, row - above.row() + 1, mine.columnSpan());
    }
    if (cells > 0 && defined == cells)
        extendLastCell(t, row, cells, def.cellx[cells - 1]);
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
    // The budget is checked against the picture's header before decoding:
    // pictures past it are never decoded at all.
    QImage image = m_pict.decode(m_pixelsLeft);
    m_pixelsLeft -= qint64(image.width()) * image.height();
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

std::unique_ptr<QTextDocument> RtfReader::read(const QByteArray &rtf)
{
    auto doc = std::make_unique<RichTextDocument>();
    if (!readInto(*doc, rtf))
        return nullptr;
    return doc;
}

// Bytes go through the parser as Latin-1, one character a byte, which it
// then decodes in the code page in force.
bool RtfReader::readInto(QTextDocument &doc, const QByteArray &rtf)
{
    return readInto(doc, QString::fromLatin1(rtf));
}

bool RtfReader::insert(QTextCursor &cursor, const QByteArray &rtf)
{
    return insert(cursor, QString::fromLatin1(rtf));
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
    Parser(rtf, cursor, false, m_pixelBudget).run();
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
    Parser(rtf, at, true, m_pixelBudget).run();
    cursor.endEditBlock();
    cursor.setPosition(at.position());
    return true;
}

} // namespace platform::richedit
