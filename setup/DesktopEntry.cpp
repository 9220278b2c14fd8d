/*
 * Collects key/value pairs in memory and turns them into the text of a desktop entry. Strings,
 * lists and the Exec line are escaped on their way in and all end in setRaw, which stores finished
 * text, so text() only has to join the pairs. The constructor puts type, format version and name
 * first, and save() writes the joined text as UTF-8.
 */
#include "setup/DesktopEntry.h"

#include "platform/system/AtomicFile.h"

namespace {

const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

} // namespace

DesktopEntry::DesktopEntry(const QString &type, const QString &name)
{
    set(QStringLiteral("Type"), type);
    set(QStringLiteral("Version"), QStringLiteral("1.0"));
    set(QStringLiteral("Name"), name);
}

QString DesktopEntry::escapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Only a space in first place needs \s: " a b" becomes "\sa b", with the inner space kept.
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else if (c.unicode() < 0x20)
            continue; // no other control character may stand in a value
        else
            out += c;
    }
    return out;
}

QString DesktopEntry::quoteExecArgument(const QString &argument)
{
    QString arg = argument;
    // A lone % would start a field code, so "100%" is stored as "100%%".
    arg.replace(u'%', QStringLiteral("%%"));
    // An empty argument is quoted too, as "", since it would otherwise vanish between the blanks.
    bool needsQuotes = arg.isEmpty();
    for (const QChar c : arg)
        needsQuotes = needsQuotes || kReserved.contains(c);
    if (!needsQuotes)
        return arg;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

void DesktopEntry::set(const QString &key, const QString &value) { setRaw(key, escapeString(value)); }

// Takes text that is already escaped. A key that exists keeps its place and gets the new value, so
// no key appears twice.
void DesktopEntry::setRaw(const QString &key, const QString &value)
{
    for (auto &kv : m_values) {
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    }
    m_values.emplace_back(key, value);
}

void DesktopEntry::setList(const QString &key, const QStringList &items)
{
    QString value;
    for (QString item : items) {
        item = escapeString(item);
        // Comes after escapeString, which would double this backslash: "a;b" ends up as "a\;b;".
        item.replace(u';', QStringLiteral("\\;"));
        value += item + u';';
    }
    setRaw(key, value);
}

// The two layers stack: a program /opt/a\b is quoted as "/opt/a\\b", and the string escaping then
// doubles both backslashes, leaving four in the file.
void DesktopEntry::setExec(const QString &program, const QStringList &arguments, const QString &fieldCode)
{
    QStringList parts{quoteExecArgument(program)};
    for (const QString &a : arguments)
        parts << quoteExecArgument(a);
    // The quoting rule applies first, then the general escaping of strings.
    QString value = escapeString(parts.join(u' '));
    // Added last because quoteExecArgument would turn %f into the literal text %%f.
    if (!fieldCode.isEmpty())
        value += u' ' + fieldCode;
    setRaw(QStringLiteral("Exec"), value);
}

QString DesktopEntry::text() const
{
    QString out = QStringLiteral("[Desktop Entry]\n");
    for (const auto &[key, value] : m_values)
        out += key + u'=' + value + u'\n';
    return out;
}

bool DesktopEntry::save(const QString &path, QString *error) const
{
    return platform::saveAtomically(path, text().toUtf8(), error);
}
