/*
 * Checks the writer of WAV files and the test for what counts as one. The first test writes
 * samples up to a small cap and reads the finished file back byte by byte; the second changes
 * single parts of a valid header and asks whether the result still passes.
 */
#include "editor/WaveFile.h"

#include "tests/support/TestEnv.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

TEST(WaveFile, WriterFixesTheSizesAndStopsAtItsCap)
{
    const QString path = testenv::freshFolder(QStringLiteral("wave")) + QStringLiteral("note.wav");
    wavefile::Format format; // 22050 Hz, mono, 16 bits
    // The cap counts sample bytes without the header.
    wavefile::Writer writer(format, 1000);
    ASSERT_TRUE(writer.open(path));
    const QByteArray samples(600, '\x11');
    EXPECT_EQ(writer.append(samples.constData(), samples.size()), 600);
    EXPECT_FALSE(writer.full());
    // 1000 - 600 leaves 400 bytes, and a frame of mono 16-bit sound has 2, so the odd byte is not
    // taken.
    EXPECT_EQ(writer.append(samples.constData(), 401), 400); // whole frames up to the cap
    EXPECT_TRUE(writer.full());
    EXPECT_EQ(writer.append(samples.constData(), 2), 0);
    ASSERT_TRUE(writer.finish());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 44 + 1000);
    EXPECT_EQ(bytes.left(44), wavefile::header(format, 1000));
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    // The RIFF size leaves out its own first 8 bytes: 1044 - 8 = 1036.
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 4), 1036u);
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 24), 22050u);
    // Bytes per second: 22050 samples of 2 bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 28), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 40), 1000u);
    EXPECT_TRUE(wavefile::isRiffWave(bytes));
}

TEST(WaveFile, HeaderCheckWantsRiffWaveWithAFormatChunk)
{
    const QByteArray good = wavefile::header({}, 0);
    // The chunk states 3 bytes but takes 4, because RIFF pads chunks to even length; a reader that
    // forgets the pad misses "fmt ".
    QByteArray listFirst = good.left(12) + QByteArray("LIST\x03\x00\x00\x00" "abc\x00", 12) + good.mid(12);
    QByteArray hugeChunk = good.left(12) + QByteArray("junk\xff\xff\xff\xff", 8) + good.mid(12);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool wave;
    } cases[] = {
        {"our header", good, true},
        {"a padded chunk before fmt", listFirst, true},
        {"a chunk larger than the file", hugeChunk, false},
        {"RIFF of another kind", QByteArray(good).replace(8, 4, "AVI "), false},
        {"no RIFF", QByteArray("ID3\x03 not a wave at all"), false},
        {"fmt too short", QByteArray(good).replace(16, 4, QByteArray("\x0e\x00\x00\x00", 4)), false},
        {"cut in the chunk header", good.left(18), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wavefile::isRiffWave(c.bytes), c.wave) << c.what;
}
