/*
 * Collects bytes into a line buffer that lives across calls, so a message may arrive in pieces.
 * Each LF hands the buffer to endLine, which counts the line, checks its form and resets the state
 * for the next one.
 */
#include "platform/system/MessageLineReader.h"

#include <algorithm>

namespace platform {

namespace {

bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

bool isName(QByteArrayView part)
{
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), isNameChar);
}

// A name, or a name, a colon and a base64url text.
bool isMessage(const QByteArray &line)
{
    // Neither part may hold a colon, so "a:b:c" is refused, as is "a:" with its empty text.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return isName(line);
    const QByteArrayView text = QByteArrayView(line).sliced(colon + 1);
    return isName(QByteArrayView(line).first(colon)) && !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](char c) { return isNameChar(c) || c == '-' || c == '='; });
}

} // namespace

QStringList MessageLineReader::feed(QByteArrayView bytes)
{
    QStringList names;
    for (const char c : bytes) {
        if (exhausted())
            break;
        if (c == '\n') {
            endLine(names);
            continue;
        }
        if (m_overlong)
            continue;
        // Tested before the append, so a line of exactly kMaxLineBytes passes; a CR counts towards
        // that length.
        if (m_line.size() >= kMaxLineBytes) {
            m_overlong = true;
            m_line.clear();
            continue;
        }
        m_line.append(c);
    }
    return names;
}

void MessageLineReader::endLine(QStringList &names)
{
    // Overlong, malformed and empty lines count too, so they also use up the budget.
    ++m_lines;
    if (!m_overlong) {
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        if (isMessage(m_line))
            names.append(QString::fromLatin1(m_line));
    }
    m_line.clear();
    m_overlong = false;
}

} // namespace platform
