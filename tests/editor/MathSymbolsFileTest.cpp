/*
 * Turns lists of math symbols into bytes and back, and loads and saves them as a file, checking
 * each result against stored fixtures. The Read and Write tests work on byte arrays in memory,
 * while the Load and Save tests use a real file in a fresh folder. The bytes of defaults.dat are
 * the common yardstick: Write must produce them from the defaults, and Load must leave them on
 * disk whenever it falls back to the defaults.
 */
#include "editor/CMathSymbolsInfo.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixture that cannot be opened fails the test but does not stop it; the caller then goes on
// with empty bytes.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(testenv::fixture(QStringLiteral("editor/fixtures/symbols/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Gives empty bytes for a file that cannot be opened, without failing by itself, so the caller's
// comparison has to catch it.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(MathSymbolsFile, DefaultsWriteAndReadBackByteForByte)
{
    const auto defaults = CMathSymbolsInfo::Defaults();
    ASSERT_EQ(defaults.size(), 14u);
    EXPECT_EQ(defaults.front().characters, QString(QChar(0x03B1)));
    EXPECT_EQ(defaults.back().caption, QString(QChar(0x222B)));
    // 14 * 96 / 72 is 18.67, rounded to 19.
    EXPECT_EQ(defaults.front().font.height, -19); // 14 points at 96 DPI
    EXPECT_EQ(defaults.front().font.faceName, QStringLiteral("Arial"));

    const QByteArray expected = fixtureBytes(QStringLiteral("defaults.dat"));
    // Both directions are compared with the stored bytes, because a round trip alone would not
    // notice a format change made in Write and Read together.
    EXPECT_EQ(CMathSymbolsInfo::Write(defaults), expected);
    std::vector<MathSymbol> read;
    ASSERT_EQ(CMathSymbolsInfo::Read(expected, read), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(read, defaults);
}

TEST(MathSymbolsFile, EscapedCountsAndEightBitTextsAreRead)
{
    std::vector<MathSymbol> read;
    ASSERT_EQ(CMathSymbolsInfo::Read(fixtureBytes(QStringLiteral("escaped-count-8bit.dat")), read),
              CMathSymbolsInfo::ReadResult::Read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].characters, QString(QChar(0x00B1))); // 0xB1 in Windows-1252
    // An empty text is valid and must not shift the texts that follow it.
    EXPECT_EQ(read[1].characters, QString());
    EXPECT_EQ(read[0].caption, QStringLiteral("pm"));
    EXPECT_EQ(read[0].font.faceName, QStringLiteral("Symbol"));
    EXPECT_EQ(read[0].font.weight, 700);
    EXPECT_EQ(read[0].font.italic, 1);
    EXPECT_EQ(read[0].font.charSet, 2);
    EXPECT_EQ(read[0].font.pitchAndFamily, 0x12);
    EXPECT_EQ(read[1].font.faceName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(read[0].offset, 1);
    EXPECT_EQ(read[1].offset, -1);

    // Written back, every text is UTF-16 and reads the same.
    std::vector<MathSymbol> again;
    ASSERT_EQ(CMathSymbolsInfo::Read(CMathSymbolsInfo::Write(read), again), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(again, read);
}

TEST(MathSymbolsFile, LongTextsAndLargeCountsUseTheLongerForms)
{
    // The 300-unit text is too long for a one-byte length, so every symbol needs a longer length
    // form.
    std::vector<MathSymbol> symbols(CMathSymbolsInfo::kMaxSymbols,
                                    MathSymbol{QStringLiteral("x"), QString(300, QChar(0x2211)), {}, 0});
    // 0x10000 is one more than 16 bits can hold, which forces the 32-bit length.
    symbols[0].characters = QString(0x10000, u'y');
    const QByteArray bytes = CMathSymbolsInfo::Write(symbols);
    // characters count (16 bits), then 0xFF, 0xFFFE, 0xFF, 0xFFFF, 32-bit length
    EXPECT_EQ(bytes.left(12), QByteArray("\x00\x10\xff\xfe\xff\xff\xff\xff\x00\x00\x01\x00", 12));
    std::vector<MathSymbol> read;
    ASSERT_EQ(CMathSymbolsInfo::Read(bytes, read), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(read, symbols);
}

TEST(MathSymbolsFile, FaceNameEndsAtThirtyTwoUnits)
{
    MathSymbol symbol{QStringLiteral("a"), QStringLiteral("a"), LogFontW::ofFace(QString(40, u'F'), 14), 0};
    std::vector<MathSymbol> read;
    ASSERT_EQ(CMathSymbolsInfo::Read(CMathSymbolsInfo::Write({symbol}), read), CMathSymbolsInfo::ReadResult::Read);
    // All 32 units carry text, with none kept for a terminator, and the other 8 of the 40 are
    // dropped.
    EXPECT_EQ(read.at(0).font.faceName, QString(32, u'F'));
}

TEST(MathSymbolsFile, BrokenFilesAreNotRead)
{
    struct Case
    {
        const char *file;
        CMathSymbolsInfo::ReadResult result;
    } cases[] = {
        {"short-captions.dat", CMathSymbolsInfo::ReadResult::Mismatched},
        {"truncated.dat", CMathSymbolsInfo::ReadResult::Damaged},
        {"count-past-size.dat", CMathSymbolsInfo::ReadResult::Damaged},
        {"count-past-cap.dat", CMathSymbolsInfo::ReadResult::Damaged},
    };
    for (const Case &c : cases) {
        // Starts out filled, so the check for an empty list proves that a failed Read clears what
        // was there.
        std::vector<MathSymbol> read = CMathSymbolsInfo::Defaults();
        QString error;
        EXPECT_EQ(CMathSymbolsInfo::Read(fixtureBytes(QString::fromLatin1(c.file)), read, &error), c.result) << c.file;
        EXPECT_TRUE(read.empty()) << c.file;
        // Only a damaged file gives an error text; mismatched lists leave it empty.
        EXPECT_EQ(error.isEmpty(), c.result != CMathSymbolsInfo::ReadResult::Damaged) << c.file;
    }
}

TEST(MathSymbolsFile, LoadGivesDefaultsAndKeepsWhatItCouldNotUse)
{
    struct Case
    {
        const char *file;
        bool damaged;
    } cases[] = {{"short-captions.dat", false}, {"truncated.dat", true}, {"count-past-size.dat", true}};
    for (const Case &c : cases) {
        const QString folder = testenv::freshFolder(QStringLiteral("symbols"));
        const QString path = folder + QStringLiteral("Symbols.dat");
        const QByteArray original = fixtureBytes(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
        // Closing flushes the bytes to disk before Load opens the same path.
        file.close();

        const CMathSymbolsInfo::Loaded loaded = CMathSymbolsInfo::Load(path);
        EXPECT_EQ(loaded.symbols, CMathSymbolsInfo::Defaults()) << c.file;
        // Mismatched lists also fall back to the defaults, but they are not reported as damage.
        EXPECT_EQ(loaded.damaged, c.damaged) << c.file;
        EXPECT_EQ(fileBytes(path), fixtureBytes(QStringLiteral("defaults.dat"))) << c.file;
        // The original bytes are kept beside the new file in every case, even when the damaged
        // flag is false.
        EXPECT_EQ(fileBytes(path + QStringLiteral(".damaged")), original) << c.file;
    }
}

TEST(MathSymbolsFile, LoadWithoutAFileCreatesItAndSaveNeedsIt)
{
    const QString folder = testenv::freshFolder(QStringLiteral("symbols"));
    const QString path = folder + QStringLiteral("Symbols.dat");
    const CMathSymbolsInfo::Loaded loaded = CMathSymbolsInfo::Load(path);
    EXPECT_FALSE(loaded.damaged);
    EXPECT_EQ(loaded.symbols.size(), 14u);
    EXPECT_EQ(fileBytes(path), fixtureBytes(QStringLiteral("defaults.dat")));
    // Hidden files are listed too, so a forgotten temporary file or a needless .damaged copy would
    // show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Symbols.dat")});

    std::vector<MathSymbol> fewer(loaded.symbols.begin(), loaded.symbols.begin() + 2);
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, fewer));
    std::vector<MathSymbol> read;
    ASSERT_EQ(CMathSymbolsInfo::Read(fileBytes(path), read), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(read, fewer); // written whole, no stale bytes of the longer set

    ASSERT_TRUE(QFile::remove(path));
    // With the file gone, Save still reports success but does not create it again; only Load does
    // that.
    EXPECT_TRUE(CMathSymbolsInfo::Save(path, fewer));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MathSymbolsFile, FontsConvertAtNinetySixDpi)
{
    const LogFontW arial = LogFontW::ofFace(QStringLiteral("Arial"), 12);
    // 12 * 96 / 72 = 16 pixels, with no rounding, so the size survives the way through QFont and
    // back.
    EXPECT_EQ(arial.height, -16);
    const QFont font = arial.toFont();
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 12.0);
    LogFontW bold = arial;
    bold.weight = 700;
    bold.italic = 1;
    const LogFontW back = LogFontW::fromFont(bold.toFont());
    EXPECT_EQ(back.height, -16);
    EXPECT_EQ(back.weight, 700);
    EXPECT_EQ(back.italic, 1);
    EXPECT_EQ(back.faceName, QStringLiteral("Arial"));
}
