/*
 * Tests the layout library from the entry parser up to the docked pane in the running program.
 * Saved layouts are appended as UTF-16 elements to an entries file; an import claims that file,
 * turns its entries into list rows, saves the rows to a row file and lets the claim go. The parser
 * tests work on byte arrays, the library tests on real files with a dialog built directly, and the
 * window tests drive commands, keys and ticks through the main window. Dialog answers are queued
 * in the recording UI before the action that asks for them.
 */
#include "controller/WorkspaceLayouts.h"
#include "model/TagText.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/system/WorkCount.h"
#include "platform/treelist/CTList.h"
#include "tests/controller/WorkspaceFixture.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/tools/ProgramWindowFixture.h"
#include "tools/DlgLibrary.h"
#include "tools/LayoutLibraryEntries.h"
#include "tools/SettingsWindows.h"
#include "tools/TreeListRowFile.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Gives the raw code units in the machine's byte order, two bytes each, with neither a byte order
// mark nor a terminator. The bytes are copied, so a temporary string may be passed.
QByteArray utf16(const QString &text) { return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); }

// Builds one entry through XmlWriteText rather than by hand, so escaping in the test data follows
// the real writer.
QByteArray element(const QString &path)
{
    QString text;
    XmlWriteText(QStringLiteral("NewLLFilename"), path, text);
    return utf16(text);
}

// A short write counts as failure too. Truncating matters because the import tests write the same
// paths again for each stage.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

TEST(LayoutLibraryEntriesTest, ReadsWhatTheWriterWritesAndSkipsTheRest)
{
    // `torn` expects input that stops inside an element or a code unit; `skipped` counts complete
    // elements whose value was not usable as a path.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList paths;
        bool torn;
        int skipped;
    };
    const QString odd = QStringLiteral("/home/l/a<b>&c.qlx");
    // The odd-byte case adds a single '<' byte, half a code unit, after a whole element: the first
    // path must survive and the input still count as torn. In the any-tag case `<Other>` yields a
    // path, while the empty `<E>` and the unknown escape `&x` make skipped 2; the closing line
    // break is not a tear. The wrong-encoding case has one byte per character, so its byte pairs
    // form no '<' and no path comes out.
    const Case cases[] = {
        {"two in order", element(QStringLiteral("/w/One.qlx")) + element(QStringLiteral("/w/Two.qlx")),
         {QStringLiteral("/w/One.qlx"), QStringLiteral("/w/Two.qlx")}, false, 0},
        {"escaped path", element(odd), {odd}, false, 0},
        {"torn last element", element(QStringLiteral("/w/One.qlx")) + utf16(QStringLiteral("<NewLLFilename>/w/Tw")),
         {QStringLiteral("/w/One.qlx")}, true, 0},
        {"odd last byte", element(QStringLiteral("/w/One.qlx")) + QByteArray(1, '<'), {QStringLiteral("/w/One.qlx")},
         true, 0},
        {"any tag, empty and badly escaped values skipped",
         utf16(QStringLiteral("<Other>/w/A.qlx</Other><E></E><NewLLFilename>/w/&x.qlx</NewLLFilename>\r\n")),
         {QStringLiteral("/w/A.qlx")}, false, 2},
        {"the wrong encoding", QByteArray("<NewLLFilename>/w/One.qlx</NewLLFilename>"), {}, true, 0},
        {"empty", QByteArray(), {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const layoutlibrary::Entries entries = layoutlibrary::readEntries(c.bytes);
        EXPECT_EQ(entries.paths, c.paths);
        EXPECT_EQ(entries.torn, c.torn);
        EXPECT_EQ(entries.skipped, c.skipped);
    }
}

TEST(LayoutLibraryEntriesTest, LargeFilesReadInOnePassAndOversizedOnesAreRefused)
{
    QByteArray bytes;
    constexpr int kEntries = 50000;
    for (int i = 0; i < kEntries; ++i)
        bytes += element(QStringLiteral("/w/L%1.qlx").arg(i));
    // Opened only after the input is built, so the count is about reading and not about the 50000
    // writer calls.
    platform::WorkCountScope work;
    const auto entries = layoutlibrary::readEntries(bytes);
    EXPECT_EQ(entries.paths.size(), kEntries);
    // At most four steps per byte keeps the cost linear; a reader that rescanned from the start
    // for each entry would grow with the square of the count and go far over.
    EXPECT_LE(work.steps(), std::uint64_t(bytes.size()) * 4);

    const QString big = testenv::freshFolder(QStringLiteral("bigentries")) + QStringLiteral("NewLLFiles.ini");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing the content; two bytes is one code unit
    // past the limit.
    ASSERT_TRUE(file.resize(layoutlibrary::kMaxEntriesBytes + 2));
    file.close();
    QString error;
    EXPECT_FALSE(layoutlibrary::readEntriesFile(big, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// The library over a workspace's layouts, without the main window.
struct LayoutLibraryTest : WorkspaceFixture
{
    // Stands in for dialogs: pushText queues a file name, pushAnswer a message box reply, and the
    // boxes and notices shown can be read back.
    platform::ScopedRecordingUi ui;

    QString entriesPath() const { return home + QStringLiteral("NewLLFiles.ini"); }
    // Where the entries stand while an import is under way. Layouts saved in the meantime go to
    // the entries file, so the two can exist together.
    QString claimPath() const { return layoutlibrary::claimPath(entriesPath()); }
    QString rowFile() const { return home + QStringLiteral("LLTree.ini"); }
    // Saves the workspace as a named layout, as File > Save Layout does.
    QString saveLayout(const QString &name)
    {
        const QString path = folder + name + QStringLiteral(".qlx");
        // Queued first, because SaveLayoutAs asks for the path during the call.
        ui->pushText(path);
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(layouts.SaveLayoutAs());
        return path;
    }
    // The library as the main window opens it: made, then it looks for new layouts.
    std::unique_ptr<DlgLibrary> open()
    {
        auto library = std::make_unique<DlgLibrary>(pc.jobs());
        library->ImportNewLayoutFiles();
        return library;
    }
    // Reads the paths from column 2 of the list; column 1 holds the name the learner sees.
    static QStringList paths(const DlgLibrary &library)
    {
        QStringList out;
        for (int row = 0; row < library.List().rowCount(); ++row)
            out << library.List().cellText(row, 2);
        return out;
    }
    // The paths "LLTree.ini" holds.
    QStringList savedPaths() const
    {
        QFile file(rowFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // Two bytes make one QChar; the halved size leaves out an odd last byte. The string copies
        // the data, so it does not depend on the byte array.
        const QString text(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        // A missing file and rows that cannot be read both end as an empty list, so a comparison
        // with expected paths fails in either case. The path is cell 1 here but column 2 in the
        // list: stored cells are numbered one lower.
        const auto rows = treelistrowfile::read(text, 3);
        QStringList out;
        if (rows)
            for (const auto &row : *rows)
                out << (row.cells.size() > 1 ? row.cells[1] : QString());
        return out;
    }
    // Clears first, so exactly the given row is selected whatever was selected before.
    void select(DlgLibrary &library, int row)
    {
        library.List().clearSelection();
        library.List().setSelected(row, true);
    }
};

TEST_F(LayoutLibraryTest, LayoutsSavedWhileClosedShowInSavingOrder)
{
    const QString first = saveLayout(QStringLiteral("Morning"));
    const QString second = saveLayout(QStringLiteral("Evening & <late>"));
    auto library = open();
    EXPECT_EQ(paths(*library), (QStringList{first, second}));
    EXPECT_EQ(library->List().cellText(0, 1), QStringLiteral("Morning"));
    // Both files must be gone once the rows are in, or the next look would find the same entries
    // again.
    EXPECT_FALSE(QFileInfo::exists(entriesPath()));
    EXPECT_FALSE(QFileInfo::exists(claimPath()));
    // Saved before the window goes: a crash from here on loses nothing.
    EXPECT_EQ(savedPaths(), (QStringList{first, second}));

    // A layout saved while it is open is listed at the next look.
    const QString third = saveLayout(QStringLiteral("Night"));
    library->ImportNewLayoutFiles();
    EXPECT_EQ(paths(*library), (QStringList{first, second, third}));
    library.reset();
    // The entries were used up by the earlier imports, so these rows can come only from the saved
    // row file.
    EXPECT_EQ(paths(*open()), (QStringList{first, second, third}));
}

// A kill at each step of an import leaves files that the next opening takes
// in whole: no entry lost, none doubled.
TEST_F(LayoutLibraryTest, AnImportCutShortAnywhereLosesAndDoublesNothing)
{
    const QString a = folder + QStringLiteral("A.qlx"), b = folder + QStringLiteral("B.qlx"),
                  c = folder + QStringLiteral("C.qlx");
    const QByteArray twoSaved = element(a) + element(b);
    struct Stage
    {
        const char *name;
        // Puts the files on disk into the state that a kill at this point would leave.
        std::function<void(LayoutLibraryTest &)> leave;
        QStringList expected;
    };
    const Stage stages[] = {
        {"before the claim", [&](LayoutLibraryTest &t) { writeFile(t.entriesPath(), twoSaved); }, {a, b}},
        {"after the claim, before the rows were saved",
         [&](LayoutLibraryTest &t) { writeFile(t.claimPath(), twoSaved); }, {a, b}},
        {"after the claim, with a layout saved meanwhile",
         [&](LayoutLibraryTest &t) {
             writeFile(t.claimPath(), twoSaved);
             // Goes to the entries file while the claim still stands. The claim is older, so its
             // entries must come first: a, b, then c.
             t.layouts.appendLibraryEntry(c);
         },
         {a, b, c}},
        {"after the rows were saved, before the claim went",
         [&](LayoutLibraryTest &t) {
             writeFile(t.entriesPath(), twoSaved);
             // The returned library is a temporary and is destroyed at once, leaving a and b in
             // the row file. Writing the claim back then offers both a second time, and they must
             // be recognised as already listed.
             t.open();
             writeFile(t.claimPath(), twoSaved);
         },
         {a, b}},
    };
    for (const Stage &stage : stages) {
        SCOPED_TRACE(stage.name);
        // Each stage starts from no files at all, so rows saved by the one before cannot hide a
        // lost entry.
        for (const QString &file : {entriesPath(), claimPath(), rowFile()})
            QFile::remove(file);
        stage.leave(*this);
        auto library = open();
        EXPECT_EQ(paths(*library), stage.expected);
        EXPECT_EQ(savedPaths(), stage.expected);
        EXPECT_FALSE(QFileInfo::exists(claimPath()));
        EXPECT_FALSE(QFileInfo::exists(entriesPath()));
    }
}

TEST_F(LayoutLibraryTest, AClaimThatCannotBeReadIsKeptAsideAndNewLayoutsStillCome)
{
    {
        // The inner block closes the file before the library is opened and has to move it.
        QFile claim(claimPath());
        ASSERT_TRUE(claim.open(QIODevice::WriteOnly));
        ASSERT_TRUE(claim.resize(layoutlibrary::kMaxEntriesBytes + 2));
    }
    const QString saved = saveLayout(QStringLiteral("Morning"));
    auto library = open();
    EXPECT_EQ(paths(*library), QStringList{saved});
    // Set aside under another name, the oversized claim keeps its data but no longer stands in the
    // way of the next import.
    EXPECT_TRUE(QFileInfo::exists(claimPath() + QStringLiteral(".damaged")));
    EXPECT_FALSE(QFileInfo::exists(claimPath()));
    EXPECT_FALSE(QFileInfo::exists(entriesPath()));
}

TEST_F(LayoutLibraryTest, DeleteAndRenameAreSavedAndKeepTheLayoutFiles)
{
    const QString first = saveLayout(QStringLiteral("Morning"));
    const QString second = saveLayout(QStringLiteral("Evening"));
    auto library = open();
    library->show();
    platform::CTList &list = library->List();

    select(*library, 0);
    // Answering No must leave both rows and the selection, since the second Delete below is
    // pressed without selecting again.
    ui->pushAnswer(platform::MsgResult::No);
    QTest::keyClick(list.view(), Qt::Key_Delete);
    EXPECT_EQ(list.rowCount(), 2);
    ui->pushAnswer(platform::MsgResult::Yes);
    QTest::keyClick(list.view(), Qt::Key_Delete);
    // The question names the layout it would take out.
    const QString question = QStringLiteral("Delete the layout \"Morning\" from the Layout Library?\n\nIts file "
                                            "stays where it is:\n%1")
                                 .arg(first);
    EXPECT_EQ(ui->boxTexts(), (QStringList{question, question}));
    EXPECT_EQ(ui->lastBoxTitle(), DlgLibrary::kDeleteQuestion);
    EXPECT_EQ(ui->entries().last().icon, platform::MsgIcon::Question);
    EXPECT_EQ(paths(*library), QStringList{second});
    EXPECT_TRUE(QFileInfo::exists(first));
    // Checked with the library still open: the deletion reaches the row file at once, not only on
    // closing.
    EXPECT_EQ(savedPaths(), QStringList{second});

    // Renames row 0 as a learner would: R opens the editor in place, Return commits. The ASSERT
    // leaves only this lambda, not the test.
    const auto rename = [&](const QString &text) {
        select(*library, 0);
        QTest::keyClick(list.view(), Qt::Key_R);
        ASSERT_TRUE(list.isEditing());
        list.editor()->setText(text);
        QTest::keyClick(list.editor(), Qt::Key_Return);
    };
    // A typed name with '<' or '&' is refused and the old name stays, whereas a plain one is
    // taken.
    rename(QStringLiteral("<late"));
    EXPECT_EQ(list.cellText(0, 1), QStringLiteral("Evening"));
    rename(QStringLiteral("Late & tired"));
    EXPECT_EQ(list.cellText(0, 1), QStringLiteral("Evening"));
    rename(QStringLiteral("Late"));
    EXPECT_EQ(list.cellText(0, 1), QStringLiteral("Late"));
    EXPECT_EQ(list.cellText(0, 2), second); // the path is not the learner's to change
    library.reset();
    EXPECT_EQ(open()->List().cellText(0, 1), QStringLiteral("Late"));
}

TEST_F(LayoutLibraryTest, DoubleClickOpensExactlyOneRowsLayout)
{
    const QString path = folder + QStringLiteral("a & <b>.qlx");
    // Adds the entry directly, so no layout file has to exist: the test looks only at the request
    // that is queued.
    layouts.appendLibraryEntry(path);
    layouts.appendLibraryEntry(folder + QStringLiteral("Other.qlx"));
    auto library = open();
    library->show();
    QTest::qWaitForWindowExposed(library.get());
    // Drains requests left from opening, so the next one popped belongs to the double click.
    while (!pc.PopRequest().isEmpty()) {
    }
    ui->clear();
    platform::CTList &list = library->List();
    const QPoint at = list.rowRect(0).center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgLibrary::kOpeningNotice});
    QString escaped = path;
    // '&' has to be replaced first, or the '&' of a fresh "&l" would be escaped again. The name "a
    // & <b>.qlx" becomes "a &a &lb>.qlx"; '>' stays as it is.
    escaped.replace(u'&', QStringLiteral("&a")).replace(u'<', QStringLiteral("&l"));
    EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>LoadAndActivateLayout</RequestType>"
                                              "<FilenameOfLayout>%1</FilenameOfLayout>")
                                   .arg(escaped));
    EXPECT_TRUE(pc.PopRequest().isEmpty());

    // With two rows selected it is unclear which layout is meant, so nothing is requested. The
    // signal is emitted directly because a real click could change the selection.
    list.selectAll();
    ui->clear();
    Q_EMIT list.rowDoubleClicked();
    EXPECT_TRUE(pc.PopRequest().isEmpty());
    EXPECT_TRUE(ui->noticeTexts().isEmpty());

    // Closing only queues a request to be destroyed; the owner, here the unique_ptr, does the
    // deleting.
    library->close();
    EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>DestroyLibrary</RequestType>"));
}

TEST_F(LayoutLibraryTest, AnUnreadableListIsKeptAsideAndTheLibraryStartsEmpty)
{
    // Announces one row but breaks off inside its first cell, so the list cannot be read as a
    // whole.
    ASSERT_TRUE(writeFile(rowFile(), utf16(QStringLiteral("<TreeListRows>1</TreeListRows>\r\n<R><P>x"))));
    auto library = open();
    EXPECT_EQ(library->List().rowCount(), 0);
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgLibrary::kListUnreadable});
    EXPECT_TRUE(QFileInfo::exists(rowFile() + QStringLiteral(".damaged")));
}

// --- in the running program

class LibraryWindowTest : public programwindowtest::ProgramWindowFixture
{
protected:
    void SetUp() override
    {
        // Assigned before the base SetUp runs, as the hook has to be in place by then. It needs
        // `window` to exist already, and sets the startup option before the program acts on it.
        beforeInit = [this] {
            settings.emplace(*window);
            pc->folders().Settings().StartupLoadOption = startupOption;
        };
        ProgramWindowFixture::SetUp();
    }
    void TearDown() override
    {
        // The window closes while `settings` is still alive; `settings` was built on the window,
        // so it goes before the base class tears down.
        if (window && !window->IsClosed())
            window->close();
        settings.reset();
        ProgramWindowFixture::TearDown();
    }
    // With 1 the program starts without the library, with 2 it opens it.
    int startupOption = 1;
    std::optional<SettingsWindows> settings;
};

class LibraryAtStartTest : public LibraryWindowTest
{
protected:
    // The constructor runs before SetUp, so the hook already reads the value 2.
    LibraryAtStartTest() { startupOption = 2; }
};

TEST_F(LibraryAtStartTest, TheStartChoiceOpensTheLibrary)
{
    ASSERT_TRUE(settings->isLibraryOpen());
    EXPECT_TRUE(settings->Library()->isVisible());
    EXPECT_EQ(settings->Library()->windowTitle(), QStringLiteral("Layout Library"));
}

TEST_F(LibraryWindowTest, TheCommandShowsItAndItsCloseLetsItGo)
{
    EXPECT_FALSE(settings->isLibraryOpen());
    window->ExecuteCommand(QStringLiteral("FileOpenLibrary"));
    ASSERT_TRUE(settings->isLibraryOpen());
    // QPointer turns null when the dialog is deleted, which lets the test tell a destroyed library
    // from a hidden one.
    QPointer<DlgLibrary> library = settings->Library();
    // A pane of the main window, not a window of its own: it closes like
    // every other pane, with or without a window manager.
    EXPECT_EQ(library->window(), &*window);
    // The pane outlives the library it shows: the same pointer is used after the close and again
    // for the second showing.
    platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(DlgLibrary::kDockName);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isShown());
    EXPECT_EQ(pane->caption(), QStringLiteral("Layout Library"));
    // A layout saved now is listed at once.
    ui->pushText(folder + QStringLiteral("Saved.qlx"));
    window->ExecuteCommand(QStringLiteral("FileSaveLayout"));
    ticks(2);
    EXPECT_EQ(library->List().rowCount(), 1);
    pane->dockWidget()->close();
    // The library is let go during the ticks after the close, not within the close call.
    ticks(2);
    EXPECT_TRUE(library.isNull());
    EXPECT_FALSE(settings->isLibraryOpen());
    EXPECT_FALSE(pane->isShown());
    // Its row was saved as it went and comes back with the next showing.
    window->ExecuteCommand(QStringLiteral("FileOpenLibrary"));
    ASSERT_TRUE(settings->isLibraryOpen());
    library = settings->Library();
    EXPECT_EQ(library->List().rowCount(), 1);
    EXPECT_TRUE(pane->isShown());
    // Escape in the list closes it as the close button does, a row selected or not.
    library->List().setSelected(0, true);
    QTest::keyClick(library->List().view(), Qt::Key_Escape);
    ticks(2);
    EXPECT_TRUE(library.isNull());
    EXPECT_FALSE(pane->isShown());
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    // None of the commands used may have been turned down with a notice.
    for (const QString &text : ui->noticeTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("not available"))) << text.toStdString();
}

// Shown beside the other panes, the library takes none of the window's
// height (it stands in front of the right column's first pane as a tab) and
// gives the card area its width back when it closes.
TEST_F(LibraryWindowTest, TheLibraryKeepsTheWindowsHeightAndGivesItsWidthBack)
{
    QMdiArea *cards = window->GetDockControl()->documentArea();
    ASSERT_TRUE(cards);
    // Lets the layout settle, so the sizes taken next are a steady baseline.
    ticks(2);
    const int height = window->height();
    const int cardWidth = cards->width();
    window->ExecuteCommand(QStringLiteral("FileOpenLibrary"));
    ticks(2);
    DlgLibrary *library = settings->Library();
    ASSERT_TRUE(library);
    platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(DlgLibrary::kDockName);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(window->height(), height);
    EXPECT_GE(library->width(), library->sizeHint().width() - 8);
    // No pane stacked below or above it in its column: it is a tab.
    EXPECT_FALSE(window->GetDockControl()->mainWindow()->tabifiedDockWidgets(pane->dockWidget()).isEmpty());
    QTest::keyClick(library->List().view(), Qt::Key_Escape);
    ticks(3);
    EXPECT_FALSE(settings->isLibraryOpen());
    EXPECT_EQ(window->height(), height);
    EXPECT_NEAR(cards->width(), cardWidth, 8);
}

TEST_F(LibraryWindowTest, ScreenshotOfTheLibrary)
{
    // The entries are written before the library is shown, so its first import brings in all
    // three.
    for (const char *name : {"Morning revision", "Exam week", "Languages"})
        WorkspaceLayouts(*pc, *window->GetDockControl(), *workspace)
            .appendLibraryEntry(folder + QString::fromLatin1(name) + QStringLiteral(".qlx"));
    window->ShowLayoutLibrary();
    DlgLibrary *library = settings->Library();
    ASSERT_TRUE(library);
    QApplication::processEvents();
    const platform::CTList &list = library->List();
    // Docked at its own width: the names show whole and the start of the
    // paths beside them; the list scrolls to the rest.
    EXPECT_GE(library->width(), library->sizeHint().width() - 8);
    // Column 2 starts where the names end, so this asks for at least 200 pixels of path in view.
    EXPECT_GE(list.viewport()->width(), list.view()->columnViewportPosition(2) + 200);
    EXPECT_FALSE(testenv::saveScreenshot(*library, QStringLiteral("layout-library")).isEmpty());
}

} // namespace
