#pragma once
// A freedesktop.org desktop entry (menu item, desktop launcher, file-type
// handler or menu folder), written with the escaping that format asks for,
// so that any path or title gives a valid file.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class DesktopEntry
{
public:
    // `type` is "Application", "Directory" or "Link".
    explicit DesktopEntry(const QString &type, const QString &name);

    // A string value, escaped (\s, \n, \t, \r, \\).
    void set(const QString &key, const QString &value);
    // A list value: each item escaped, ";" inside an item escaped, ";" after each.
    void setList(const QString &key, const QStringList &items);
    // Exec= with the program and its arguments quoted where needed, then
    // `fieldCode` ("%f", or empty) unquoted at the end.
    void setExec(const QString &program, const QStringList &arguments, const QString &fieldCode = QString());

    QString text() const;
    // Saves atomically; false with `error` set on failure.
    bool save(const QString &path, QString *error = nullptr) const;

    static QString escapeString(const QString &value);
    // One Exec argument: double-quoted when it holds a reserved character,
    // with ", `, $ and \ escaped inside, and every % doubled.
    static QString quoteExecArgument(const QString &argument);

private:
    void setRaw(const QString &key, const QString &value);

    std::vector<std::pair<QString, QString>> m_values;
};
