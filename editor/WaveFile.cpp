/*
 * Builds, checks and writes PCM wave files. A Writer goes through open, any number of append calls
 * and then finish: open writes a header with size 0, append counts the bytes it stores, and finish
 * overwrites the header with the true count. Without finish the sizes on disk stay at 0.
 */
#include "editor/WaveFile.h"

#include <QtEndian>

#include <algorithm>

namespace wavefile {

namespace {

void put32(QByteArray &b, std::uint32_t v)
{
    // RIFF numbers are little-endian, whatever the machine's own byte order.
    const auto le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&le), 4);
}
void put16(QByteArray &b, std::uint16_t v)
{
    const auto le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&le), 2);
}

} // namespace

QByteArray header(const Format &format, std::uint32_t dataBytes)
{
    QByteArray h;
    h.reserve(44);
    h.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(h, 36 + dataBytes);
    h.append("WAVEfmt ", 8);
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, std::uint16_t(format.channels));
    put32(h, std::uint32_t(format.sampleRate));
    put32(h, std::uint32_t(format.bytesPerSecond()));
    // Bytes per sample frame: 2 channels of 16 bits give 4.
    put16(h, std::uint16_t(format.channels * format.bitsPerSample / 8));
    put16(h, std::uint16_t(format.bitsPerSample));
    h.append("data", 4);
    put32(h, dataBytes);
    return h;
}

bool isRiffWave(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    qint64 at = 12;
    while (at + 8 <= bytes.size()) {
        const quint32 size = qFromLittleEndian<quint32>(data + at + 4);
        if (bytes.mid(at, 4) == "fmt ")
            return size >= 16;
        // A chunk of size 5 advances by 8 + 5 + 1 = 14. The 64-bit sum cannot wrap, so even a huge
        // size moves forward and ends the loop.
        at += 8 + qint64(size) + (size & 1); // chunks are padded to even sizes
    }
    return false;
}

bool isRiffWaveFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isRiffWave(file.read(64 * 1024));
}

Writer::Writer(Format format, std::uint32_t maxDataBytes)
    : m_format(format), m_maxDataBytes(std::min<std::uint32_t>(maxDataBytes, 0xFFFFFFFFu - 36))
{
}

bool Writer::open(const QString &path)
{
    m_dataBytes = 0;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return m_file.write(header(m_format, 0)) == 44;
}

qint64 Writer::append(const char *data, qint64 size)
{
    if (!m_file.isOpen())
        return -1;
    const qint64 room = qint64(m_maxDataBytes) - m_dataBytes;
    // Keep whole sample frames, so a cut recording still plays cleanly.
    const qint64 frame = std::max(1, m_format.channels * m_format.bitsPerSample / 8);
    qint64 take = std::min(size, room);
    // With 2-byte frames, room for 5 and a size of 8, take is 5 and then 4; the caller learns from
    // the result what was left out.
    take -= take % frame;
    if (take <= 0)
        return 0;
    if (m_file.write(data, take) != take)
        return -1;
    m_dataBytes += std::uint32_t(take);
    return take;
}

bool Writer::finish()
{
    if (!m_file.isOpen())
        return false;
    // The new header is as long as the first, so the samples after it stay untouched.
    const bool ok = m_file.seek(0) && m_file.write(header(m_format, m_dataBytes)) == 44 && m_file.flush();
    m_file.close();
    // The error is read after close because closing can itself fail.
    return ok && m_file.error() == QFileDevice::NoError;
}

} // namespace wavefile
