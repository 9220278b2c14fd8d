/*
 * Feeds RTF to the reader, as whole documents and as fragments at a cursor, and compares the
 * outcome as plain text, as a dump or as counted work. Several tests put a short snippet into one
 * minimal header, so the expected text shows just what the snippet adds. Fixtures cover larger
 * documents; the other tests pin down escapes, broken input, picture limits, the clock and the
 * cost of long tables.
 */
#include "DocDump.h"
#include "RtfFixtures.h"

#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RichTextProperty.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/ManualClock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <limits>

#include <gtest/gtest.h>

using platform::richedit::RichTextDocument;
using platform::richedit::RtfReader;
using platform::richedit::RtfWriter;
using richedittest::dump;

namespace {

// For texts the reader must accept: the callers use the result without testing it. Each call has
// its own reader, so no error or limit carries over from an earlier read.
std::unique_ptr<QTextDocument> readOk(const QString &rtf)
{
    RtfReader reader;
    auto doc = reader.read(rtf);
    EXPECT_TRUE(doc) << qPrintable(reader.errorString());
    return doc;
}

QString body(const QString &content)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ")
        + content + QStringLiteral("\\par\r\n}");
}

} // namespace

// Each fixture is a hand-written RTF text and the description of the
// document it must give, side by side.
TEST(RtfReader, FixturesGiveTheirDocuments)
{
    const QStringList names = richedittest::fixtureNames();
    ASSERT_FALSE(names.isEmpty());
    // The dumps as read are also kept in a folder under the working directory, to be laid beside
    // the expected .dump files. Failing to write one does not fail the test.
    const QString out = QDir::currentPath() + QStringLiteral("/rtf-dumps/");
    QDir().mkpath(out);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        auto doc = richedittest::readFixture(name);
        // A refused fixture ends the whole loop, since there is nothing to dump; a wrong dump is
        // reported and the next fixtures still run.
        ASSERT_TRUE(doc);
        const QString got = dump(*doc);
        QFile actual(out + name + QStringLiteral(".dump"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(got.toUtf8());
        EXPECT_EQ(got.toStdString(), richedittest::fixtureText(name, QStringLiteral("dump")).toStdString());
    }
}

TEST(RtfReader, TextThatIsNotRtfIsRefusedWithAReason)
{
    // The last two are near misses: a wrong letter in the control word, and a space between the
    // brace and \rtf. Neither may pass as a header.
    for (const QString &text : {QString(), QStringLiteral("plain words"), QStringLiteral("{\\rtx1 }"),
                                QStringLiteral("{ \\rtf1}")}) {
        RtfReader reader;
        EXPECT_FALSE(reader.read(text));
        EXPECT_EQ(reader.errorString(), QStringLiteral("The text is not RTF: it does not begin with {\\rtf."));
    }
}

// The original streaming put the RTF text through the ANSI code page: a
// character of 0x80 or more in the text itself came out as "?".
TEST(RtfReader, LiteralCharactersAboveAsciiAreTakenAsThemselves)
{
    auto doc = readOk(body(QStringLiteral("Ærøskøbing \u65E5\u672C \U0001F600 \u03B1")));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("Ærøskøbing \u65E5\u672C \U0001F600 \u03B1"));
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallbackCharacters)
{
    struct Case
    {
        const char *rtf;
        QString text;
    };
    const Case cases[] = {
        {"\\u233?x", QStringLiteral("\u00E9x")},
        {"\\uc0\\u233 x", QStringLiteral("\u00E9x")},
        {"\\uc2\\u233\\'65\\'65x", QStringLiteral("\u00E9x")},
        {"{\\uc3\\u233?}x", QStringLiteral("\u00E9x")}, // the group end stops the skipping
        {"\\u-3913?", QStringLiteral("\uF0B7")},
        {"\\u-10179?", QStringLiteral("\uFFFD")}, // a lone surrogate is not kept
        {"\\u55357?\\u56832?", QStringLiteral("\U0001F600")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(readOk(body(QString::fromLatin1(c.rtf)))->toPlainText(), c.text);
    }
}

TEST(RtfReader, FragmentGoesInAtTheCaretAndKeepsTheRest)
{
    auto doc = readOk(body(QStringLiteral("start end")));
    QTextCursor cursor(doc.get());
    // Just behind "start ", in front of the "e" of "end".
    cursor.setPosition(6);
    RtfReader reader;
    // Of the two spaces after \b0 the first ends the control word and the second is text. Seven
    // characters go in, "middle ", which moves the caret from 6 to 13.
    ASSERT_TRUE(reader.insert(cursor, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b middle\\b0  }")));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("start middle end"));
    EXPECT_EQ(cursor.position(), 13);
    // A cursor reports the format of the character before it, so position 7 asks about the "m"
    // inserted at 6.
    cursor.setPosition(7);
    EXPECT_TRUE(cursor.charFormat().fontWeight() >= QFont::Bold);

    cursor.setPosition(6);
    // The \par splits the paragraph at the caret, but none follows "two", so it runs straight into
    // the "middle" already there.
    ASSERT_TRUE(reader.insert(cursor, QStringLiteral("{\\rtf1 one\\par two}")));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("start one\ntwomiddle end"));

    // A refused fragment must leave the document as it was, with no half-done insertion.
    const QString before = doc->toPlainText();
    EXPECT_FALSE(reader.insert(cursor, QStringLiteral("not rtf")));
    EXPECT_EQ(doc->toPlainText(), before);
}

// Hostile or broken texts: the reader must finish quickly with bounded
// memory and give a usable document.
TEST(RtfReader, CopesWithBrokenAndHostileTexts)
{
    // Reading with one nested call for each group would risk the stack at this depth. The ten
    // closing braces also leave nearly all the groups open at the end of the text, and the word
    // must still come through.
    const QString deep = QStringLiteral("{\\rtf1 ") + QString(200000, u'{') + QStringLiteral("deep") + QString(10, u'}');
    auto doc = readOk(deep);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("deep"));

    struct Case
    {
        QString rtf;
        QString text;
    };
    // Groups left open are closed by the end of the text, and what follows the outermost closing
    // brace is ignored. \bin announces far more bytes than there are and swallows the rest, "
    // yyy}" included. Sizes out of range must not cost the text after them, and a picture that
    // cannot be shown still takes its one character, U+FFFC.
    const Case cases[] = {
        {QStringLiteral("{\\rtf1 unterminated {\\b bold"), QStringLiteral("unterminated bold")},
        {QStringLiteral("{\\rtf1 a}}}}} b"), QStringLiteral("a")},
        {QStringLiteral("{\\rtf1 x\\bin999999999 yyy}"), QStringLiteral("x")},
        {QStringLiteral("{\\rtf1 x\\fs-5\\fs999999999\\li99999999999999 y\\'zz\\'4}"), QStringLiteral("xyzz4")}, // a broken escape is dropped, the rest is text
        {QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal2000000000\\pichgoal2000000000 00}z}"), QStringLiteral("\uFFFCz")},
        {QStringLiteral("{\\rtf1 {\\object\\objemb{\\*\\objdata 00"), QString()},
        {QStringLiteral("{\\rtf1 \\cell\\row\\intbl\\cell\\row\\pard q}"), QStringLiteral("\n\nq")},
        {QStringLiteral("{\\rtf1 \\") , QString()},
        {QStringLiteral("{\\rtf1 \\u"), QString()},
        {QStringLiteral("{\\rtf1 {\\*}{\\*\\*\\* x}\\*y}"), QStringLiteral("y")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf.left(60).toStdString());
        EXPECT_EQ(readOk(c.rtf)->toPlainText(), c.text);
    }
}

TEST(RtfReader, PicturesBeyondTheSizeLimitShowAPlaceholder)
{
    // A PNG header that claims 60000 x 60000 pixels: it must not be decoded.
    const QString hex = QStringLiteral("89504e470d0a1a0a0000000d494844520000ea600000ea6008020000000fb0e215") + QString(64, u'0');
    auto doc = readOk(body(QStringLiteral("{\\pict\\pngblip\\picw60000\\pich60000\\picwgoal150\\pichgoal150 ") + hex + u'}'));
    const QString d = dump(*doc);
    // 150 twips at 15 twips to the pixel are 10 pixels: the placeholder takes the size the picture
    // is to be shown at, not the 60000 it claims. Grey #808080 marks it as a placeholder.
    EXPECT_NE(d.indexOf(QStringLiteral("image 10x10 shows 10x10 top-left #808080 \\pngblip")), -1) << qPrintable(d);
}

// The pictures of one read share one budget of pixels. One past it is never
// decoded (its size is read from its header first): it shows a placeholder
// and still goes back out with its own bytes. The next read starts afresh.
TEST(RtfReader, PicturesPastThePixelBudgetShowPlaceholdersAndKeepTheirBytes)
{
    const QByteArray png = richedittest::solidPng(QSize(10, 10), Qt::red);
    const QString pict = QStringLiteral("{\\pict\\pngblip\\picw10\\pich10 ") + QString::fromLatin1(png.toHex()) + u'}';
    const QString rtf = body(pict + pict + pict);

    RtfReader reader;
    // Each picture has 10 x 10 = 100 pixels. Two make 200 and fit into 250; the third would make
    // 300 and becomes the placeholder.
    reader.setPixelBudget(250);
    // The same reader serves both rounds. If the 200 pixels spent in the first carried over, the
    // 50 left would not hold even one picture in the second.
    for (int round = 0; round < 2; ++round) {
        auto doc = reader.read(rtf);
        ASSERT_TRUE(doc);
        const QString d = dump(*doc);
        const QString shown = QStringLiteral("image 10x10 shows 10x10 top-left #ff0000 \\pngblip %1 bytes").arg(png.size());
        const QString placeholder = QStringLiteral("image 10x10 shows 10x10 top-left #808080 \\pngblip %1 bytes").arg(png.size());
        EXPECT_EQ(d.count(shown), 2) << qPrintable(d);
        EXPECT_EQ(d.count(placeholder), 1) << qPrintable(d);
        // The output must hold the source bytes three times, so the placeholder's own pixels are
        // not what gets written.
        EXPECT_EQ(RtfWriter().write(*doc).count(QString::fromLatin1(png.toHex())), 3);
    }
    // A fragment read is one read too.
    RichTextDocument target;
    QTextCursor cursor(&target);
    ASSERT_TRUE(reader.insert(cursor, rtf));
    EXPECT_EQ(dump(target).count(QStringLiteral("#808080")), 1);
}

TEST(RtfReader, DateAndTimeWordsShowTheClock)
{
    // Built from local time, the zone the expected 14:07 is meant in.
    const qint64 ms = QDateTime(QDate(2024, 3, 5), QTime(14, 7)).toMSecsSinceEpoch();
    platform::ManualClock clock(ms);
    // Stays installed until the end of the test. It is declared after the clock it refers to, so
    // it goes first when the two are destroyed.
    platform::ScopedClock installed(clock);
    // The space right after a control word belongs to it: "\chdate  at" keeps one of its two
    // spaces, and "\chtime ." keeps none, which puts the full stop directly behind the time.
    EXPECT_EQ(readOk(body(QStringLiteral("on \\chdate  at \\chtime .")))->toPlainText(), QStringLiteral("on 2024-03-05 at 14:07."));
}

// Qt rebuilds a table's grid after every change to its rows, so adding
// rows one at a time made long tables quadratic (6,000 rows took 2.8 s).
TEST(RtfReader, LongTablesReadInLinearTime)
{
    // Each row holds two cells, "a" with the row's number and "b". The \pard behind the last row
    // has no \intbl, so "end" stands below the table.
    const auto table = [](int rows) {
        QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard ");
        for (int r = 0; r < rows; ++r)
            rtf += QStringLiteral("\\trowd\\cellx1000\\cellx2000\\pard\\intbl a%1\\cell b\\cell\\row\r\n").arg(r);
        return rtf + QStringLiteral("\\pard end\\par}");
    };
    const auto work = [](const QString &rtf) {
        // Counts steps instead of measuring time, so the limits below do not depend on the
        // machine's speed. It must be opened before the read.
        const platform::WorkCountScope counted;
        auto doc = RtfReader().read(rtf);
        return counted.steps();
    };
    const QString small = table(500), large = table(4000);
    const std::uint64_t smallWork = work(small), largeWork = work(large);
    // 64000 steps at most, which is eight for each of the 8000 cells.
    EXPECT_LE(largeWork, 8u * 2u * 4000u) << "the grid is rebuilt more often than the rows double";
    // Rows grow from 500 to 4000, eightfold. Linear work gives a ratio near 8 and quadratic work
    // one near 64, so 24 tells them apart and leaves room for uneven growth.
    const double ratio = double(largeWork) / double(smallWork);
    EXPECT_LT(ratio, 24) << "eight times the rows must cost about eight times as much, not " << ratio;

    auto doc = readOk(large);
    // value(0) gives null when there is no child frame, and the cast gives null for a frame that
    // is no table; the assertion catches both.
    const QTextTable *t = qobject_cast<QTextTable *>(doc->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 4000);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_TRUE(doc->toPlainText().endsWith(QStringLiteral("a3999\nb\nend")));
}
