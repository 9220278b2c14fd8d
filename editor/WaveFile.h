#pragma once
// Our own WAV (RIFF/WAVE, PCM) writer and header check for voice notes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace wavefile {

struct Format
{
    int sampleRate = 22050;
    int channels = 1;
    int bitsPerSample = 16;

    int bytesPerSecond() const { return sampleRate * channels * bitsPerSample / 8; }
};

// The 44-byte header of a PCM file of `dataBytes` sample bytes.
QByteArray header(const Format &format, std::uint32_t dataBytes);

// True when `bytes` (a file's first bytes, or all of it) begin a RIFF/WAVE
// file with a "fmt " chunk of at least 16 bytes among the first chunks.
// Reads only the bytes given; never fails otherwise.
bool isRiffWave(const QByteArray &bytes);
// The same for the file at `path`, reading at most its first 64 KiB.
bool isRiffWaveFile(const QString &path);

// Writes PCM sample bytes into a new file and fixes the header's sizes on
// finish. A recording never grows past `maxDataBytes`, which stays well
// inside the 32-bit RIFF size.
class Writer
{
public:
    explicit Writer(Format format, std::uint32_t maxDataBytes);

    // Creates (or empties) the file at `path` and writes a header.
    bool open(const QString &path);
    // Appends what fits under the cap; returns the bytes taken, -1 on a
    // write error.
    qint64 append(const char *data, qint64 size);
    bool full() const { return m_dataBytes >= m_maxDataBytes; }
    std::uint32_t dataBytes() const { return m_dataBytes; }
    // Writes the final sizes, flushes and closes. False on any error.
    bool finish();
    QString errorString() const { return m_file.errorString(); }

private:
    Format m_format;
    std::uint32_t m_maxDataBytes;
    std::uint32_t m_dataBytes = 0;
    QFile m_file;
};

} // namespace wavefile
