#pragma once
// Whether a font file carries a digital signature, for the mark the font
// list shows beside signed faces.
#include <QByteArray>
#include <QString>

// True when `bytes` are a TrueType font (version 1.0) whose table directory
// holds a table tagged "dsig" in any case. The scan ends with false at a tag
// whose first byte is 0 and at a record that runs past the bytes.
bool HasDsigTable(const QByteArray &bytes);

// The same for the font file at `path`, reading only its table directory.
// A file that cannot be opened or read counts as unsigned.
bool hasDsigTableInFile(const QString &path);
