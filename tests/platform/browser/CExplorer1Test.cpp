/*
 * Drives the page view through Navigate, ShowHtml and its anchorClicked signal, then checks the
 * text it shows. A recording shell replaces the current one during each test, so addresses passed
 * on to the desktop can be compared.
 */
#include "platform/browser/CExplorer1.h"
#include "tests/support/RecordingShell.h"

#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using testenv::writeFile;

class Explorer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept for TearDown to put back; otherwise the shared instance would still point at this
        // fixture's shell after it is destroyed.
        before = &Shell::instance();
        Shell::setInstance(&shell);
    }
    void TearDown() override { Shell::setInstance(before); }
    Shell *before = nullptr;
    RecordingShell shell;
    CExplorer1 view;
};

TEST_F(Explorer, ShowsLocalPagesAndFollowsTheirLocalLinks)
{
    const QString folder = testenv::freshFolder("explorer");
    writeFile(folder + "one.htm", "<p>First page <a href=\"two.htm\">next</a></p>");
    writeFile(folder + "two.htm", "<p>Second page</p>");
    EXPECT_TRUE(view.Navigate(folder + "one.htm"));
    EXPECT_TRUE(view.toPlainText().startsWith("First page"));
    // The link is relative, so it has to be resolved against the folder of the page on show.
    Q_EMIT view.anchorClicked(QUrl("two.htm"));
    EXPECT_EQ(view.toPlainText(), "Second page");
    EXPECT_TRUE(shell.opened().isEmpty());
}

TEST_F(Explorer, WebLinksGoToTheDesktopBrowser)
{
    view.ShowHtml("<a href=\"https://example.org/page\">web</a>");
    Q_EMIT view.anchorClicked(QUrl("https://example.org/page"));
    EXPECT_FALSE(view.Navigate("www.example.org"));
    ASSERT_EQ(shell.opened().size(), 2);
    EXPECT_EQ(shell.opened()[0], QUrl("https://example.org/page"));
    EXPECT_EQ(shell.opened()[1], QUrl("http://www.example.org"));
}

TEST_F(Explorer, SaysWhyAPageCannotBeShown)
{
    const QString folder = testenv::freshFolder("explorer-bad");
    writeFile(folder + "Quillarbor.swf", "FWS");
    const struct
    {
        QString target;
        QString text;
    } cases[] = {
        {folder + "missing.htm", QStringLiteral("The page \"%1\" cannot be found.").arg(folder + "missing.htm")},
        {folder, QStringLiteral("\"%1\" is not a page.").arg(folder)},
        {folder + "Quillarbor.swf", QStringLiteral("Flash content cannot be shown on Linux.")},
    };
    // One view serves all three targets, so each message must replace the one before it.
    for (const auto &c : cases) {
        EXPECT_FALSE(view.Navigate(c.target));
        EXPECT_EQ(view.toPlainText(), c.text);
    }
}

} // namespace
