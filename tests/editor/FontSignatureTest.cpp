/*
 * Builds small font table directories in memory and checks when HasDsigTable reports a signature
 * table. Only the directory is made, without table contents, so the answer has to come from the
 * version, the table count and the tags.
 */
#include "editor/FontSignature.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// An offset table of `version` with one 16-byte record per tag.
QByteArray font(quint32 version, const std::vector<QByteArray> &tags, int numTables = -1)
{
    QByteArray b(12, '\0');
    qToBigEndian(version, b.data());
    // A negative numTables means the real number of tags. Passing 40 with one tag claims 640 bytes
    // of records where only 16 follow.
    qToBigEndian(quint16(numTables < 0 ? int(tags.size()) : numTables), b.data() + 4);
    for (const QByteArray &tag : tags)
        b += tag.leftJustified(16, '\0');
    return b;
}

} // namespace

TEST(HasDsigTable, FindsTheSignatureTableOnlyInWellFormedTrueTypeDirectories)
{
    // The tag matches in either letter case, but an all-zero tag ahead of it makes the answer
    // false.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool signed_;
    } cases[] = {
        {"DSIG", font(0x00010000, {"cmap", "glyf", "DSIG"}), true},
        {"dsig", font(0x00010000, {"dsig"}), true},
        {"unsigned", font(0x00010000, {"cmap", "glyf", "head"}), false},
        {"OTTO version", font(0x4F54544F, {"CFF ", "DSIG"}), false},
        {"numTables past the end", font(0x00010000, {"cmap"}, 40), false},
        {"zero tag before DSIG", font(0x00010000, {QByteArray(4, '\0'), "DSIG"}), false},
        {"5-byte file", QByteArray("\x00\x01\x00\x00\x00", 5), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasDsigTable(c.bytes), c.signed_) << c.what;
    // The tag is read even when its record's other fields are cut off.
    EXPECT_TRUE(HasDsigTable(font(0x00010000, {"DSIG"}).left(16)));
}
