#pragma once
// Splits the bytes one connection of the program messages brings into
// message names. A message is one line of at most kMaxLineBytes bytes; a
// connection carries at most kMaxLines of them. Longer lines are dropped
// whole, and once the line budget is spent the reader takes nothing more, so
// a peer can neither grow our memory nor keep us busy.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace platform {

class MessageLineReader
{
public:
    static constexpr int kMaxLineBytes = 128;
    static constexpr int kMaxLines = 16;

    // Takes the next bytes and gives the complete, well-formed names among
    // them (letters, digits and '_'; a CR before the LF is allowed).
    QStringList feed(QByteArrayView bytes);
    // True once the connection has used up its lines: close it.
    bool exhausted() const { return m_lines >= kMaxLines; }

private:
    void endLine(QStringList &names);

    QByteArray m_line;
    bool m_overlong = false;
    int m_lines = 0;
};

} // namespace platform
