#pragma once
// The hand-written RTF fixtures and their expected descriptions.
#include <QString>
#include <QStringList>

namespace richedittest {

// The base names of fixtures/*.rtf, sorted.
QStringList fixtureNames();
// The text of fixtures/<name>.<ext>, read as UTF-8 (binary bytes in \bin
// fixtures are written as UTF-8 of Latin-1, one character a byte).
QString fixtureText(const QString &name, const QString &ext);

} // namespace richedittest
