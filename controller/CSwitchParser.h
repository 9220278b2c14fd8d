#pragma once
// The command-line switch parser of the study program and the tutorial
// player: "-Name:Value" or "/Name:Value" switches, values optionally in double
// quotes. It reads either one command-line text (the Windows form, kept for
// texts that arrive whole) or the argument list a Linux program receives, in
// which each argument is one piece: a value given in the same argument runs
// to its end, so a path with blanks needs no quotes.
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class CSwitchParser
{
public:
    // Names are lowercased before they are stored or looked up unless
    // `caseSensitive`. A null text parses nothing.
    explicit CSwitchParser(const QString *text = nullptr, bool caseSensitive = false);
    CSwitchParser(const QStringList &arguments, bool caseSensitive);
    virtual ~CSwitchParser();

    // Replaces the stored text and switches by those of `text`. The result
    // carries no meaning (always false); a null text changes nothing.
    bool Parse(const QString *text);
    // The same for an argument list (the stored text becomes the arguments
    // joined by blanks).
    bool Parse(const QStringList &arguments);

    bool HasSwitch(const QString &name) const;
    // The switch's value (empty for a switch without one); nothing when the
    // name is not there.
    std::optional<QString> GetValue(const QString &name) const;

    const QString &Text() const { return m_text; }
    // The switches, ordered by code-unit comparison of their names.
    const std::map<QString, QString> &Switches() const { return m_switches; }

private:
    void parsePiece(QStringView piece, bool valueToEnd);
    void Store(QStringView name, QStringView value);
    QString Key(const QString &name) const;

    QString m_text;
    std::map<QString, QString> m_switches;
    bool m_caseSensitive;
};
