/*
 * Turns a DockLayout into tab-separated text, one record per line, and back. Reading checks the
 * size and the first line, splits each further line into unescaped fields and hands them to a
 * Parser, which fills the layout record by record and at the end checks the menu references as a
 * whole. A record may refer only to names on earlier lines, menus excepted, so the order in which
 * the writer emits records is part of the format. The first error ends the reading, and the
 * half-filled layout is dropped with it.
 */
#include "platform/docking/DockLayoutStream.h"

#include "platform/system/WorkCount.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <utility>

namespace platform {

namespace {

// First field of the first line; a tab and the version number complete that line.
const QByteArray kMagic = QByteArrayLiteral("QuillarborDockLayout");

// Reader and writer share these tables, so a word changed here is no longer recognised in streams
// saved before. N has to equal the number of rows, because a surplus slot would hold a null name.
template <typename E, std::size_t N>
using Names = std::array<std::pair<E, const char *>, N>;

constexpr Names<DockToolKind, 5> kToolKinds{{{DockToolKind::Button, "button"},
                                              {DockToolKind::Check, "check"},
                                              {DockToolKind::Combo, "combo"},
                                              {DockToolKind::List, "list"},
                                              {DockToolKind::Popup, "popup"}}};
constexpr Names<DockBandKind, 3> kBandKinds{
    {{DockBandKind::MenuBar, "menubar"}, {DockBandKind::ToolBar, "toolbar"}, {DockBandKind::Menu, "menu"}}};
constexpr Names<DockEntryKind, 4> kEntryKinds{{{DockEntryKind::Tool, "tool"},
                                                {DockEntryKind::Separator, "separator"},
                                                {DockEntryKind::Menu, "menu"},
                                                {DockEntryKind::ToolWindows, "toolwindows"}}};
constexpr Names<DockArea, 5> kAreas{{{DockArea::Left, "left"},
                                      {DockArea::Right, "right"},
                                      {DockArea::Top, "top"},
                                      {DockArea::Bottom, "bottom"},
                                      {DockArea::Floating, "floating"}}};

// A value without a row gets the first row's word, so a new enumerator needs its row here to be
// written as itself.
template <typename E, std::size_t N>
const char *nameOf(const Names<E, N> &names, E value)
{
    for (const auto &[v, n] : names)
        if (v == value)
            return n;
    return names[0].second;
}

// The match is exact and case-sensitive. An unknown word gives nullopt, and the caller words the
// error because it knows the record.
template <typename E, std::size_t N>
std::optional<E> valueOf(const Names<E, N> &names, const QString &text)
{
    for (const auto &[v, n] : names)
        if (text == QLatin1String(n))
            return v;
    return std::nullopt;
}

// Tabs separate fields and line breaks separate records, so neither may appear raw inside a field.
// The backslash is doubled so that a caption holding a backslash followed by the letter t does not
// come back as a tab.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Splits one line into unescaped fields; nothing for a bad escape. The
// characters between a tab or an escape and the next are taken as one run.
std::optional<QStringList> splitFields(QStringView line)
{
    QStringList fields;
    QString field;
    qsizetype run = 0; // where the characters not yet in `field` begin
    // Example: for the characters a, backslash, n, b, tab, c the backslash at 1 moves "a" into the
    // field, the n at 2 adds a line break and the run restarts at 3. The tab at 4 adds "b" and
    // closes the first field; "c" is added after the loop as the second.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c != u'\t' && c != u'\\')
            continue;
        field += line.sliced(run, i - run);
        run = i + 1;
        if (c == u'\t') {
            fields << std::exchange(field, QString());
            continue;
        }
        // Steps onto the escaped character, so that the second of two backslashes is not taken for
        // the start of another escape. A backslash that ends the line has nothing to escape and is
        // refused.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case u'\\': field += u'\\'; break;
        case u't': field += u'\t'; break;
        case u'n': field += u'\n'; break;
        case u'r': field += u'\r'; break;
        default: return std::nullopt;
        }
        run = i + 1;
    }
    // No tab follows the last field, so it is added here. Even an empty line therefore gives one
    // field, which lets record() look at f[0] without a check.
    field += line.sliced(run);
    fields << field;
    return fields;
}

// The number counts from 1 with the first line, blank lines and comment lines included, so that it
// matches what a text editor shows.
struct Line
{
    int number;
    QStringList fields;
};

// Fills the layout it was given by reference, which must outlive it. Each record method checks its
// fields before it appends, and returns an empty string or the reason. Earlier records stay in the
// layout after an error, so the caller has to discard it.
class Parser
{
public:
    explicit Parser(DockLayout &layout) : m_layout(layout) {}

    // Empty on success, else the reason.
    QString record(const Line &line)
    {
        // Set before any check, because at() puts this number into the message.
        m_line = line.number;
        const QStringList &f = line.fields;
        // The length is measured after unescaping, so an escaped tab counts as one character, not
        // two.
        for (const QString &field : f)
            if (field.size() > DockLayoutReader::kMaxFieldChars)
                return at(QStringLiteral("a field is longer than %1 characters").arg(DockLayoutReader::kMaxFieldChars));
        // A record of a kind this reader does not know is passed over.
        struct Kind
        {
            const char *name;
            int fields; // 0: the reader checks the count (a mode of any other length is a bad mode)
            QString (Parser::*read)(const QStringList &);
        };
        // The counts include the record's own word in f[0]: a tool record is that word plus six
        // values. The methods index f without looking at its size, so a count changed here must
        // agree with the highest index its method uses.
        static constexpr Kind kKinds[] = {
            {"tool", 7, &Parser::tool},         {"item", 4, &Parser::item},
            {"select", 3, &Parser::select},     {"band", 7, &Parser::band},
            {"entry", 4, &Parser::entry},       {"window", 11, &Parser::window},
            {"popup", 5, &Parser::popup},       {"document", 3, &Parser::document},
            {"mode", 0, &Parser::mode},         {"active", 2, &Parser::active},
        };
        for (const Kind &k : kKinds) {
            if (f[0] != QLatin1String(k.name))
                continue;
            if (k.fields && f.size() != k.fields)
                return badCount(QLatin1String(k.name));
            return (this->*k.read)(f);
        }
        return {};
    }

    // Checks what can only be checked at the end: menus named by entries
    // exist, and no menu contains itself.
    QString finish()
    {
        platform::WorkCount::add(std::uint64_t(m_menuRefs.size()));
        // This waits until all records are read because a menu entry may stand above the band it
        // names.
        for (const auto &[band, entry] : std::as_const(m_menuRefs)) {
            // Goes back to the line of the entry, so that the message points there and not at the
            // last record.
            m_line = entry.second;
            const qsizetype target = m_bands.value(entry.first, -1);
            if (target < 0 || m_layout.bands[target].kind != DockBandKind::Menu)
                return at(QStringLiteral("no menu \"%1\"").arg(entry.first));
        }
        // Must come after the loop above: the walk uses each menu's index without checking that
        // the menu was found.
        return cycles();
    }

private:
    QString at(const QString &what) const { return QStringLiteral("line %1: %2").arg(m_line).arg(what); }

    QString badCount(const QString &kind) const { return at(QStringLiteral("wrong number of fields in a %1 record").arg(kind)); }

    // Both bounds are inclusive. Empty text, trailing letters and values too large for an int make
    // toInt report failure, so they are refused like a number out of range.
    std::optional<int> number(const QString &text, int low, int high) const
    {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok || v < low || v > high)
            return std::nullopt;
        return v;
    }
    std::optional<bool> flag(const QString &text) const
    {
        if (text == u'1')
            return true;
        if (text == u'0')
            return false;
        return std::nullopt;
    }

    QString tool(const QStringList &f)
    {
        if (f[1].isEmpty() || m_tools.contains(f[1]))
            return at(QStringLiteral("empty or repeated tool name \"%1\"").arg(f[1]));
        const auto kind = valueOf(kToolKinds, f[2]);
        if (!kind)
            return at(QStringLiteral("unknown tool kind \"%1\"").arg(f[2]));
        // The two sides are equal exactly in the wrong cases: a popup tool with no popup (true,
        // true) and another kind that names one (false, false).
        if ((*kind == DockToolKind::Popup) == f[5].isEmpty())
            return at(QStringLiteral("a popup tool names its popup, and only a popup tool does"));
        // The size before the append is the index the new tool gets. Indexes are kept instead of
        // pointers because a growing list may move its elements.
        m_tools.insert(f[1], m_layout.tools.size());
        m_layout.tools.append({f[1], *kind, f[3], f[4], f[5], f[6], {}, 0});
        return {};
    }

    // Gives null both for an unknown name and for a tool of a kind without items. The pointer goes
    // into the tools list, so it is good only until the next tool is appended.
    DockToolDef *itemTool(const QString &name)
    {
        const qsizetype i = m_tools.value(name, -1);
        if (i < 0)
            return nullptr;
        DockToolDef &t = m_layout.tools[i];
        return t.kind == DockToolKind::Combo || t.kind == DockToolKind::List ? &t : nullptr;
    }

    QString item(const QStringList &f)
    {
        DockToolDef *t = itemTool(f[1]);
        if (!t)
            return at(QStringLiteral("no combo or list tool \"%1\" above").arg(f[1]));
        t->items.append({f[2], f[3]});
        return {};
    }

    QString select(const QStringList &f)
    {
        DockToolDef *t = itemTool(f[1]);
        if (!t)
            return at(QStringLiteral("no combo or list tool \"%1\" above").arg(f[1]));
        // The upper bound is the number of items read so far, so a select record has to follow the
        // items. With three items 0 to 3 are accepted, where 0 means no selection, and 4 is
        // refused.
        const auto index = number(f[2], 0, int(t->items.size()));
        if (!index)
            return at(QStringLiteral("selected item out of range"));
        t->selected = *index;
        return {};
    }

    QString band(const QStringList &f)
    {
        if (f[1].isEmpty() || m_bands.contains(f[1]))
            return at(QStringLiteral("empty or repeated band name \"%1\"").arg(f[1]));
        const auto kind = valueOf(kBandKinds, f[2]);
        const auto area = valueOf(kAreas, f[4]);
        const auto visible = flag(f[5]);
        const auto lineBreak = flag(f[6]);
        // Menus and menu bars need a valid area and both flags too, although only tool bars use
        // the area and the line break. No band may float.
        if (!kind || !area || *area == DockArea::Floating || !visible || !lineBreak)
            return at(QStringLiteral("bad band \"%1\"").arg(f[1]));
        if (*kind == DockBandKind::MenuBar && m_hasMenuBar)
            return at(QStringLiteral("a second menu bar"));
        m_hasMenuBar = m_hasMenuBar || *kind == DockBandKind::MenuBar;
        m_bands.insert(f[1], m_layout.bands.size());
        m_layout.bands.append({f[1], *kind, f[3], *area, *visible, *lineBreak, {}});
        return {};
    }

    QString entry(const QStringList &f)
    {
        const qsizetype b = m_bands.value(f[1], -1);
        if (b < 0)
            return at(QStringLiteral("no band \"%1\" above").arg(f[1]));
        const auto kind = valueOf(kEntryKinds, f[2]);
        if (!kind)
            return at(QStringLiteral("unknown entry kind \"%1\"").arg(f[2]));
        const bool needsRef = *kind == DockEntryKind::Tool || *kind == DockEntryKind::Menu;
        // Equal sides are the error again: a tool or menu entry without a target, or a separator
        // or tool window list with one.
        if (needsRef == f[3].isEmpty())
            return at(QStringLiteral("a tool or menu entry names its target, and only those do"));
        if (*kind == DockEntryKind::Tool && !m_tools.contains(f[3]))
            return at(QStringLiteral("no tool \"%1\" above").arg(f[3]));
        // A tool must be known already, but a menu may follow later, so its name is kept with the
        // line number for finish().
        if (*kind == DockEntryKind::Menu)
            m_menuRefs.append({f[1], {f[3], m_line}});
        m_layout.bands[b].entries.append({*kind, f[3]});
        return {};
    }

    QString window(const QStringList &f)
    {
        if (f[1].isEmpty() || m_windows.contains(f[1]))
            return at(QStringLiteral("empty or repeated tool window name \"%1\"").arg(f[1]));
        const auto area = valueOf(kAreas, f[3]);
        const auto visible = flag(f[4]);
        const auto size = number(f[5], 0, 100000);
        // Fields 7 to 10 are x, y, width and height. The position may be negative, as on a screen
        // left of the main one, but the size may not: x = -1200 passes, a width of -1 does not.
        std::array<std::optional<int>, 4> g;
        for (int i = 0; i < 4; ++i)
            g[std::size_t(i)] = number(f[7 + i], i < 2 ? -100000 : 0, 100000);
        if (!area || !visible || !size || !g[0] || !g[1] || !g[2] || !g[3])
            return at(QStringLiteral("bad tool window \"%1\"").arg(f[1]));
        // The partner must stand above, and the window's own name is inserted only afterwards. A
        // window thus cannot share a pane with itself, and chains of partners cannot form a loop.
        if (!f[6].isEmpty() && !m_windows.contains(f[6]))
            return at(QStringLiteral("no tool window \"%1\" above to share a pane with").arg(f[6]));
        m_windows.insert(f[1]);
        m_layout.toolWindows.append({f[1], f[2], *area, *visible, *size, f[6], QRect(*g[0], *g[1], *g[2], *g[3])});
        return {};
    }

    QString popup(const QStringList &f)
    {
        if (f[1].isEmpty() || m_popups.contains(f[1]))
            return at(QStringLiteral("empty or repeated popup name \"%1\"").arg(f[1]));
        const auto w = number(f[3], 0, 10000);
        const auto h = number(f[4], 0, 10000);
        if (!w || !h)
            return at(QStringLiteral("bad popup size"));
        m_popups.insert(f[1]);
        m_layout.popups.append({f[1], f[2], QSize(*w, *h)});
        return {};
    }

    // Keys are not checked for repeats: two records with the same key give two documents, in
    // stream order.
    QString document(const QStringList &f)
    {
        m_layout.documents.append({f[1], f[2]});
        return {};
    }

    QString mode(const QStringList &f)
    {
        // The table leaves the count to this line, so "mode" without a value gets the same message
        // as "mode" with 3. A later mode record replaces an earlier one.
        const auto m = f.size() == 2 ? number(f[1], kDocumentsTabbed, kDocumentsWindowed) : std::nullopt;
        if (!m)
            return at(QStringLiteral("bad document mode"));
        m_layout.documentMode = *m;
        return {};
    }

    QString active(const QStringList &f)
    {
        // The key is not compared with the document records, so whoever uses the layout must allow
        // for one that matches none.
        m_layout.activeDocument = f[1];
        return {};
    }

    // Depth-first walk over the menu graph with an explicit stack, so that a
    // deep chain of menus cannot exhaust the call stack.
    QString cycles()
    {
        const auto &bands = m_layout.bands;
        // Example: menu A lists B and B lists A. A is marked 1 and pushed, then B; B's entry leads
        // to A, still 1, so A is reported. A menu reached by two separate paths is already 2 the
        // second time and is accepted without another walk, so each band is walked once.
        QList<char> state(bands.size(), 0); // 0 new, 1 on the path, 2 done
        for (qsizetype start = 0; start < bands.size(); ++start) {
            if (state[start])
                continue;
            QList<std::pair<qsizetype, qsizetype>> stack{{start, 0}};
            state[start] = 1;
            while (!stack.isEmpty()) {
                platform::WorkCount::add(1);
                // Both names refer into the top of the stack, so advancing next stores where to
                // resume this band after a submenu is done. Neither may be used after the append
                // below, which can move the stack's elements.
                auto &[band, next] = stack.last();
                const auto &entries = bands[band].entries;
                if (next >= entries.size()) {
                    state[band] = 2;
                    stack.removeLast();
                    continue;
                }
                const DockEntryDef &e = entries[next++];
                if (e.kind != DockEntryKind::Menu)
                    continue;
                const qsizetype target = m_bands.value(e.ref, -1);
                if (state[target] == 1)
                    return QStringLiteral("menu \"%1\" contains itself").arg(e.ref);
                if (state[target] == 0) {
                    state[target] = 1;
                    stack.append({target, 0});
                }
            }
        }
        return {};
    }

    DockLayout &m_layout;
    int m_line = 0;
    // Names to indexes in the layout's lists, which only grow while parsing, so an index stays
    // right. Windows and popups need only their names, to find repeats and missing partners.
    QHash<QString, qsizetype> m_tools;
    QHash<QString, qsizetype> m_bands;
    QSet<QString> m_windows;
    QSet<QString> m_popups;
    bool m_hasMenuBar = false;
    QList<std::pair<QString, std::pair<QString, int>>> m_menuRefs; // band, (menu, line)
};

} // namespace

// Compares names from the front; the pointer stays good only while the tools list is unchanged.
const DockToolDef *DockLayout::findTool(const QString &name) const
{
    for (const DockToolDef &t : tools)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Lets read() and readFile() store the reason and return nothing in one statement.
std::optional<DockLayout> DockLayoutReader::fail(const QString &error)
{
    m_error = error;
    return std::nullopt;
}

std::optional<DockLayout> DockLayoutReader::read(QByteArrayView bytes)
{
    m_error.clear();
    if (bytes.size() > kMaxBytes)
        return fail(QStringLiteral("The docking layout is larger than %1 bytes.").arg(kMaxBytes));
    qsizetype end = bytes.indexOf('\n');
    // A stream without a line break is all first line. A carriage return before the break is
    // dropped, here and below, so that files with Windows line ends are read too.
    QByteArrayView first = bytes.first(end < 0 ? bytes.size() : end);
    if (first.endsWith('\r'))
        first.chop(1);
    const QByteArray expected = kMagic + '\t' + QByteArray::number(kVersion);
    // Tested apart from the version, so that a layout with another version number gets its own
    // message instead of being called a foreign file.
    if (!first.startsWith(kMagic + '\t'))
        return fail(QStringLiteral("This is not a docking layout."));
    if (first != expected)
        return fail(QStringLiteral("The docking layout has a version this program does not know."));

    // Filled in a local and returned only after finish() has passed, so a caller never receives a
    // partly read layout.
    DockLayout layout;
    layout.documentMode = kDocumentsTabbed;
    Parser parser(layout);
    int records = 0;
    int number = 1;
    // With nothing after the first line the loop does not run, and the result is a valid empty
    // layout in tabbed mode.
    qsizetype pos = end < 0 ? bytes.size() : end + 1;
    while (pos < bytes.size()) {
        ++number;
        end = bytes.indexOf('\n', pos);
        QByteArrayView raw = bytes.sliced(pos, (end < 0 ? bytes.size() : end) - pos);
        pos = end < 0 ? bytes.size() : end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Skipped lines were already counted in number, but they do not count as records. The #
        // marks a comment only as the very first character.
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        platform::WorkCount::add(1);
        // Records of an unknown kind count as well, since the limit is checked before the parser
        // sees them.
        if (++records > kMaxRecords)
            return fail(QStringLiteral("The docking layout holds more than %1 records.").arg(kMaxRecords));
        // Bytes that are not valid UTF-8 become replacement characters here; they are not an
        // error.
        const QString text = QString::fromUtf8(raw);
        auto fields = splitFields(text);
        if (!fields)
            return fail(QStringLiteral("The docking layout is damaged (line %1: bad escape).").arg(number));
        const QString error = parser.record({number, *fields});
        if (!error.isEmpty())
            return fail(QStringLiteral("The docking layout is damaged (%1).").arg(error));
    }
    if (const QString error = parser.finish(); !error.isEmpty())
        return fail(QStringLiteral("The docking layout is damaged (%1).").arg(error));
    return layout;
}

std::optional<DockLayout> DockLayoutReader::readFile(const QString &path)
{
    m_error.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The docking layout \"%1\" does not exist.").arg(path));
    // Refuses directories and also devices and pipes, where opening or reading could block or
    // never end.
    if (!info.isFile())
        return fail(QStringLiteral("The docking layout \"%1\" is not a file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The docking layout \"%1\" cannot be read: %2").arg(path, file.errorString()));
    // Read one byte past the limit, so a file that grew since it was looked
    // at is still refused without reading it whole.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    return read(bytes);
}

// The layout must already keep the parser's rules, such as unique names and known targets, because
// they are checked only at reading. The order of the loops matters: tools come before the bands
// whose entries name them.
QByteArray writeDockLayout(const DockLayout &layout)
{
    QString out = QString::fromLatin1(kMagic) + u'\t' + QString::number(DockLayoutReader::kVersion) + u'\n';
    // Every value goes through escaped(), so that no caption or key can add a field or a line of
    // its own.
    const auto line = [&out](std::initializer_list<QString> fields) {
        bool firstField = true;
        for (const QString &f : fields) {
            if (!firstField)
                out += u'\t';
            out += escaped(f);
            firstField = false;
        }
        out += u'\n';
    };
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto num = [](int n) { return QString::number(n); };
    for (const DockToolDef &t : layout.tools) {
        line({QStringLiteral("tool"), t.name, QLatin1String(nameOf(kToolKinds, t.kind)), t.caption, t.shortcut, t.popup,
              t.icon});
        // Items go before the select record, whose number the reader checks against the items it
        // has seen. A selection of 0 is left out, because that is what a tool starts with.
        for (const DockToolItemDef &i : t.items)
            line({QStringLiteral("item"), t.name, i.key, i.caption});
        if (t.selected)
            line({QStringLiteral("select"), t.name, num(t.selected)});
    }
    for (const DockBandDef &b : layout.bands) {
        line({QStringLiteral("band"), b.name, QLatin1String(nameOf(kBandKinds, b.kind)), b.caption,
              QLatin1String(nameOf(kAreas, b.area)), flag(b.visible), flag(b.lineBreak)});
        for (const DockEntryDef &e : b.entries)
            line({QStringLiteral("entry"), b.name, QLatin1String(nameOf(kEntryKinds, e.kind)), e.ref});
    }
    // Written in list order, so a window named in tabWith has to come earlier in the list than the
    // one that names it.
    for (const DockToolWindowDef &w : layout.toolWindows)
        line({QStringLiteral("window"), w.name, w.caption, QLatin1String(nameOf(kAreas, w.area)), flag(w.visible),
              num(w.size), w.tabWith, num(w.floating.x()), num(w.floating.y()), num(w.floating.width()),
              num(w.floating.height())});
    for (const DockPopupDef &p : layout.popups)
        line({QStringLiteral("popup"), p.name, p.caption, num(p.size.width()), num(p.size.height())});
    for (const DockDocumentDef &d : layout.documents)
        line({QStringLiteral("document"), d.key, d.caption});
    line({QStringLiteral("mode"), num(layout.documentMode)});
    // Left out when empty; the reader then keeps the layout's empty default.
    if (!layout.activeDocument.isEmpty())
        line({QStringLiteral("active"), layout.activeDocument});
    return out.toUtf8();
}

} // namespace platform
