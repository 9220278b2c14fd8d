#include "model/RtfTextRuns.h"

#include <algorithm>
#include <vector>

namespace {

bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// One piece of the RTF in source order. Only text pieces carry a character
// of the text; everything else is copied as it stands.
struct Piece
{
    enum Kind {
        Text,        // a character of the text: a letter, an escape, \'hh, \u
        Word,        // a control word or symbol that is not text
        Other,       // braces, line breaks, whole removed groups
    };
    Kind kind = Other;
    qsizetype begin = 0, end = 0;
    QChar character; // Text only
    // Ends in a control word without its blank: a letter, digit, "-" or blank
    // put straight after it would be read as part of the word.
    bool openEnd = false;
};

class Scanner
{
public:
    explicit Scanner(const QString &rtf) : m_rtf(rtf) {}

    std::vector<Piece> scan()
    {
        // The walk keeps RtfToPlainText's notion of what is text: a group
        // opened by "{\" inside the document is dropped whole, plain braces
        // are only braces, and nothing after the document's closing brace
        // is text.
        int depth = 0;
        std::vector<int> ucStack{1};
        const qsizetype n = m_rtf.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_rtf[i];
            if (c == u'{') {
                if (depth >= 1 && i + 1 < n && m_rtf[i + 1] == u'\\') {
                    const qsizetype end = skipGroup(i);
                    add(Piece::Other, i, end);
                    i = end;
                    continue;
                }
                ++depth;
                ucStack.push_back(ucStack.back());
                add(Piece::Other, i, i + 1);
                ++i;
                continue;
            }
            if (c == u'}') {
                if (depth > 0) {
                    --depth;
                    ucStack.pop_back();
                }
                add(Piece::Other, i, i + 1);
                ++i;
                if (depth == 0) {
                    add(Piece::Other, i, n); // after the document: never text
                    break;
                }
                continue;
            }
            if (c == u'\r' || c == u'\n' || depth == 0) {
                add(Piece::Other, i, i + 1);
                ++i;
                continue;
            }
            if (c != u'\\') {
                addText(i, i + 1, c);
                ++i;
                continue;
            }
            i = scanControl(i, ucStack.back());
        }
        return std::move(m_pieces);
    }

private:
    void add(Piece::Kind kind, qsizetype begin, qsizetype end, bool openEnd = false)
    {
        Piece p;
        p.kind = kind;
        p.begin = begin;
        p.end = end;
        p.openEnd = openEnd;
        m_pieces.push_back(p);
    }
    void addText(qsizetype begin, qsizetype end, QChar c)
    {
        add(Piece::Text, begin, end);
        m_pieces.back().character = c;
    }

    // The end of the group opening at `open`, escapes passed over; the end
    // of the text when it never closes.
    qsizetype skipGroup(qsizetype open) const
    {
        int depth = 0;
        for (qsizetype i = open; i < m_rtf.size(); ++i) {
            const QChar c = m_rtf[i];
            if (c == u'\\') {
                ++i;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}' && --depth == 0) {
                return i + 1;
            }
        }
        return m_rtf.size();
    }

    // A backslash at `i`: an escape, a hex character, \u with its stand-in,
    // a control word or symbol. Gives the position after it; `uc` may change.
    qsizetype scanControl(qsizetype i, int &uc)
    {
        const qsizetype n = m_rtf.size();
        if (i + 1 >= n) {
            add(Piece::Word, i, n);
            return n;
        }
        const QChar next = m_rtf[i + 1];
        if (next == u'\\' || next == u'{' || next == u'}') {
            addText(i, i + 2, next);
            return i + 2;
        }
        if (next == u'\'') {
            const qsizetype end = hexEnd(i + 2);
            addText(i, end, QChar(hexByte(i + 2, end)));
            return end;
        }
        if (next == u'\r' || next == u'\n') {
            // A backslash before a line break is a paragraph mark.
            addText(i, i + 2, u' ');
            return i + 2;
        }
        if (!isLetter(next)) {
            add(Piece::Word, i, i + 2);
            return i + 2;
        }
        qsizetype j = i + 1;
        while (j < n && isLetter(m_rtf[j]))
            ++j;
        const QStringView name = QStringView(m_rtf).mid(i + 1, j - i - 1);
        const qsizetype numberStart = j;
        if (j < n && m_rtf[j] == u'-')
            ++j;
        while (j < n && isDigit(m_rtf[j]))
            ++j;
        const bool hasNumber = j > numberStart && isDigit(m_rtf[j - 1]);
        if (!hasNumber)
            j = numberStart;
        const long long number = hasNumber ? QStringView(m_rtf).mid(numberStart, j - numberStart).toLongLong() : 0;
        const bool blank = j < n && m_rtf[j] == u' ';
        if (blank)
            ++j;
        if (name == u"u" && hasNumber) {
            const char16_t unit = char16_t(number < 0 ? number + 65536 : number);
            const qsizetype end = skipStandIns(j, uc);
            addText(i, end, QChar(unit));
            m_pieces.back().openEnd = end == j && !blank;
            return end;
        }
        if (name == u"uc" && hasNumber)
            uc = int(std::clamp<long long>(number, 0, 16));
        if (name == u"par" || name == u"line") {
            // RtfToPlainText makes a paragraph mark a blank before its line
            // break; without the break, that blank is what is left of it.
            addText(i, j, u' ');
            m_pieces.back().openEnd = !blank;
            return j;
        }
        add(Piece::Word, i, j, !blank);
        return j;
    }

    qsizetype hexEnd(qsizetype from) const
    {
        qsizetype end = from;
        while (end < m_rtf.size() && end < from + 2 && hexValue(m_rtf[end]) >= 0)
            ++end;
        return end;
    }
    char16_t hexByte(qsizetype from, qsizetype end) const
    {
        int value = 0;
        for (qsizetype k = from; k < end; ++k)
            value = value * 16 + hexValue(m_rtf[k]);
        return char16_t(value);
    }

    // The `uc` stand-in characters after a \u: each a character or a \'hh.
    qsizetype skipStandIns(qsizetype j, int uc) const
    {
        for (int k = 0; k < uc && j < m_rtf.size(); ++k) {
            const QChar c = m_rtf[j];
            if (c == u'{' || c == u'}')
                break;
            if (c == u'\\') {
                if (j + 1 < m_rtf.size() && m_rtf[j + 1] == u'\'') {
                    j = hexEnd(j + 2);
                    continue;
                }
                break; // a control word is no stand-in
            }
            ++j;
        }
        return j;
    }

    const QString &m_rtf;
    std::vector<Piece> m_pieces;
};

// `given` as RTF text: the characters that mean something to RTF escaped,
// and everything beyond ASCII as \u, which reads back the same whatever the
// text's code page.
QString rtfEscaped(const QString &given)
{
    QString out;
    out.reserve(given.size());
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QChar c = given[i];
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (u == u'\n' || (u == u'\r' && !(i + 1 < given.size() && given[i + 1] == u'\n'))) {
            out += QLatin1String("\\par ");
        } else if (u < 0x20) {
            continue;
        } else if (u >= 0x80) {
            out += QLatin1String("\\u") + QString::number(u > 32767 ? int(u) - 65536 : int(u)) + u'?';
        } else {
            out += c;
        }
    }
    return out;
}

// Whether `text` put right after a control word without its blank would
// run into that word (its name, its number or its delimiter).
bool wouldJoinWord(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text[0];
    return c != u'\\' && c != u'{' && c != u'}' && c != u'\r' && c != u'\n';
}

} // namespace

QString replaceInRtfText(const QString &rtf, const QString &plain, const QString &given)
{
    if (plain.isEmpty())
        return rtf;
    if (!rtf.startsWith(u'{')) {
        QString text = rtf;
        return text.replace(plain, given);
    }
    const std::vector<Piece> pieces = Scanner(rtf).scan();
    std::vector<qsizetype> textPieces; // index into `pieces` of each character
    QString text;
    for (qsizetype k = 0; k < qsizetype(pieces.size()); ++k) {
        if (pieces[std::size_t(k)].kind == Piece::Text) {
            textPieces.push_back(k);
            text += pieces[std::size_t(k)].character;
        }
    }
    // What each piece becomes: kept, dropped, or replaced by the new text.
    enum class Fate { Keep, Drop, Replace };
    std::vector<Fate> fate(pieces.size(), Fate::Keep);
    bool any = false;
    for (qsizetype at = text.indexOf(plain); at >= 0; at = text.indexOf(plain, at + plain.size())) {
        any = true;
        fate[std::size_t(textPieces[std::size_t(at)])] = Fate::Replace;
        for (qsizetype k = at + 1; k < at + plain.size(); ++k)
            fate[std::size_t(textPieces[std::size_t(k)])] = Fate::Drop;
    }
    if (!any)
        return rtf;
    const QString replacement = rtfEscaped(given);
    QString out;
    out.reserve(rtf.size() + replacement.size());
    // Text that comes to stand right after a control word it did not follow
    // before gets the word's blank, so it is not read as part of the word.
    bool afterOpenWord = false;
    bool joinChanged = false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece &p = pieces[k];
        if (fate[k] == Fate::Drop) {
            joinChanged = true;
            continue;
        }
        const QStringView source = QStringView(rtf).mid(p.begin, p.end - p.begin);
        const QStringView piece = fate[k] == Fate::Replace ? QStringView(replacement) : source;
        if (fate[k] == Fate::Replace)
            joinChanged = true;
        if (afterOpenWord && joinChanged && wouldJoinWord(piece))
            out += u' ';
        out += piece;
        if (!piece.isEmpty()) {
            afterOpenWord = fate[k] == Fate::Keep && p.openEnd;
            joinChanged = false;
        }
    }
    return out;
}
