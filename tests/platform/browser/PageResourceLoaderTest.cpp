/*
 * Checks that local pages, style sheets and pictures are read within set limits, and that HTML and
 * Markdown are measured for depth and layout cost. The loader tests write small files into a fresh
 * folder, hand them to the loader and compare what comes back with a table of cases. Tests that
 * check page totals call beginPage first, because the byte, pixel and refusal counts carry over
 * from one load to the next. The nesting tests need no files: they pass strings straight to the
 * counting functions and read back the deepest level or the place of a cut.
 */
#include "platform/browser/HtmlNesting.h"
#include "platform/browser/PageResourceLoader.h"

#include "tests/support/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using Refusal = PageResourceLoader::Refusal;

namespace {

QString writeResource(const QString &path, const QByteArray &bytes)
{
    // The file closes, and so flushes, when this goes out of scope, so the loader sees the whole
    // content once the function has returned.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Encodes a real picture in memory, so its header and its pixels agree, unlike bmpHeader below.
// The tests count width times height: 20 x 10 is 200 pixels.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The 54 bytes of a BMP header that claims a picture of width x height and
// holds none of its pixels.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    // Fields that are not set below stay zero.
    QByteArray bytes(54, '\0');
    // BMP stores its numbers with the low byte first, so the conversion gives the same bytes on
    // any host.
    auto put32 = [&](int at, qint32 v) { qToLittleEndian(v, bytes.data() + at); };
    auto put16 = [&](int at, qint16 v) { qToLittleEndian(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The size field and the offset of the pixels both say 54, the length of the array, so the
    // pixels would begin just where the data ends.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 24);
    return bytes;
}

QUrl fileUrl(const QString &path) { return QUrl::fromLocalFile(path); }

TEST(PageResourceLoader, ReadsOnlyRegularFilesWithinTheirCap)
{
    const QString folder = testenv::freshFolder(QStringLiteral("regular"));
    writeResource(folder + "ten", "0123456789");
    {
        // Setting the length gives a file of 100 MiB without writing any content. The inner scope
        // closes it before it is read.
        QFile sparse(folder + "sparse");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(100LL * 1024 * 1024));
    }
    // A plain open for reading would wait here until some writer appears, so a loader that does
    // not refuse the pipe would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "fifo").constData(), 0600), 0);
    // The target of a link decides, not the link itself: the link to the pipe is refused and the
    // one to the plain file is read.
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "fifo").constData(),
                        QFile::encodeName(folder + "to-fifo").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "ten").constData(),
                        QFile::encodeName(folder + "to-ten").constData()), 0);
    // The cap is inclusive: the ten bytes pass with a cap of 10 and are refused with 9. The device
    // /dev/zero never runs out of bytes, so it has to be refused by its kind.
    const struct
    {
        QString path;
        qint64 cap;
        Refusal refusal;
        QByteArray bytes;
    } cases[] = {
        {folder + "ten", 10, Refusal::None, "0123456789"},
        {folder + "to-ten", 10, Refusal::None, "0123456789"},
        {folder + "ten", 9, Refusal::TooLarge, {}},
        {folder + "sparse", 1024 * 1024, Refusal::TooLarge, {}},
        {folder + "fifo", 1024, Refusal::NotAFile, {}},
        {folder + "to-fifo", 1024, Refusal::NotAFile, {}},
        {QStringLiteral("/dev/zero"), 1024, Refusal::NotAFile, {}},
        {folder, 1024, Refusal::NotAFile, {}},
        {folder + "missing", 1024, Refusal::Missing, {}},
        {QString(), 1024, Refusal::Missing, {}},
    };
    for (const auto &c : cases) {
        const PageResourceLoader::FileBytes got = PageResourceLoader::readRegularFile(c.path, c.cap);
        EXPECT_EQ(got.refusal, c.refusal) << c.path.toStdString() << " cap " << c.cap;
        // A refused read hands back no bytes, not even the part that would fit the cap.
        EXPECT_EQ(got.bytes, c.bytes) << c.path.toStdString();
    }
}

// Style sheets of 80 bytes against a page of 250 and at most four things:
// each within its cap is taken while the page has room, then nothing more
// is read, and a new page starts afresh.
TEST(PageResourceLoader, CapsEachResourceAndThePageTotal)
{
    const QString folder = testenv::freshFolder(QStringLiteral("budget"));
    // The rule is 17 characters long, and 63 spaces bring it to 80 bytes.
    const QByteArray sheet = "p { color: red; }" + QByteArray(63, ' ');
    for (int i = 0; i < 6; ++i)
        writeResource(folder + QStringLiteral("s%1.css").arg(i), sheet);
    writeResource(folder + "large.css", QByteArray(120, ' '));
    PageResourceLoader::Limits limits;
    // The sheet of 120 bytes fails on this cap alone: after s0.css the page would still have room
    // for it, as 80 + 120 is 200 of 250.
    limits.resourceBytes = 100;
    limits.totalBytes = 250;
    limits.resources = 5;
    PageResourceLoader loader(limits);
    loader.beginPage();
    const struct
    {
        QString name;
        bool taken;
        qint64 bytesAfter;
    } steps[] = {
        {"s0.css", true, 80},   {"large.css", false, 80}, {"s1.css", true, 160},
        {"s2.css", true, 240},  {"s3.css", false, 240},   // no room left on the page
        {"s4.css", false, 240},                           // past the count of things
    };
    int refused = 0;
    for (const auto &s : steps) {
        const QVariant got = loader.loadResource(QTextDocument::StyleSheetResource, fileUrl(folder + s.name));
        EXPECT_FALSE(got.isNull()) << s.name.toStdString(); // never left to the engine's own read
        // A refusal comes back as a valid value holding empty text, so emptiness is what tells it
        // from a sheet that was taken.
        EXPECT_EQ(got.toString().isEmpty(), !s.taken) << s.name.toStdString();
        refused += s.taken ? 0 : 1;
        // A refused sheet adds nothing to the total: it stays at 80 after large.css and at 240
        // after s3.css, since 240 + 80 would be 320.
        EXPECT_EQ(loader.bytesRead(), s.bytesAfter) << s.name.toStdString();
        EXPECT_EQ(loader.refusals(), refused) << s.name.toStdString();
    }
    // The page before ended at 240 bytes, so s5.css fits only because the totals go back to zero
    // here.
    loader.beginPage();
    EXPECT_EQ(loader.loadResource(QTextDocument::StyleSheetResource, fileUrl(folder + "s5.css")).toString(),
              QString::fromLatin1(sheet));
    EXPECT_EQ(loader.bytesRead(), 80);
    EXPECT_EQ(loader.refusals(), 0);
}

// Pictures are decoded only when their header's size is within the caps,
// for one picture and for the page; a data: URL counts like a file, and
// nothing is fetched from the network.
TEST(PageResourceLoader, CapsPicturesByTheirPixels)
{
    const QString folder = testenv::freshFolder(QStringLiteral("pictures"));
    writeResource(folder + "small.png", png(20, 10));
    writeResource(folder + "claims.bmp", bmpHeader(30000, 30000));
    PageResourceLoader::Limits limits;
    // One small picture has 200 pixels and passes. The BMP claims 900 million and must be refused
    // from its header.
    limits.imagePixels = 400;
    limits.totalPixels = 500;
    PageResourceLoader loader(limits);
    loader.beginPage();
    // This is the same 200 pixel picture without a file. With the one from disk it brings the page
    // to 400 of its 500 pixels.
    const QUrl data(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(20, 10).toBase64()));
    const struct
    {
        QUrl url;
        QSize size; // empty: refused
    } cases[] = {
        {fileUrl(folder + "claims.bmp"), {}},
        {fileUrl(folder + "small.png"), {20, 10}},
        {data, {20, 10}},
        {fileUrl(folder + "small.png"), {}}, // 600 pixels would pass the page's 500
        {QUrl(QStringLiteral("https://example.org/x.png")), {}},
    };
    int refused = 0;
    for (const auto &c : cases) {
        const QVariant got = loader.loadResource(QTextDocument::ImageResource, c.url);
        // Refused pictures come back as a pixmap too, so the type must hold for every row before
        // the value is taken out.
        ASSERT_EQ(got.userType(), QMetaType::QPixmap) << c.url.toString().toStdString();
        const QPixmap picture = got.value<QPixmap>();
        EXPECT_FALSE(picture.isNull());
        // A size left as {} is invalid and counts as empty, which marks the row as a refusal.
        if (c.size.isEmpty()) {
            ++refused;
            EXPECT_LE(picture.width(), 16);
        } else {
            EXPECT_EQ(picture.size(), c.size);
        }
        EXPECT_EQ(loader.refusals(), refused) << c.url.toString().toStdString();
    }
}

TEST(PageResourceLoader, APageIsReadBoundedAndCheckedBeforeTheEngine)
{
    const QString folder = testenv::freshFolder(QStringLiteral("pages"));
    writeResource(folder + "fine.htm", "<html><body><p>Fine</p></body></html>");
    writeResource(folder + "deep.htm", QByteArray("<div>").repeated(101) + "x");
    // Nine tables open only 27 elements, so this page is refused for its tables and not for its
    // elements.
    writeResource(folder + "tables.htm", QByteArray("<table><tr><td>").repeated(9) + "x");
    // The byte e9 is an accented e in ISO-8859-1 but is not valid UTF-8 before a "<", so the
    // expected text appears only if the declared charset is followed.
    writeResource(folder + "latin1.htm", "<html><head><meta charset=\"iso-8859-1\"></head><body>caf\xe9</body></html>");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "fifo.htm").constData(), 0600), 0);
    const struct
    {
        QString name;
        Refusal refusal;
        QString text; // in the page or its message
    } cases[] = {
        {"fine.htm", Refusal::None, "<p>Fine</p>"},
        {"latin1.htm", Refusal::None, QStringLiteral("caf\u00e9")},
        {"deep.htm", Refusal::TooDeep, "is too deeply nested to show."},
        {"tables.htm", Refusal::TooDeep, "is too deeply nested to show."},
        {"fifo.htm", Refusal::NotAFile, "is not a page."},
        {"missing.htm", Refusal::Missing, "cannot be found."},
    };
    // One loader serves all the rows, so each loadPage must report its own result and not the one
    // before.
    PageResourceLoader loader;
    for (const auto &c : cases) {
        Refusal refusal = Refusal::None;
        // For a refused page the returned text is a message to show in its place, so one check on
        // the text covers both outcomes.
        const QString text = loader.loadPage(fileUrl(folder + c.name), false, &refusal);
        EXPECT_EQ(refusal, c.refusal) << c.name.toStdString();
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
    }
}

// Allows 100 elements and 8 tables. A count that passes a cap stops one above it, so 101 or 9
// means too deep.
HtmlNesting nestingOf(const QString &html) { return htmlNesting(html, {100, 8}); }

TEST(HtmlNesting, CountsNestingAsTheEngineBuildsIt)
{
    // The numbers are the most elements and tables open at once, not how many there are. In
    // "<b><i><u>x</b>y<u>" the count reaches 3, and the last tag would make it 4 if </b> closed
    // nothing.
    const struct
    {
        const char *html;
        int elements;
        int tables;
    } cases[] = {
        {"plain text", 0, 0},
        {"a < b", 1, 0}, // the engine takes "< b" for a tag
        {"<p>a<p>b<p>c", 1, 0},
        {"<P>a</p><P>b</P>", 1, 0},
        {"<ul><li>a<li>b<li>c</ul>", 2, 0},
        {"<table><tr><td>a<td>b<tr><td>c</table>", 3, 1},
        {"<table><tr><td><table><tr><td>x</table></td></tr></table>", 6, 2},
        {"<td>a<td>b", 3, 1}, // the engine makes the table and row
        {"<dl><dt>a<dd>b<dt>c<dd>d</dl>", 3, 0},
        {"<br><img src=\"x.png\"><hr size=2><meta charset=utf-8><b/><i / x>", 0, 0},
        {"<link rel=stylesheet href=a.css><input>", 2, 0}, // only br, hr, img and meta hold nothing
        {"<b x=a/ >A", 1, 0},
        {"<b><!-- > </b> --><b>x", 2, 0}, // an end tag in a comment closes nothing
        {"<!--> </b> --><b>x", 1, 0},
        {"<!DOCTYPE html><i>x</i>", 1, 0},
        {"<?xml version=\"1.0\"?><i>x</i>", 2, 0},
        {"<a title=\"a > b\"><b>x</b></a>", 2, 0},
        {"<a title='it\\'s > </a>'><b>x", 2, 0},
        {"</b></i></table><b>x", 1, 0},
        {"<b><i><u>x</b>y<u>", 3, 0},
        {"< b >x", 1, 0},
    };
    for (const auto &c : cases) {
        const HtmlNesting got = nestingOf(QString::fromLatin1(c.html));
        EXPECT_EQ(got.elements, c.elements) << c.html;
        EXPECT_EQ(got.tables, c.tables) << c.html;
    }
}

TEST(HtmlNesting, StopsPastTheCapsInOnePass)
{
    // The result is 9 and not 20000, because counting ends at the first table past the cap.
    const HtmlNesting tables = nestingOf(QString::fromLatin1(QByteArray("<table><tr><td>").repeated(20000)));
    EXPECT_EQ(tables.tables, 9);
    EXPECT_EQ(nestingOf(QStringLiteral("<b>").repeated(101)).elements, 101);
    // Exactly 100 is still within the cap.
    EXPECT_EQ(nestingOf(QStringLiteral("<b>").repeated(100)).elements, 100);
    // Large pages that never nest deep: every close and every cell pays once.
    EXPECT_EQ(nestingOf(QStringLiteral("<div>").repeated(50) + QStringLiteral("</x></div><div>").repeated(300000)).elements, 50);
    // Each new row closes the cell and row before it, so the depth stays at table, row and cell.
    EXPECT_EQ(nestingOf(QStringLiteral("<table><tr>") + QStringLiteral("<td>x<tr>").repeated(300000)).elements, 3);
    // The quote never ends, so the rest of the text belongs to the one open tag.
    EXPECT_EQ(nestingOf(QStringLiteral("<b title=\"") + QString(1000000, u'x')).elements, 1);
    // A comment that never ends swallows all that follows, so none of the million "<" starts a
    // tag.
    EXPECT_EQ(nestingOf(QStringLiteral("<!--") + QString(1000000, u'<')).elements, 0);
}

TEST(HtmlNesting, MarkdownCountsQuotesAndIndents)
{
    // Each quote mark adds a level, and so does each further indent: the item at the margin counts
    // 0 and the one four spaces in counts 2. HTML tags inside the text count as well.
    const struct
    {
        const char *text;
        int depth;
    } cases[] = {
        {"# Title\n\nText\n", 0},
        {"> quote\n> > inner\n", 2},
        {"- a\n  - b\n    - c\n", 2},
        {"text <b><i>x</i></b>\n", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(markdownNesting(QString::fromLatin1(c.text), {100, 8}).elements, c.depth) << c.text;
    EXPECT_EQ(markdownNesting(QString(20000, u'>'), {100, 8}).elements, 101);
}

} // namespace

namespace {

// Where a page is cut for its cells, tags or text, and what closes what was
// open there: a cell or row weighs twice as much for each table further in,
// and a row that would stay empty goes with the cut.
TEST(HtmlNesting, CutsWhereThePagePassesItsLayoutCaps)
{
    // Switches off the caps that a row does not test. With a tag cap of 3, <b>, </b> and <i> use
    // it up, so the cut falls before </i>: end tags count too.
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    const struct
    {
        const char *html;
        LayoutCaps layout;
        const char *kept;
        const char *closing;
    } cases[] = {
        {"<table><tr><td>a<td>b<tr><td>c</table>", {4}, "<table><tr><td>a<td>b", "</table>"},
        {"<p>x</p><table><tr><td>a<td>b</table>", {2}, "<p>x</p><table><tr><td>a", "</td></tr></table>"},
        {"<body><table><tr><td><table><tr><td>x</table></table>", {4}, "<body><table><tr><td><table>",
         "</table></td></tr></table>"},
        {"<td>a<td>b", {1}, "<td>a", "</td></tr></table>"},
        {"<b>a</b><i>b</i>", {kNone, 3}, "<b>a</b><i>b", "</i>"},
        {"<p>abcdef</p>", {kNone, kNone, 3}, "<p>abc", "</p>"},
        {"abcdef", {kNone, kNone, 3}, "abc", ""},
    };
    for (const auto &c : cases) {
        const QString html = QString::fromLatin1(c.html);
        HtmlCut cut;
        htmlNesting(html, {100, 8}, c.layout, &cut);
        // A value of -1 means no cut, and left(-1) would return the whole text, so the checks
        // below make sense only past this point.
        ASSERT_GE(cut.at, 0) << c.html;
        EXPECT_EQ(html.left(cut.at), QLatin1String(c.kept)) << c.html;
        EXPECT_EQ(cut.closing, QLatin1String(c.closing)) << c.html;
        // The work reported is that of the kept part. In the first row, two rows and two cells
        // reach 4, the next cell would make 5, and the second row is dropped because it would be
        // empty.
        EXPECT_LE(cut.cellWork, c.layout.cellWork) << c.html;

        // The same page under roomy caps must come through uncut.
        HtmlCut whole;
        htmlNesting(html, {100, 8}, LayoutCaps{1000, 1000, 1000}, &whole);
        EXPECT_EQ(whole.at, -1) << c.html;
    }
    HtmlCut markdown;
    const QString table = QStringLiteral("| a | b |\n|---|---|\n| c | d |\n");
    markdownNesting(table, {100, 8}, LayoutCaps{5}, &markdown);
    // Markdown is cut at the start of a line: here only the first line is kept.
    EXPECT_EQ(markdown.at, table.indexOf(u'\n') + 1);
}

} // namespace
