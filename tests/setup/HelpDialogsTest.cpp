/*
 * Operates the help dialogs through their child controls and checks the effects they leave behind.
 * Started programs and opened addresses are collected by the shell recorder, message boxes by the
 * UI recorder, and command requests by the fixture's own list. GoogleTest builds a new fixture for
 * each test, so these lists start empty, and dialogs made in a test body are gone before the
 * recorders are. Tests that click several buttons in turn either clear the list or compare counts
 * before and after, so that each click is judged by itself.
 */
#include "model/MakerAddresses.h"
#include "setup/CLinkStatic.h"
#include "setup/DlgAbout.h"
#include "setup/DlgAskIfStartTutorial.h"
#include "setup/DlgEditorOptions.h"
#include "setup/DlgMemoryToolbox.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/AppPaths.h"
#include "platform/system/DialogFrame.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

struct HelpDialogs : ::testing::Test
{
    platform::ScopedRecordingShell shell;
    platform::ScopedRecordingUi ui;
    QStringList requests;
    // The lambda writes into this fixture's list, so a dialog must not call it after the fixture
    // is gone. Requests are kept in the order they were sent.
    RequestSender sender = [this](const QString &r) { requests << r; };


    // A control's object name is its numeric id in decimal, and the search goes through all levels
    // of children. A missing control is recorded as a failure but null is still returned, so the
    // loops over tables assert on the pointer before they use it.
    template <typename T = QPushButton>
    static T *control(QWidget &dlg, int id)
    {
        T *c = dlg.findChild<T *>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
};

// Copies the string's 16-bit units as they lie in memory, two bytes each, which is little-endian
// on a little-endian machine. Nothing is put in front, so "<" becomes the bytes 3C 00.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Sets PATH for the scope.
struct ScopedPath
{
    // The old value is read in the initialiser list, before the body replaces PATH. The destructor
    // puts it back even when a failed ASSERT leaves the test early.
    explicit ScopedPath(const QByteArray &path) : saved(qgetenv("PATH")) { qputenv("PATH", path); }
    ~ScopedPath() { qputenv("PATH", saved); }
    QByteArray saved;
};

} // namespace

TEST_F(HelpDialogs, ToolboxButtonsStartThePlayerWithTheirPage)
{
    DlgMemoryToolbox dlg(sender);
    EXPECT_EQ(dlg.windowTitle(), u"Memory Toolbox = Tools and techniques you should use to improve your learning"_qs);
    EXPECT_EQ(dlg.playerPath(), platform::AppPaths::exe(u"Flickview.exe"_qs));
    // Pages the table must send where they are; the rest follow from the table.
    const QList<std::pair<int, const char *>> spotChecks = {
        {1530, "ToolJourney.htm"}, {1533, "Tool.htm"},  {1534, "Task.htm"},        {1535, "Task.htm"},
        {1536, "Task.htm"},        {1537, "Task.htm"},  {1644, "ExerciseJourney.htm"}, {1647, "ExerciseAcronym.htm"},
    };
    for (const auto &[id, page] : spotChecks) {
        const auto &buttons = DlgMemoryToolbox::pageButtons();
        // The id is copied into the lambda under its own name because C++17 does not let a lambda
        // capture a structured binding directly.
        const auto it = std::find_if(buttons.begin(), buttons.end(), [id = id](const auto &b) { return b.id == id; });
        ASSERT_NE(it, buttons.end()) << id;
        EXPECT_STREQ(it->page, page) << id;
    }
    for (const DlgMemoryToolbox::PageButton &b : DlgMemoryToolbox::pageButtons()) {
        QPushButton *button = control(dlg, b.id);
        ASSERT_NE(button, nullptr);
        // The table's captions break lines with CR LF, the button's text with a lone LF.
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption).replace(u"\r\n"_qs, u"\n"_qs)) << b.id;
        // Counting before the click shows that this button started exactly one program, and the
        // ASSERT that follows keeps last() from being called on an empty list.
        const qsizetype before = shell->started().size();
        button->click();
        ASSERT_EQ(shell->started().size(), before + 1) << b.id;
        const auto &start = shell->started().last();
        EXPECT_EQ(start.program, dlg.playerPath());
        // The switch and the whole path form a single argument, without added quotes.
        EXPECT_EQ(start.arguments, QStringList{u"-URL:"_qs + dlg.pageFolder() + QLatin1String(b.page)}) << b.id;
        EXPECT_TRUE(QFileInfo(dlg.pageFolder() + QLatin1String(b.page)).isFile()) << b.page; // shipped unpacked
    }
    EXPECT_TRUE(shell->opened().isEmpty());
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(ui->entries().isEmpty());
}

// Every page of the toolbox takes the shared style sheet in the view the
// player shows it in: its headings in the sheet's colour.
TEST_F(HelpDialogs, ToolboxPagesTakeTheirStyleSheet)
{
    DlgMemoryToolbox dlg(sender);
    const QStringList pages = QDir(dlg.pageFolder()).entryList({u"*.htm"_qs}, QDir::Files);
    // A missing or empty folder would give no pages, and the loop below would then pass without
    // checking anything.
    ASSERT_GE(pages.size(), 19);
    for (const QString &page : pages) {
        // Each page gets a new view, so the refusal count read at the end belongs to that page
        // alone.
        platform::CExplorer1 view;
        ASSERT_TRUE(view.Navigate(dlg.pageFolder() + page)) << page.toStdString();
        bool heading = false;
        // Qt keeps the heading level in the block format, with 0 for ordinary text. The colour is
        // a character property, so it is read from the first fragment of the heading.
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() != 1)
                continue;
            heading = true;
            EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), QColor(0x33, 0x33, 0x55))
                << page.toStdString();
        }
        // Without at least one top-level heading the colour check above would not have run for
        // this page.
        EXPECT_TRUE(heading) << page.toStdString();
        EXPECT_EQ(view.pageResources().refusals(), 0) << page.toStdString();
    }
}

TEST_F(HelpDialogs, ToolboxPageInAFolderWithBlanksAndQuotes)
{
    DlgMemoryToolbox dlg(sender);
    // The test creates neither folder, as it only looks at the argument handed to the recorder.
    // Both end with a slash because the page name is appended directly.
    for (const QString &folder : {u"/opt/with blanks/"_qs, u"/opt/a \"quoted\" name/"_qs}) {
        dlg.setPageFolder(folder);
        control(dlg, 1530)->click();
        ASSERT_FALSE(shell->started().isEmpty());
        // The list still holds the start from the round before, so the comparison with the current
        // folder is what ties the last entry to this click.
        EXPECT_EQ(shell->started().last().arguments, QStringList{u"-URL:"_qs + folder + u"ToolJourney.htm"_qs});
    }
}

TEST_F(HelpDialogs, ToolboxWebsiteTipsAndBlankPlaces)
{
    DlgMemoryToolbox dlg(sender);
    // A child of a hidden window reports itself as not visible, so the dialog must be shown before
    // the visibility checks below mean anything.
    dlg.show();
    // The maker's memory page is not published: the button is greyed with
    // the reason, as the About box greys its links.
    EXPECT_FALSE(control(dlg, 1529)->isEnabled());
    EXPECT_EQ(control(dlg, 1529)->toolTip(), maker::notPublishedReason());
    // Qt's click() does nothing on a disabled button, so no address may reach the shell.
    control(dlg, 1529)->click();
    EXPECT_TRUE(shell->opened().isEmpty());

    control(dlg, 1555)->click();
    EXPECT_EQ(requests, QStringList{u"<RequestType>DoCommand</RequestType><Cmd>FileStudyTips</Cmd>"_qs});
    EXPECT_TRUE(dlg.isVisible()); // the toolbox stays open

    EXPECT_EQ(control(dlg, 1529)->text(), u"Website\nImprove your Memory"_qs);
    EXPECT_EQ(control(dlg, 1555)->text(), u"Review the\n 'Study Skills Tips'"_qs);
    // These controls exist, since control() must find them, but they stay hidden even while the
    // dialog is shown.
    for (int id : {1538, 1543, 1648, 1651})
        EXPECT_FALSE(control(dlg, id)->isVisible()) << id;
    QStringList groups;
    for (const QGroupBox *box : dlg.findChildren<QGroupBox *>())
        groups << box->title();
    // The comparison includes the order, which follows the order of the group boxes among the
    // dialog's children.
    EXPECT_EQ(groups, QStringList({"General Tools", "Real Learning Tasks", "Health and Animal Sciences",
                                   "Commerce/Law", "Exercise the mind"}));
    // Button 1 closes the toolbox as accepted; the tips button above left it open.
    control(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(HelpDialogs, EachButtonQueuesExactlyItsRequest)
{
    enum Dialog { Tutorial, Options };
    // An empty list in the sent column means the button closes the dialog without any request.
    // Cancel is the only row that ends as rejected.
    const struct
    {
        Dialog dialog;
        int button;
        const char *caption;
        QStringList sent;
        int result;
    } cases[] = {
        {Tutorial, 1639, "View Flash Tutorial", {u"<RequestType>DoCommand</RequestType><Cmd>HelpFlash</Cmd>"_qs},
         QDialog::Accepted},
        {Tutorial, 1640, "View 'Hands On' Tutorial",
         {u"<RequestType>DoCommand</RequestType><Cmd>HelpTutorial</Cmd>"_qs}, QDialog::Accepted},
        {Tutorial, 1, "Skip Tutorials", {}, QDialog::Accepted},
        {Options, 1642, "Start An ExampleChapter", {u"<RequestType>StartAnExampleChapter</RequestType>"_qs},
         QDialog::Accepted},
        {Options, 1, "OK", {}, QDialog::Accepted},
        {Options, 2, "Cancel", {}, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        // Both dialogs write to the same list, so it is emptied for each row; otherwise a row
        // would also see the requests of the rows before it.
        requests.clear();
        std::unique_ptr<QDialog> dlg;
        if (c.dialog == Tutorial)
            dlg = std::make_unique<DlgAskIfStartTutorial>(sender);
        else
            dlg = std::make_unique<DlgEditorOptions>(sender);
        // Title, caption, request, result and closing are checked on a new dialog for each row,
        // because the click closes it.
        EXPECT_EQ(dlg->windowTitle(), c.dialog == Tutorial ? u"Recently Installed New Version - suggest review Tutorial"_qs
                                                            : u"Editor Options Dialog"_qs);
        dlg->show();
        QPushButton *button = control(*dlg, c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(c.caption));
        button->click();
        EXPECT_EQ(requests, c.sent) << c.button;
        EXPECT_EQ(dlg->result(), c.result) << c.button;
        EXPECT_FALSE(dlg->isVisible());
    }
    DlgAskIfStartTutorial prompt(sender);
    EXPECT_TRUE(control(prompt, 1640)->isDefault()); // the hands-on tutorial is the suggestion
}

TEST_F(HelpDialogs, TutorialPageIsWrittenAsUtf16WithoutByteOrderMark)
{
    const QString page = u"<HTML><BODY scroll=no><H3>Since you have recently installed Quillarbor or upgraded to a new "
                         u"version it is recommended you review the tutorial flash or hands on tutorial "
                         u"chapter.</h3><h3>New Users</h3><b>You are recommended to run through the flash tutorial "
                         u"first (10 mins) and then do the 'hands on' tutorial</b><h3>Experienced Users</h3><b>You "
                         u"are recommended to start the 'hands on' tutorial chapter and click immediately on "
                         u"\"What's New\"</b></BODY></HTML>"_qs;
    EXPECT_EQ(DlgAskIfStartTutorial::pageText(), page);
    const QString path = DlgAskIfStartTutorial::pagePath();
    EXPECT_EQ(path, platform::AppPaths::programFolder() + u"mess.htm"_qs);
    {
        // The inner block closes the old file before the dialog writes to the same path. Its 20000
        // bytes are far more than the page needs, so leftovers would show up in the comparison
        // below.
        QFile old(path); // a longer page from before is replaced, not overwritten in part
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    // Constructing the dialog is enough to write the page; it is not shown here.
    DlgAskIfStartTutorial dlg(sender);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, utf16le(page));
    // The length 2 is given explicitly because the text contains a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(bytes.left(2), QByteArray("<\0", 2)); // no byte-order mark
}

TEST_F(HelpDialogs, AboutShowsTheVersionAndItsLinks)
{
    DlgAbout dlg;
    EXPECT_EQ(dlg.windowTitle(), u"About Tarnwickworks Quillarbor"_qs);
    EXPECT_EQ(control<QLabel>(dlg, 1635)->text(), u"Tarnwickworks Quillarbor 3.0.0.7"_qs);
    EXPECT_FALSE(control<QLabel>(dlg, 1643)->text().isEmpty());
    auto *licence = control<CLinkStatic>(dlg, 1637);
    auto *contact = control<CLinkStatic>(dlg, 1652);
    EXPECT_EQ(licence->text(), u"View the end user agreement"_qs);
    EXPECT_EQ(contact->text(), u"Contact us"_qs);
    // The links carry their full addresses even while they are greyed, so only the published state
    // decides whether they work.
    EXPECT_TRUE(licence->Url().startsWith(u"https://"_qs));
    EXPECT_TRUE(contact->Url().startsWith(u"mailto:"_qs));
    EXPECT_EQ(licence->Underline(), 1);
    EXPECT_EQ(contact->Underline(), 1);
    EXPECT_EQ(control(dlg, 1641)->text(), u"&System Info..."_qs);
    EXPECT_EQ(control(dlg, 3)->text(), u"&Tech Support"_qs);

    dlg.show();
    // The maker's site is not published: every link to it is greyed with
    // the reason as its tip, and none leads anywhere.
    for (QWidget *link : std::initializer_list<QWidget *>{licence, contact, control(dlg, 3)}) {
        SCOPED_TRACE(link->objectName().toStdString());
        EXPECT_FALSE(link->isEnabled());
        EXPECT_EQ(link->toolTip(), maker::notPublishedReason());
    }
    // A disabled link must not keep the usual link colour, or it would still look as if it could
    // be clicked.
    EXPECT_NE(contact->palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor::fromRgba(CLinkStatic::kLinkColor));
    // Click() is called directly, without a mouse event that Qt would hold back from a disabled
    // widget, so the link itself has to refuse.
    contact->Click();
    control(dlg, 3)->click();
    EXPECT_TRUE(shell->opened().isEmpty());
    EXPECT_EQ(ui->boxCount(), 0);
}

// Once the maker's addresses are real the links work again.
TEST(MakerAddresses, OnlyAddressesOnRealHostsArePublished)
{
    EXPECT_FALSE(maker::isPublished(maker::supportPage()));
    EXPECT_FALSE(maker::isPublished(maker::contactAddress()));
    // The top-level domain "invalid" is reserved and never resolves, so a host under it cannot be
    // a real one.
    EXPECT_FALSE(maker::isPublished(u"https://host.invalid/"_qs));
    EXPECT_FALSE(maker::isPublished(u"not an address"_qs));
    EXPECT_TRUE(maker::isPublished(u"https://www.tarnwickworks.com/quillarbor/"_qs));
    EXPECT_TRUE(maker::isPublished(u"mailto:contact@tarnwickworks.com"_qs));
}

TEST_F(HelpDialogs, SystemInfoStartsAProgramFromThePathOrNothing)
{
    const QString folder = testenv::freshFolder(u"sysinfo"_qs);
    // The dialog is built once, before PATH changes, and clicked under two states of the folder.
    // The program must therefore be looked up at each click and not remembered from the start.
    DlgAbout dlg;
    {
        // PATH holds nothing but the new, empty folder, so there is no program to find, whatever
        // the machine has installed.
        const ScopedPath path(QFile::encodeName(folder));
        control(dlg, 1641)->click();
        EXPECT_TRUE(shell->started().isEmpty());
    }
    const QString program = folder + u"hardinfo"_qs;
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    // The file is written without the execute permission, which the search along PATH asks for.
    // The bit is added to the existing ones so that reading and writing stay allowed.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const ScopedPath path(QFile::encodeName(folder));
    control(dlg, 1641)->click();
    ASSERT_EQ(shell->started().size(), 1);
    // The recorded program is the full path inside the folder, not the bare name.
    EXPECT_EQ(shell->started()[0].program, program);
    EXPECT_TRUE(shell->started()[0].arguments.isEmpty());
}

// The first-run question keeps one size: the window manager draws no resize
// handle under its buttons, and its whole title shows.
TEST(FirstRunQuestion, KeepsOneSizeAndItsWholeTitle)
{
    DlgAskIfStartTutorial ask([](const QString &) {});
    ask.show();
    // The sizes are read only after the window has been exposed, when its layout is settled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ask));
    // Equal minimum and maximum sizes are what make a Qt window fixed.
    EXPECT_EQ(ask.minimumSize(), ask.maximumSize());
    EXPECT_GE(ask.width(), platform::titleBarWidth(ask.windowTitle()));
    // A button's geometry is relative to its parent, so it can be held against the dialog's own
    // rectangle.
    for (QPushButton *button : ask.findChildren<QPushButton *>())
        EXPECT_TRUE(ask.rect().contains(button->geometry())) << button->text().toStdString();
}
