#pragma once

#include <QString>

#include <ostream>

// Readable failure output for texts: GoogleTest finds this printer by
// argument-dependent lookup. One definition for every test file that wants
// it, so that files compiled together in one batch do not define it twice.
inline void printTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
