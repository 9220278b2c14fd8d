// Pages that name what no page should: a device, a FIFO, a style sheet far
// over its cap, cells nested twenty thousand deep. Each must end with what
// was read within the caps, the rest of the page shown, and no read that
// blocks. A fault here shows as the test's own timeout (a blocked read or a
// runaway layout) or as memory and bytes far over the caps.
#include "platform/browser/CExplorer1.h"

#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

using testenv::writeFile;

// The most memory this process has held, in megabytes.
qint64 peakMegabytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A file of `bytes` that takes no room on the disk.
void writeSparse(const QString &path, qint64 bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(bytes));
}

// Lays the page out and paints it, as a window showing it would: the
// engine asks for pictures only then.
void show(CExplorer1 &view)
{
    view.document()->documentLayout()->documentSize();
    view.grab();
}

QByteArray nestedTables(int depth)
{
    return QByteArray("<html><body>") + QByteArray("<table><tr><td>").repeated(depth) + "deep" +
           QByteArray("</td></tr></table>").repeated(depth) + "</body></html>";
}

class HostilePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::freshFolder(QStringLiteral("hostile"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe.png").constData(), 0600), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe.css").constData(), 0600), 0);
        writeSparse(folder + "big.css", 100LL * 1024 * 1024);
        view.resize(600, 400);
    }

    QString folder;
    CExplorer1 view;
};

// Each thing a page may refer to that the view must refuse unread; shown
// from a file and from a text, with the page's own words still there.
TEST_F(HostilePage, RefusesDevicesFifosAndOversizedFilesItRefersTo)
{
    const struct
    {
        const char *name;
        QByteArray markup;
    } cases[] = {
        {"picture of /dev/zero", "<img src=\"/dev/zero\">"},
        {"picture that is a FIFO", "<img src=\"pipe.png\">"},
        {"background of /dev/zero", "<table background=\"/dev/zero\"><tr><td>cell</td></tr></table>"},
        {"style sheet of 100 MB", "<link rel=\"stylesheet\" type=\"text/css\" href=\"big.css\"></link>"},
        {"style sheet that is a FIFO", "<link rel=\"stylesheet\" type=\"text/css\" href=\"pipe.css\"></link>"},
        {"style sheet of /dev/zero", "<style>@import url(/dev/zero);</style>"},
        {"style picture of /dev/zero", "<p style=\"background-image: url(/dev/zero)\">styled</p>"},
    };
    const qint64 peakBefore = peakMegabytes();
    const qint64 cap = view.pageResources().limits().resourceBytes;
    int n = 0;
    for (const auto &c : cases) {
        const QByteArray page = "<html><body><p>Before</p>" + c.markup + "<p>After</p></body></html>";
        const QString path = folder + QStringLiteral("page%1.htm").arg(++n);
        writeFile(path, page);
        EXPECT_TRUE(view.Navigate(path)) << c.name;
        show(view);
        EXPECT_TRUE(view.toPlainText().contains(u"After"_qs)) << c.name;
        EXPECT_GE(view.pageResources().refusals(), 1) << c.name;
        EXPECT_LE(view.pageResources().bytesRead(), page.size() + cap) << c.name;

        view.ShowHtml(QString::fromUtf8(page), QUrl::fromLocalFile(folder));
        show(view);
        EXPECT_TRUE(view.toPlainText().contains(u"After"_qs)) << c.name;
        EXPECT_GE(view.pageResources().refusals(), 1) << c.name;
        EXPECT_EQ(view.pageResources().bytesRead(), 0) << c.name;
    }
    // Nothing above was read into memory: a hundred megabytes would show.
    EXPECT_LT(peakMegabytes() - peakBefore, 64);
}

TEST_F(HostilePage, NestingPastTheCapIsSaidNotLaidOut)
{
    writeFile(folder + "deep.htm", nestedTables(20000));
    EXPECT_FALSE(view.Navigate(folder + "deep.htm"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("The page \"%1\" is too deeply nested to show.").arg(folder + "deep.htm"));

    view.ShowHtml(QString::fromLatin1(nestedTables(20000)));
    EXPECT_EQ(view.toPlainText(), u"The page is too deeply nested to show."_qs);

    // A page as deep as real pages go is shown.
    writeFile(folder + "nested.htm", nestedTables(6));
    EXPECT_TRUE(view.Navigate(folder + "nested.htm"));
    EXPECT_EQ(view.toPlainText().trimmed(), u"deep"_qs);
}

// The table cells the engine holds for the view's page, nested ones too.
int cellsOf(const QTextFrame *frame)
{
    int cells = 0;
    if (const auto *table = qobject_cast<const QTextTable *>(frame))
        cells += table->rows() * table->columns();
    for (const QTextFrame *child : frame->childFrames())
        cells += cellsOf(child);
    return cells;
}

QString lastLine(const CExplorer1 &view) { return view.document()->lastBlock().text(); }

QByteArray flatTable(int cells)
{
    QByteArray page = "<html><body><p>Before</p><table>";
    for (int i = 0; i < cells; ++i)
        page += (i % 10 == 0 ? "<tr><td>" : "<td>") + QByteArray::number(i);
    return page + "</table><p>After</p></body></html>";
}

// Tables `depth` deep, each cell of the innermost ones holding a word, about
// `cells` cells in all.
QByteArray nestedCells(int depth, int cells)
{
    QByteArray inner = "<table>";
    for (int i = 0; i < 4; ++i)
        inner += "<tr><td>a<td>b<td>c<td>d</tr>";
    inner += "</table>";
    // Each level holds two of the level inside it.
    QByteArray level = inner;
    int total = 16;
    for (int d = 1; d < depth && total < cells; ++d) {
        level = "<table><tr><td>" + level + "<td>" + level + "</tr></table>";
        total = total * 2 + 2;
    }
    QByteArray page = "<html><body><p>Before</p>";
    for (int made = 0; made < cells; made += total)
        page += level;
    return page + "<p>After</p></body></html>";
}

} // namespace

namespace {

// Pictures in SVG that name a FIFO, by a path and by a name beside the
// picture, in a file of any name and inside the page itself: Qt's SVG reader
// would open the FIFO itself and block for good. Each is refused, the page
// shown; a picture drawn from itself alone is still shown.
TEST_F(HostilePage, SvgPicturesThatNameFilesAreRefused)
{
    const QByteArray fifo = QFile::encodeName(folder + "pipe.png");
    const auto svg = [](const QByteArray &image) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"20\" height=\"20\"><rect width=\"20\" height=\"20\" fill=\"red\"/>" +
               image + "</svg>";
    };
    const struct
    {
        const char *name;
        QByteArray svg;
        const char *file;
    } cases[] = {
        {"a path", svg("<image xlink:href=\"" + fifo + "\" width=\"9\" height=\"9\"/>"), "path.svg"},
        {"a name beside it", svg("<image xlink:href=\"pipe.png\" width=\"9\" height=\"9\"/>"), "beside.svg"},
        {"a file: URL", svg("<image href=\"file://" + fifo + "\" width=\"9\" height=\"9\"/>"), "url.svg"},
        {"a web address", svg("<image href=\"https://example.org/a.png\" width=\"9\" height=\"9\"/>"), "web.svg"},
        {"a picture named .png", svg("<image xlink:href=\"" + fifo + "\" width=\"9\" height=\"9\"/>"), "looks.png"},
    };
    for (const auto &c : cases) {
        writeFile(folder + c.file, c.svg);
        const QString path = folder + QStringLiteral("svg-%1.htm").arg(QLatin1String(c.file));
        writeFile(path, "<html><body><p>Before</p><img src=\"" + QByteArray(c.file) + "\"><p>After</p></body></html>");
        ASSERT_TRUE(view.Navigate(path)) << c.name;
        show(view);
        EXPECT_TRUE(view.toPlainText().contains(u"After"_qs)) << c.name;
        EXPECT_EQ(view.pageResources().refusals(), 1) << c.name;

        // The same picture inside the page.
        view.ShowHtml("<p>Before</p><img src=\"data:image/svg+xml;base64," + QString::fromLatin1(c.svg.toBase64()) +
                      "\"><p>After</p>");
        show(view);
        EXPECT_TRUE(view.toPlainText().contains(u"After"_qs)) << c.name;
        EXPECT_GE(view.pageResources().refusals(), 1) << c.name;
    }
    // Drawn from itself alone: a place inside it and bytes of its own.
    writeFile(folder + "own.svg",
              svg("<defs><rect id=\"r\" width=\"4\" height=\"4\"/></defs><use xlink:href=\"#r\"/>"
                  "<image xlink:href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                  "2mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\" width=\"9\" height=\"9\"/>"));
    writeFile(folder + "own.htm", "<html><body><img src=\"own.svg\"><p>After</p></body></html>");
    ASSERT_TRUE(view.Navigate(folder + "own.htm"));
    show(view);
    EXPECT_EQ(view.pageResources().refusals(), 0);
}

// Pages of more table cells than the engine lays out in good time, flat and
// nested: each is shown up to the cap on its cells and cut there, with a line
// saying so below what is shown. A fault shows as the test's timeout.
TEST_F(HostilePage, PagesOfManyCellsAreCutWithALineSayingSo)
{
    const qint64 cap = view.pageResources().limits().cellWork;
    const QString cut = PageResourceLoader::cutText();
    const struct
    {
        const char *name;
        QByteArray page;
        qint64 mostCells;
    } cases[] = {
        {"400,000 cells", flatTable(400000), cap},
        // The inner tables' cells weigh more, so fewer of them are shown.
        {"8 tables deep, about 2,000 cells", nestedCells(8, 2000), cap / 16},
    };
    for (const auto &c : cases) {
        const QString path = folder + QStringLiteral("cells.htm");
        writeFile(path, c.page);
        EXPECT_TRUE(view.Navigate(path)) << c.name;
        show(view);
        EXPECT_TRUE(view.pageResources().pageCut()) << c.name;
        EXPECT_TRUE(view.toPlainText().startsWith(u"Before"_qs)) << c.name;
        EXPECT_FALSE(view.toPlainText().contains(u"After"_qs)) << c.name;
        EXPECT_EQ(lastLine(view), cut) << c.name;
        const int cells = cellsOf(view.document()->rootFrame());
        EXPECT_GT(cells, 0) << c.name;
        EXPECT_LE(cells, c.mostCells) << c.name;

        view.ShowHtml(QString::fromLatin1(c.page));
        show(view);
        EXPECT_EQ(lastLine(view), cut) << c.name;
        EXPECT_LE(cellsOf(view.document()->rootFrame()), c.mostCells) << c.name;
    }

    // A page within the cap is shown whole.
    writeFile(folder + "table.htm", flatTable(2000));
    EXPECT_TRUE(view.Navigate(folder + "table.htm"));
    EXPECT_FALSE(view.pageResources().pageCut());
    EXPECT_TRUE(view.toPlainText().contains(u"After"_qs));
    EXPECT_EQ(cellsOf(view.document()->rootFrame()), 2000);
}

// Other pages the engine would take seconds over: many empty rows, many
// paragraphs, a long run of text. Each is cut at its cap with the line.
TEST_F(HostilePage, PagesOfManyRowsTagsOrMuchTextAreCut)
{
    const PageResourceLoader::Limits &limits = view.pageResources().limits();
    const struct
    {
        const char *name;
        QByteArray page;
    } cases[] = {
        {"100,000 empty rows", "<table>" + QByteArray("<tr></tr>").repeated(100000) + "<tr><td>After</table>"},
        {"400,000 paragraphs", QByteArray("<p>x</p>").repeated(400000) + "<p>After</p>"},
        {"4 MB of words", QByteArray("word ").repeated(800000) + "After"},
    };
    for (const auto &c : cases) {
        writeFile(folder + "long.htm", c.page);
        EXPECT_TRUE(view.Navigate(folder + "long.htm")) << c.name;
        show(view);
        EXPECT_TRUE(view.pageResources().pageCut()) << c.name;
        EXPECT_FALSE(view.toPlainText().contains(u"After"_qs)) << c.name;
        EXPECT_EQ(lastLine(view), PageResourceLoader::cutText()) << c.name;
        EXPECT_LE(view.document()->blockCount(), limits.tags) << c.name;
        EXPECT_LE(view.document()->characterCount(), limits.text + 200) << c.name;
    }
}

} // namespace
