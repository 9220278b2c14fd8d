/*
 * Reads a bounded part of a tips file, decodes it and cuts it into tips, which stay in memory for
 * lookup by index.
 */
#include "setup/TipsFile.h"

#include "platform/richedit/CodePage.h"
#include "platform/system/WorkCount.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isTipLine(QStringView line)
{
    // A blank line arrives as a lone line feed; the empty check keeps front() valid.
    if (line.isEmpty() || line == u"\n")
        return false;
    const QChar first = line.front();
    return first != u'\t' && first != u' ' && first != u';';
}

} // namespace

QStringList TipsFile::tipsOf(const QString &text)
{
    QStringList tips;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // read in text mode
    const QStringView t(lines);
    qsizetype start = 0;
    while (start < t.size()) {
        qsizetype end = t.indexOf(u'\n', start);
        end = end < 0 ? t.size() : end + 1; // the line keeps its line feed
        platform::WorkCount::add(std::uint64_t(end - start));
        // A 10,000-character line, feed included, gives pieces of 9997 and 3; the second is judged
        // by its own first character.
        for (qsizetype piece = start; piece < end; piece += kPieceChars) {
            const QStringView line = t.mid(piece, std::min<qsizetype>(kPieceChars, end - piece));
            if (isTipLine(line))
                tips.append(line.toString());
        }
        start = end;
    }
    return tips;
}

bool TipsFile::Load(const QString &path)
{
    m_tips.clear();
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A longer file still loads, its last tip possibly cut short.
    const QByteArray bytes = file.read(kMaxBytes);
    m_tips = tipsOf(platform::richedit::CodePage::decode(bytes, 1252));
    return true;
}

QString TipsFile::Tip(qint64 index) const
{
    // The range is checked before the cast, so narrowing cannot change the index.
    return index >= 0 && index < m_tips.size() ? m_tips[qsizetype(index)] : QString();
}
