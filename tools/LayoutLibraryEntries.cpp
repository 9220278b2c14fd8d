#include "tools/LayoutLibraryEntries.h"

#include "model/RegularFile.h"
#include "model/TagText.h"

#include <QFile>
#include <QFileInfo>

namespace layoutlibrary {

Entries readEntries(const QByteArray &bytes)
{
    Entries out;
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(char16_t(raw[2 * i] | (raw[2 * i + 1] << 8)));
    if (bytes.size() % 2 != 0)
        out.torn = true;

    qsizetype pos = 0;
    QStringView tag, value;
    QString path;
    while (pos < text.size()) {
        qsizetype next = 0;
        if (!XmlNextElement(text, pos, tag, value, next)) {
            // Anything but line breaks after the last whole element is the
            // start of one that was never finished.
            for (qsizetype i = pos; i < text.size(); ++i)
                if (!text[i].isSpace()) {
                    out.torn = true;
                    break;
                }
            break;
        }
        pos = next;
        path.clear();
        if (value.isEmpty() || !XmlUnescape(value, path) || path.isEmpty()) {
            ++out.skipped;
            continue;
        }
        out.paths << path;
    }
    return out;
}

QString claimPath(const QString &entriesPath) { return entriesPath + QStringLiteral(".importing"); }

bool claimEntries(const QString &entriesPath)
{
    const QFileInfo info(entriesPath);
    if (!info.exists() || !checkRegularFile(entriesPath))
        return false;
    const QString claim = claimPath(entriesPath);
    // The caller takes in any older claim first; one still there (it could
    // not be read) is not overwritten.
    if (QFileInfo::exists(claim))
        return false;
    return QFile::rename(entriesPath, claim);
}

std::optional<Entries> readEntriesFile(const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<Entries> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!checkRegularFile(path, error))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("'%1' cannot be read: %2").arg(path, file.errorString()));
    if (file.size() > kMaxEntriesBytes)
        return fail(QStringLiteral("'%1' is larger than %2 bytes.").arg(path).arg(kMaxEntriesBytes));
    // Read one more byte than allowed: a file that grew meanwhile is refused too.
    const QByteArray bytes = file.read(kMaxEntriesBytes + 1);
    if (bytes.size() > kMaxEntriesBytes)
        return fail(QStringLiteral("'%1' is larger than %2 bytes.").arg(path).arg(kMaxEntriesBytes));
    return readEntries(bytes);
}

} // namespace layoutlibrary
