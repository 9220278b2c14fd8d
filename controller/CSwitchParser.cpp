/*
 * Turns a command-line text or an argument list into a map from switch name to value. Both Parse
 * forms empty the map and feed parsePiece, the text as one piece and the list argument by
 * argument. Store and the lookups share Key, so names are folded the same way on both sides.
 */
#include "controller/CSwitchParser.h"

namespace {

qsizetype findAny(QStringView text, qsizetype from, QChar a, QChar b)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] == a || text[i] == b)
            return i;
    return -1;
}

} // namespace

CSwitchParser::CSwitchParser(const QString *text, bool caseSensitive) : m_caseSensitive(caseSensitive)
{
    if (text)
        Parse(text);
}

CSwitchParser::CSwitchParser(const QStringList &arguments, bool caseSensitive) : m_caseSensitive(caseSensitive)
{
    Parse(arguments);
}

CSwitchParser::~CSwitchParser() = default;

bool CSwitchParser::Parse(const QString *text)
{
    if (!text)
        return false;
    m_text = *text;
    m_switches.clear();
    parsePiece(m_text, false);
    return false;
}

bool CSwitchParser::Parse(const QStringList &arguments)
{
    m_text = arguments.join(u' ');
    m_switches.clear();
    for (const QString &argument : arguments)
        parsePiece(argument, true);
    return false;
}

// One pass over `piece`, linear in its length: every step moves past what it
// read. With `valueToEnd` an unquoted value is the rest of the piece.
void CSwitchParser::parsePiece(QStringView piece, bool valueToEnd)
{
    qsizetype pos = 0;
    while (pos < piece.size()) {
        // Text before a mark is skipped, and a mark counts wherever it stands: "a-b" yields the
        // switch "b".
        const qsizetype mark = findAny(piece, pos, u'-', u'/');
        if (mark < 0)
            return;
        const qsizetype nameStart = mark + 1;
        if (nameStart >= piece.size())
            return;
        const qsizetype end = findAny(piece, nameStart, u' ', u':');
        if (end < 0) {
            Store(piece.mid(nameStart), {});
            return;
        }
        const QStringView name = piece.mid(nameStart, end - nameStart);
        // A colon that ends the piece means no value; testing for it here also keeps the read of
        // piece[valueStart] below in range.
        if (piece[end] == u' ' || end + 1 == piece.size()) {
            Store(name, {});
            pos = end + 1;
            continue;
        }
        const qsizetype valueStart = end + 1;
        if (piece[valueStart] == u'"') {
            const qsizetype close = piece.indexOf(u'"', valueStart + 1);
            // Without a closing quote the value is the rest of the piece, minus the opening quote.
            if (close < 0) {
                Store(name, piece.mid(valueStart + 1));
                return;
            }
            Store(name, piece.mid(valueStart + 1, close - valueStart - 1));
            pos = close + 1;
            continue;
        }
        // From "-f:a b" an argument yields the value "a b", while a whole text yields "a" and
        // parsing goes on at "b".
        const qsizetype blank = valueToEnd ? -1 : piece.indexOf(u' ', valueStart);
        if (blank < 0) {
            Store(name, piece.mid(valueStart));
            return;
        }
        Store(name, piece.mid(valueStart, blank - valueStart));
        pos = blank + 1;
    }
}

void CSwitchParser::Store(QStringView name, QStringView value)
{
    // A mark directly followed by a blank or colon, as in "- x", has no name and is dropped.
    if (name.isEmpty())
        return;
    // emplace keeps the first value of a name given twice.
    m_switches.emplace(Key(name.toString()), value.toString());
}

QString CSwitchParser::Key(const QString &name) const { return m_caseSensitive ? name : name.toLower(); }

bool CSwitchParser::HasSwitch(const QString &name) const { return m_switches.count(Key(name)) != 0; }

std::optional<QString> CSwitchParser::GetValue(const QString &name) const
{
    const auto it = m_switches.find(Key(name));
    if (it == m_switches.end())
        return std::nullopt;
    return it->second;
}
