#pragma once
// The hand-written RTF fixtures and their expected descriptions.
#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;

namespace richedittest {

// The base names of fixtures/*.rtf, sorted.
QStringList fixtureNames();
// The text of fixtures/<name>.<ext>, read as UTF-8 (binary bytes in \bin
// fixtures are written as UTF-8 of Latin-1, one character a byte).
QString fixtureText(const QString &name, const QString &ext);
// Reads fixtures/<name>.rtf. Those named bytes_* hold raw 8-bit bytes, as
// RTF comes from the clipboard or a file, and go through the reader's entry
// for bytes; the rest are texts as stored. Nothing (with a test failure)
// when the reader refuses it.
std::unique_ptr<QTextDocument> readFixture(const QString &name);
// A PNG of one colour.
QByteArray solidPng(QSize size, QColor colour);

} // namespace richedittest
