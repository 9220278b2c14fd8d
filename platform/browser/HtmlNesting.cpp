#include "platform/browser/HtmlNesting.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <iterator>
#include <limits>
#include <span>
#include <vector>

namespace platform {
namespace {

// The engine's own notion of a blank between tags and words.
bool isBlank(QChar c) { return c.isSpace() && c != QChar::ParagraphSeparator; }

template <typename List>
bool oneOf(const QString &name, const List &names)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return name == QLatin1String(n); });
}

// The only elements the engine hangs nothing below.
bool isVoid(const QString &name)
{
    static const char *const empty[] = {"br", "hr", "img", "meta"};
    return oneOf(name, empty);
}

// The parents an element goes into when one of them is open further up: the
// engine climbs to the nearest of them and closes what lies between.
using Names = std::span<const char *const>;

Names placesFor(const QString &name)
{
    static const char *const row[] = {"tr"};
    static const char *const table[] = {"table", "thead", "tbody", "tfoot"};
    static const char *const tableOnly[] = {"table"};
    static const char *const term[] = {"dt", "dl"};
    static const char *const list[] = {"dl"};
    static const char *const html[] = {"html"};
    if (name == u"td" || name == u"th")
        return row;
    if (name == u"tr")
        return table;
    if (name == u"thead" || name == u"tbody" || name == u"tfoot" || name == u"caption")
        return tableOnly;
    if (name == u"dd")
        return term;
    if (name == u"dt")
        return list;
    if (name == u"body")
        return html;
    return {};
}

// The open elements, with how many of each name are open, so that a close
// or a climb that finds nothing costs nothing and every pop pays for a push.
class OpenElements
{
public:
    int depth() const { return int(m_names.size()); }
    void push(const QString &name)
    {
        m_names.push_back(name);
        ++m_open[name];
    }
    int count(const QString &name) const { return m_open.value(name); }
    bool isOpen(const QString &name) const { return count(name) > 0; }
    bool isOpen(Names names) const
    {
        return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return isOpen(QLatin1String(n)); });
    }
    const QString &top() const { return m_names.back(); }
    // End tags for everything open inside the page's body, innermost first.
    QString closingTags() const
    {
        QString tags;
        for (auto it = m_names.rbegin(); it != m_names.rend(); ++it)
            if (*it != u"body" && *it != u"html") // what follows still goes into the page
                tags += QStringLiteral("</%1>").arg(*it);
        return tags;
    }
    void pop()
    {
        --m_open[m_names.back()];
        m_names.pop_back();
    }
    // Closes the nearest `name` and everything inside it.
    void closeThrough(const QString &name)
    {
        if (!isOpen(name))
            return;
        while (m_names.back() != name)
            pop();
        pop();
    }
    // Closes everything inside the nearest of `names`, when one is open.
    void climbTo(Names names)
    {
        if (!isOpen(names))
            return;
        while (!oneOf(m_names.back(), names))
            pop();
    }

private:
    std::vector<QString> m_names;
    QHash<QString, int> m_open;
};

// Reads the text the way the engine's HTML parser reads it, so that a tag
// starts and ends where the engine's does: a scan that read quotes or
// comments differently could miss tags the engine sees.
class TagReader
{
public:
    explicit TagReader(QStringView html) : m_html(html) {}

    bool atEnd() const { return m_at >= m_html.size(); }
    // Moves past the next "<"; false when there is none.
    bool toNextTag()
    {
        const qsizetype lt = m_html.indexOf(u'<', m_at);
        m_textStart = m_at;
        m_at = lt < 0 ? m_html.size() : lt + 1;
        return lt >= 0;
    }
    // Where the text passed over by the last toNextTag began.
    qsizetype textStart() const { return m_textStart; }
    bool at(QChar c, qsizetype ahead = 0) const
    {
        return m_at + ahead < m_html.size() && m_html[m_at + ahead] == c;
    }
    qsizetype position() const { return m_at; }
    void skip(qsizetype count = 1) { m_at = std::min(m_html.size(), m_at + count); }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_html[m_at]))
            ++m_at;
    }
    bool atBlank() const { return !atEnd() && m_html[m_at].isSpace(); }
    // Past the next ">"; true when a "/" came before it.
    bool skipPastGreater()
    {
        bool slash = false;
        while (!atEnd() && m_html[m_at] != u'>') {
            slash = slash || m_html[m_at] == u'/';
            ++m_at;
        }
        skip();
        return slash;
    }
    // Past the "-->" that ends a comment whose "<!" is behind.
    void skipComment()
    {
        skip(2);
        const qsizetype end = m_html.indexOf(u"-->", m_at);
        m_at = end < 0 ? m_html.size() : end + 3;
    }
    // One word: quoted, or up to a blank, "<", "=", ">" or "/>".
    QString word()
    {
        const qsizetype start = m_at;
        if (at(u'"')) {
            const qsizetype end = m_html.indexOf(u'"', m_at + 1);
            m_at = end < 0 ? m_html.size() : end + 1;
            return m_html.mid(start + 1, std::max<qsizetype>(0, (end < 0 ? m_at : end) - start - 1)).toString();
        }
        if (at(u'\'')) {
            ++m_at;
            while (m_at < m_html.size()) {
                const QChar c = m_html[m_at++];
                // An escaped quote does not end the word.
                if (c == u'\'' && m_html.size() > 1 && m_html[m_at - 2] != u'\\')
                    break;
            }
            return m_html.mid(start + 1, m_at - start - 1).toString();
        }
        while (m_at < m_html.size()) {
            const QChar c = m_html[m_at];
            if (c == u'>' || (c == u'/' && at(u'>', 1)) || c == u'<' || c == u'=' || c.isSpace())
                break;
            ++m_at;
        }
        return m_html.mid(start, m_at - start).toString();
    }
    // The attributes after a tag's name, read for where they end.
    void attributes()
    {
        while (!atEnd()) {
            skipBlanks();
            if (at(u'>') || at(u'/'))
                break;
            if (word().isEmpty())
                break;
            skipBlanks();
            if (at(u'=')) {
                skip();
                skipBlanks();
                word();
            }
        }
    }

private:
    QStringView m_html;
    qsizetype m_at = 0;
    qsizetype m_textStart = 0;
};

// The work of one cell or row inside `tables` tables.
qint64 cellWork(int tables)
{
    // Past twenty tables in tables the page is refused for its nesting anyway.
    return qint64(1) << std::clamp(tables - 1, 0, 20);
}

} // namespace

HtmlNesting htmlNesting(QStringView html, HtmlNesting caps, LayoutCaps layout, HtmlCut *cut)
{
    OpenElements open;
    HtmlNesting deepest;
    qint64 work = 0;
    qint64 tags = 0;
    qint64 text = 0;
    const auto push = [&](const QString &name) {
        open.push(name);
        deepest.elements = std::max(deepest.elements, open.depth());
        if (name == u"table")
            deepest.tables = std::max(deepest.tables, open.count(name));
    };
    const auto within = [&] { return deepest.elements <= caps.elements && deepest.tables <= caps.tables; };
    bool stopped = false;
    const auto cutAt = [&](qsizetype at, qint64 cellsBefore) {
        stopped = true;
        if (!cut)
            return;
        cut->at = at;
        cut->closing = open.closingTags();
        cut->cellWork = cellsBefore;
    };
    // The text up to `end` counts too; false once it passes its cap, cut
    // within it (never inside a character's pair of halves).
    const auto takeText = [&](qsizetype start, qsizetype end) {
        text += end - start;
        if (text <= layout.text)
            return true;
        qsizetype at = end - qsizetype(text - layout.text);
        if (at > 0 && at < html.size() && html[at].isLowSurrogate())
            --at;
        cutAt(at, work);
        return false;
    };
    TagReader reader(html);
    qsizetype rowStart = -1; // where the row open on top began, before any cell of it
    while (within() && !stopped) {
        if (!reader.toNextTag()) {
            takeText(reader.textStart(), html.size());
            break;
        }
        const qsizetype tagStart = reader.position() - 1;
        if (!takeText(reader.textStart(), tagStart))
            break;
        reader.skipBlanks();
        if (reader.at(u'!')) {
            reader.skip();
            if (reader.at(u'-') && reader.at(u'-', 1))
                reader.skipComment();
            else
                reader.skipPastGreater();
            continue;
        }
        if (++tags > layout.tags) {
            cutAt(tagStart, work);
            break;
        }
        if (reader.at(u'/')) {
            reader.skip();
            const QString name = reader.word().toLower().trimmed();
            reader.skipPastGreater();
            open.closeThrough(name);
            continue;
        }
        const QString name = reader.word().toLower();
        if (reader.atBlank())
            reader.attributes();
        const bool selfClosed = reader.skipPastGreater();
        if (name.isEmpty() || selfClosed || isVoid(name))
            continue;
        const bool cell = name == u"td" || name == u"th";
        if (cell || name == u"tr") {
            // Rows cost the layout as cells do. A stray cell or row brings
            // the table the engine makes for it.
            const bool madeTable = cell ? !open.isOpen(QStringLiteral("tr")) : !open.isOpen(QStringLiteral("table"));
            const int tables = open.count(QStringLiteral("table")) + (madeTable ? 1 : 0);
            work += cellWork(tables);
            if (work > layout.cellWork) {
                // A row that would stay empty goes with the cut.
                const bool emptyRow = cell && rowStart >= 0 && open.depth() > 0 && open.top() == u"tr";
                if (emptyRow)
                    open.pop();
                cutAt(emptyRow ? rowStart : tagStart, work - cellWork(tables));
                break;
            }
        }
        // The engine makes the table and row a stray cell or row lacks.
        if (cell && !open.isOpen(QStringLiteral("tr"))) {
            push(QStringLiteral("table"));
            push(QStringLiteral("tr"));
        } else if (name == u"tr" && !open.isOpen(QStringLiteral("table"))) {
            push(QStringLiteral("table"));
        }
        open.climbTo(placesFor(name));
        if ((name == u"p" || name == u"li") && open.depth() > 0 && open.top() == name)
            open.pop();
        push(name);
        rowStart = name == u"tr" ? tagStart : -1;
    }
    if (cut && cut->at < 0)
        cut->cellWork = work;
    deepest.elements = std::min(deepest.elements, caps.elements + 1);
    deepest.tables = std::min(deepest.tables, caps.tables + 1);
    return deepest;
}

HtmlNesting markdownNesting(QStringView text, HtmlNesting caps, LayoutCaps layout, HtmlCut *cut)
{
    int deepest = 0;
    qint64 work = 0;
    qsizetype lineCut = -1;
    qsizetype at = 0;
    while (at < text.size() && deepest <= caps.elements) {
        const qsizetype lineStart = at;
        int depth = 0;
        int blanks = 0;
        for (; at < text.size(); ++at) {
            const QChar c = text[at];
            if (c == u'>') {
                ++depth;
                blanks = 0;
            } else if (c == u' ') {
                if (++blanks == 2) {
                    ++depth;
                    blanks = 0;
                }
            } else if (c == u'\t') {
                depth += 2;
            } else {
                break;
            }
        }
        const qsizetype lineEnd = text.indexOf(u'\n', at);
        const QStringView line = text.mid(at, (lineEnd < 0 ? text.size() : lineEnd) - at);
        const qint64 lineWork = line.count(u'|');
        if (work + lineWork > layout.cellWork) {
            lineCut = lineStart;
            break;
        }
        work += lineWork;
        deepest = std::max(deepest, depth);
        at = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    HtmlCut htmlCut;
    const QStringView kept = lineCut < 0 ? text : text.left(lineCut);
    layout.cellWork = std::max<qint64>(0, layout.cellWork - work);
    HtmlNesting nesting = htmlNesting(kept, caps, layout, &htmlCut);
    nesting.elements = std::max(nesting.elements, std::min(deepest, caps.elements + 1));
    if (cut) {
        cut->at = htmlCut.at >= 0 ? htmlCut.at : lineCut;
        cut->closing = htmlCut.at >= 0 ? htmlCut.closing : QString();
        cut->cellWork = work + htmlCut.cellWork;
    }
    return nesting;
}

} // namespace platform
