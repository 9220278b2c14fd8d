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

} // namespace
