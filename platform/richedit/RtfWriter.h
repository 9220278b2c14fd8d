#pragma once
// Writes a QTextDocument as RTF in the shape the rest of the program relies
// on: header groups first with a line break after them, the body on its own
// line, every paragraph ending in "\par\r\n", every run of control words
// followed by one blank, each run of one format unbroken. Storage mode writes
// non-ASCII characters as themselves (stored texts are UTF-16); interchange
// mode, for the clipboard, writes them as \uN? and keeps hyperlinks as fields.
#include <QString>

class QTextCursor;
class QTextDocument;

namespace platform::richedit {

class RtfWriter
{
public:
    enum class Mode { Storage, Interchange };

    explicit RtfWriter(Mode mode = Mode::Storage) : m_mode(mode) {}

    // The whole document as RTF. Never fails.
    QString write(const QTextDocument &doc) const;
    // Only the selection of `selection` (the whole document when it has none).
    QString write(const QTextCursor &selection) const;

private:
    Mode m_mode;
};

} // namespace platform::richedit
