// The captured-card import in the real main window, wired as the program
// wires it: the chapter it saves is byte for byte the chapter the import has
// always saved (the golden file beside this test), and the card windows and
// the Knowledge Tree show the new cards.
#include "controller/CapturedCardImport.h"
#include "controller/ChapterCardImportTarget.h"

#include "controller/DlgMain.h"
#include "controller/PaneRegistry.h"
#include "controller/WorkspaceWindows.h"
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "platform/treelist/CTList.h"
#include "tests/controller/MainWindowFixture.h"
#include "tests/support/CapturedRecords.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeRows.h"
#include "tools/DlgKnowledgeTree.h"

#include <QFile>

namespace {

using capturedtest::idea;
using capturedtest::record;

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CapturedCardInProgramTest : MainWindowFixture
{
    std::unique_ptr<ChapterCardImportTarget> target;
    std::unique_ptr<CapturedCardImport> import;
    QString handOver = services.folder + QStringLiteral("NewCard_FromPickwell.pkw");

    CapturedCardInProgramTest() : MainWindowFixture(QStringLiteral("capture")) { renderer.emplace(); }
    ~CapturedCardInProgramTest() override
    {
        import.reset();
        target.reset();
    }
    void start()
    {
        MainWindowFixture::start();
        target = std::make_unique<ChapterCardImportTarget>(workspace->Chapters(), *workspace);
        import = std::make_unique<CapturedCardImport>(pc->chapters(), *target, handOver);
    }
    QString pathOf(const QString &name) const { return folder + name + QStringLiteral(".chp"); }
    void queue(const QByteArray &bytes) { ASSERT_TRUE(capturedcard::appendRecord(handOver, bytes)); }
};

} // namespace

// One card into a chapter that is open but not the active card window's (it
// goes after that chapter's last card), then one into the chapter now active
// (after the card shown): the saved chapter is the golden one, and the
// active card window shows the last new card.
TEST_F(CapturedCardInProgramTest, TheSavedChapterIsTheOneTheImportAlwaysSaved)
{
    testchapters::create(pathOf(QStringLiteral("Maths")), {QStringLiteral("A"), QStringLiteral("B")});
    testchapters::create(pathOf(QStringLiteral("Other")), {QStringLiteral("X")});
    start();
    ui->pushFiles({pathOf(QStringLiteral("Maths")), pathOf(QStringLiteral("Other"))});
    window->ExecuteCommand(QStringLiteral("FileOpen"));
    ASSERT_EQ(pc->chapters().Chapters().size(), 2u);
    ASSERT_TRUE(workspace->OpenCard(uidOf(QStringLiteral("X"))));

    queue(record(pathOf(QStringLiteral("Maths")),
                 {idea(5, 0, 1, 1, "{\\rtf1 Q}"), idea(6, 5, 2, 1, "{\\rtf1 a}"), idea(7, 6, 1, 2, "{\\rtf1 b}")}, 150,
                 60));
    import->Run();
    const QString first = workspace->activeCardUid();
    queue(record(pathOf(QStringLiteral("Maths")), {idea(1, 0, 1, 1, "{\\rtf1 R}"), idea(2, 1, 2, 2, "{\\rtf1 c}")},
                 0, 0));
    import->Run();

    Chapter &maths = *pc->chapters().Chapters().front();
    ASSERT_EQ(maths.CardCount(), 4);
    EXPECT_EQ(maths.CardAt(2)->GetCompUID(), first);
    EXPECT_EQ(maths.CardAt(3)->GetCompUID(), workspace->activeCardUid());
    EXPECT_EQ(testenv::treeRows(window->Panes().Window<DlgKnowledgeTree>(KnowledgeTreePane::kPaneKey)->List()),
              testenv::chapterRows(*pc));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(" / ").toStdString();
    const QByteArray saved = readBytes(pathOf(QStringLiteral("Maths")));
    const QByteArray golden = readBytes(testenv::fixture(QStringLiteral("controller/fixtures/captured-import.chp")));
    if (saved != golden) {
        QFile out(testenv::freshFolder(QStringLiteral("capture-out")) + QStringLiteral("captured-import.chp"));
        if (out.open(QIODevice::WriteOnly))
            out.write(saved);
        ADD_FAILURE() << "saved chapter differs; it is written to " << out.fileName().toStdString();
    }
}
