#pragma once
// Splits the bytes one connection of the program messages brings into
// messages. A message is one line of at most kMaxLineBytes bytes: a name,
// and for a message that carries a text, a colon and the text in base64url
// (ProgramMessages encodes and decodes it); a connection carries at most
// kMaxLines of them. Longer lines are dropped whole, and once the line budget
// is spent the reader takes nothing more, so a peer can neither grow our
// memory nor keep us busy.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace platform {

class MessageLineReader
{
public:
    // Room for a name and the longest path a program can open, encoded.
    static constexpr int kMaxLineBytes = 8192;
    static constexpr int kMaxLines = 16;

    // Takes the next bytes and gives the complete, well-formed messages
    // among them (a name of letters, digits and '_', then optionally a colon
    // and base64url; a CR before the LF is allowed), each as its line.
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
