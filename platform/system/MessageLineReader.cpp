#include "platform/system/MessageLineReader.h"

namespace platform {

namespace {

bool isName(const QByteArray &line)
{
    if (line.isEmpty())
        return false;
    for (const char c : line) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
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
    ++m_lines;
    if (!m_overlong) {
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        if (isName(m_line))
            names.append(QString::fromLatin1(m_line));
    }
    m_line.clear();
    m_overlong = false;
}

} // namespace platform
