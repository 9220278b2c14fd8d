/*
 * Checks a byte buffer's growth, its UTF-16 text conversions and its file reading and writing,
 * then the separate WideToNarrow conversion into a caller's char array. Refused calls matter as
 * much as successful ones: a failed growth, append or load must leave the stored bytes as they
 * were. The file test chains its steps, so later loads read what earlier steps put on disk.
 */
#include "model/SBuffer.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

TEST(SBuffer, GrowthFollowsTheStoredRule)
{
    struct Step
    {
        std::uint32_t append;
        std::uint32_t capacity;
    };
    // 10 into an empty buffer: twice the sum. 10 more with size + n equal to
    // the capacity: half again. Then room is left and nothing changes.
    const std::vector<Step> steps = {{10, 20}, {10, 45}, {5, 45}, {0, 45}, {100, 290}};
    SBuffer buffer;
    const std::vector<std::uint8_t> bytes(100, 0x5A);
    // The sum in the rule is capacity plus appended bytes, not size plus appended bytes: the
    // second step gives 1.5 * (20 + 10) = 45 and the last 2 * (45 + 100) = 290.
    for (const Step &s : steps) {
        ASSERT_TRUE(buffer.Append(bytes.data(), s.append));
        EXPECT_EQ(buffer.Capacity(), s.capacity) << "after appending " << s.append;
    }
    EXPECT_EQ(buffer.Size(), 125u);
}

TEST(SBuffer, RefusesGrowthPast4GiB)
{
    SBuffer buffer;
    const std::uint8_t b = 1;
    ASSERT_TRUE(buffer.Append(&b, 1));
    EXPECT_FALSE(buffer.Grow(0xFFFFFFFFu));
    // Size 1 plus 0xFFFFFFFF is 2^32, which wraps to 0 in 32 bits. Only one byte stands behind the
    // pointer, so the refusal has to come before any copying.
    EXPECT_FALSE(buffer.Append(&b, 0xFFFFFFFFu));
    EXPECT_EQ(buffer.Size(), 1u);
    EXPECT_EQ(buffer.Data()[0], 1);
}

TEST(SBuffer, TextConversions)
{
    SBuffer empty;
    EXPECT_EQ(empty.ToText(), "");
    // ToText itself grew the buffer: a fresh one has no capacity, and 4 matches the growth rule
    // for two bytes, 2 * (0 + 2).
    EXPECT_EQ(empty.Capacity(), 4u);

    SBuffer ab;
    ASSERT_TRUE(ab.AppendText(u"AB"));
    EXPECT_EQ(ab.ToByteArray(), QByteArray("\x41\x00\x42\x00", 4));
    EXPECT_EQ(ab.ToText(), "AB");

    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {QByteArray("\x41\x00\x42", 3), "A"},              // odd trailing byte ignored
        {QByteArray("\x41\x00\x00\x00\x42\x00", 6), "A"}, // ends at the first zero unit
        {QByteArray("\x00\xD8", 2), QString(QChar(0xD800))}, // lone surrogate kept
        {QByteArray("\x41", 1), ""},
    };
    for (const Case &c : cases) {
        SBuffer b;
        ASSERT_TRUE(b.Append(c.bytes.constData(), std::uint32_t(c.bytes.size())));
        EXPECT_EQ(b.ToText(), c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(SBuffer, Files)
{
    const QString folder = testenv::freshFolder("sbuffer");
    const QString path = folder + "f.bin";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the later save, so leftover bytes would show as size 100 instead of 10.
        f.write(QByteArray(100, 'x'));
    }
    SBuffer ten;
    ASSERT_TRUE(ten.Append("0123456789", 10));
    ASSERT_TRUE(ten.SaveFile(path));
    EXPECT_EQ(QFileInfo(path).size(), 10);

    SBuffer read;
    ASSERT_TRUE(read.Append("old", 3));
    ASSERT_TRUE(read.LoadFile(path));
    EXPECT_EQ(read.ToByteArray(), QByteArray("0123456789"));

    QFile(folder + "zero").open(QIODevice::WriteOnly);
    ASSERT_TRUE(read.LoadFile(folder + "zero"));
    EXPECT_EQ(read.Size(), 0u);

    SBuffer missing;
    ASSERT_TRUE(missing.Append("keep", 4));
    EXPECT_FALSE(missing.LoadFile(folder + "no-such-file"));
    EXPECT_EQ(missing.ToByteArray(), QByteArray("keep"));
    EXPECT_FALSE(ten.SaveFile(folder + "no-such-folder/f.bin"));
}

TEST(SBuffer, WideToNarrow)
{
    char out[16] = "untouched";
    const QString text = "A\u00e9\u4e2d";
    EXPECT_EQ(WideToNarrow(nullptr, &text, 16, 0), nullptr);
    EXPECT_EQ(WideToNarrow(out, nullptr, 16, 0), nullptr);
    EXPECT_STREQ(out, "untouched"); // nothing written

    struct Case
    {
        unsigned codePage;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {65001, "A\xC3\xA9\xE4\xB8\xAD"},
        {1252, "A\xE9?"},
        {20127, "A??"},
    };
    for (const Case &c : cases) {
        char buf[16];
        ASSERT_EQ(WideToNarrow(buf, &text, sizeof buf, c.codePage), buf) << c.codePage;
        EXPECT_STREQ(buf, c.expected);
    }
    char small[3];
    // UTF-8 needs 1 + 2 + 3 bytes and a terminator, 7 in all. With room for 3 the result is null
    // and the array holds an empty string, not a cut-off one.
    EXPECT_EQ(WideToNarrow(small, &text, sizeof small, 65001), nullptr);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(WideToNarrow(out, &text, 16, 99999), nullptr);
}
