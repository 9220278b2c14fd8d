#include "editor/FontSignature.h"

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
        const qsizetype at = kOffsetTable + kRecord * i;
        if (at + 4 > bytes.size() || data[at] == 0)
            return false;
        if (QByteArray::fromRawData(bytes.constData() + at, 4).toLower() == "dsig")
            return true;
    }
    return false;
}
