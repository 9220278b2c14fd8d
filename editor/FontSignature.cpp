/*
 * Looks through a TrueType table directory for a signature table without checking the signature
 * itself. The file version reads just the directory and hands it to the byte version, which makes
 * every decision about the contents.
 */
#include "editor/FontSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

bool HasDsigTable(const QByteArray &bytes)
{
    constexpr qsizetype kOffsetTable = 12;
    constexpr qsizetype kRecord = 16;
    if (bytes.size() < kOffsetTable)
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (qFromBigEndian<quint32>(data) != 0x00010000u)
        return false;
    const int tables = qFromBigEndian<quint16>(data + 4);
    for (int i = 0; i < tables; ++i) {
        // Record 2 starts at 12 + 16 * 2 = 44, so its tag needs at least 48 bytes.
        const qsizetype at = kOffsetTable + kRecord * i;
        if (at + 4 > bytes.size() || data[at] == 0)
            return false;
        if (QByteArray::fromRawData(bytes.constData() + at, 4).toLower() == "dsig")
            return true;
    }
    return false;
}

bool hasDsigTableInFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(12);
    if (bytes.size() < 12)
        return false;
    const int tables = qFromBigEndian<quint16>(reinterpret_cast<const unsigned char *>(bytes.constData()) + 4);
    // The 16-bit count caps this read at 65535 * 16 bytes. If the file ends early, the scan stops
    // at the missing tag.
    bytes += file.read(qint64(tables) * 16);
    return HasDsigTable(bytes);
}
