#include "controller/CapturedCardImport.h"
#include "controller/ChapterCardImportTarget.h"

#include "model/Assoc.h"
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/controller/WorkspaceFixture.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tests/support/CapturedRecords.h"

#include <QFile>

namespace {

using capturedtest::idea;

QByteArray record(const QString &chapter, std::vector<CapturedIdeaRecord> ideas, int maxCx = 0, int maxCy = 0)
{
    CapturedCardRecord r;
    r.chapterName = chapter;
    r.maxCx = maxCx;
    r.maxCy = maxCy;
    r.ideas = std::move(ideas);
    return r.toFileBytes();
}

QByteArray oneIdea(const QString &chapter, const QString &text)
{
    return record(chapter, {idea(1, 0, 1, 1, text)});
}

// Counts a card's objects of each kind.
struct Kinds {
    int ideas = 0;
    int assocs = 0;
};
Kinds kinds(const Card &card)
{
    Kinds k;
    for (CardObject *object : card.Objects()) {
        k.ideas += dynamic_cast<Idea *>(object) != nullptr;
        k.assocs += dynamic_cast<Assoc *>(object) != nullptr;
    }
    return k;
}

struct CapturedCardImportTest : WorkspaceFixture
{
    ScopedCardServices cardServices;
    ScopedTestRenderer renderer;
    platform::CMetaDraw canvas;
    bool hasCanvas = true;
    ChapterCardImportTarget target{pc, commands, windows, [this] { return hasCanvas ? &canvas : nullptr; }};
    QString handOver = home + QStringLiteral("NewCard_FromPickwell.pkw");
    CapturedCardImport import{pc, target, handOver};

    void queue(const QByteArray &bytes) { ASSERT_TRUE(capturedcard::appendRecord(handOver, bytes)); }
    QByteArray waiting() const
    {
        QFile f(handOver);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList titles(const Chapter &chapter) const
    {
        QStringList out;
        for (Card *card : chapter.Cards())
            out << (card->Title().isEmpty() ? QStringLiteral("new") : card->Title());
        return out;
    }
    QPoint placeOf(const CardObject *object)
    {
        canvas.SetCurrentHandle(object->CanvasHandle(1));
        int l = 0, t = 0, r = 0, b = 0;
        canvas.GetObjectBounds(l, t, r, b);
        return {l, t};
    }
};

} // namespace

TEST_F(CapturedCardImportTest, ACardGoesAfterTheLastCardOfAnOpenChapterWithItsIdeasOnTheGrid)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    open(QStringLiteral("Other"), {QStringLiteral("X")});
    windows.active = uidOf(QStringLiteral("X")); // another chapter is active
    tree().List().selectAll();
    QString upper = maths.GetPath();
    upper.replace(QStringLiteral(".chp"), QStringLiteral(".CHP"));
    queue(record(upper,
                 {idea(5, 0, 1, 1, "{\\rtf1 Q</RTF>}"), idea(6, 5, 2, 1, "{\\rtf1 a}"), idea(7, 6, 1, 2, "{\\rtf1 b}")},
                 150, 60));
    import.Run();

    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(" / ").toStdString(); // no question for an open chapter
    ASSERT_EQ(titles(maths), QStringList({"A", "B", "new"}));
    Card &made = *maths.CardAt(2);
    const Kinds k = kinds(made);
    EXPECT_EQ(k.ideas, 3); // no default content
    EXPECT_EQ(k.assocs, 2);
    ASSERT_NE(made.GetFirstObject(), nullptr);
    EXPECT_EQ(static_cast<Idea *>(made.GetFirstObject())->GetText(), QStringLiteral("{\\rtf1 Q</RTF>}"));
    std::vector<QPoint> places;
    for (CardObject *object : made.Objects())
        if (dynamic_cast<Idea *>(object))
            places.push_back(placeOf(object));
    // The first idea stands at the grid's origin (its bounds take in the frame).
    ASSERT_EQ(places.size(), 3u);
    EXPECT_LE((places[0] - QPoint(8030, 8030)).manhattanLength(), 2);
    EXPECT_EQ(places[1] - places[0], QPoint(225, 0));
    EXPECT_EQ(places[2] - places[0], QPoint(0, 120));
    // The tree shows the chapter open with only the new card's place selected.
    platform::CTList &list = tree().List();
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_TRUE(list.isExpanded(tree().RowOfUid(maths.GetCompUID())));
    EXPECT_GE(tree().RowOfUid(made.GetCompUID()), 0) << "the new card has its row in the tree";
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_FALSE(QFile::exists(capturedcard::claimPathFor(handOver)));
}

TEST_F(CapturedCardImportTest, AClosedChapterIsOfferedOnceAndAMissingOneIsNamed)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    windows.active = uidOf(QStringLiteral("A"));
    write(QStringLiteral("Bio"), {QStringLiteral("C")});
    const QString bio = pathOf(QStringLiteral("Bio"));
    const QString gone = pathOf(QStringLiteral("Gone"));

    // No: the card is skipped and its record gone; a missing file says so.
    ui->pushAnswer(platform::MsgResult::No);
    queue(oneIdea(bio, "x") + oneIdea(gone, "y"));
    import.Run();
    EXPECT_EQ(ui->boxTexts(), QStringList{CapturedCardImport::OpenQuestion(bio)});
    EXPECT_EQ(ui->noticeTexts(), QStringList{CapturedCardImport::MissingChapterNotice(gone)});
    EXPECT_EQ(pc.chapters().Chapters().size(), 1u);
    EXPECT_TRUE(waiting().isEmpty());

    // Yes opens it beside the others; two records give two cards.
    ui->pushAnswer(platform::MsgResult::Yes);
    queue(oneIdea(bio, "x") + oneIdea(bio, "z"));
    import.Run();
    ASSERT_EQ(pc.chapters().Chapters().size(), 2u);
    Chapter *opened = CapturedCardImport::FindOpenChapter(pc, bio);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(titles(*opened), QStringList({"C", "new", "new"}));
    EXPECT_EQ(ui->boxTexts().size(), 2);
    EXPECT_TRUE(waiting().isEmpty());
}

TEST_F(CapturedCardImportTest, CardsThatCouldNotBeMadeWaitForTheNextImport)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    windows.active = uidOf(QStringLiteral("A"));
    const QByteArray first = oneIdea(maths.GetPath(), "1");
    const QByteArray second = oneIdea(maths.GetPath(), "2");
    hasCanvas = false;
    queue(first);
    import.Run();
    hasCanvas = true;
    EXPECT_EQ(maths.CardCount(), 2) << ui->boxTexts().join(" / ").toStdString();
    // No card window: the record is back in the queue, whole.
    EXPECT_EQ(waiting(), first);

    // Another chapter is active and there is no tree to place the card in.
    windows.active.clear();
    windows.tree.reset();
    import.Run();
    EXPECT_EQ(waiting(), first);
    EXPECT_EQ(maths.CardCount(), 2);

    windows.KnowledgeTree(true);
    tree().Fill();
    queue(second);
    import.Run();
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(maths.CardCount(), 4);
}

TEST_F(CapturedCardImportTest, AnImportAskedForDuringTheQuestionRunsAfterIt)
{
    open(QStringLiteral("Maths"), {QStringLiteral("A")});
    windows.active = uidOf(QStringLiteral("A"));
    write(QStringLiteral("Bio"), {QStringLiteral("C")});
    const QString bio = pathOf(QStringLiteral("Bio"));
    queue(oneIdea(bio, "x"));
    int nested = 0;
    ui->whileBoxShows([&] {
        // The capture tool adds a card while the box is up, and its message comes.
        if (nested++ == 0) {
            queue(oneIdea(pc.chapters().Chapters().front()->GetPath(), "later"));
            import.Run();
            EXPECT_TRUE(import.IsRunning());
        }
    });
    ui->pushAnswer(platform::MsgResult::No);
    import.Run();
    EXPECT_FALSE(import.IsRunning());
    EXPECT_EQ(pc.chapters().Chapters().front()->CardCount(), 2);
    EXPECT_TRUE(waiting().isEmpty());
}

TEST_F(CapturedCardImportTest, RecordsThatCannotBeReadAreKeptAndNamed)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    windows.active = uidOf(QStringLiteral("A"));
    const QByteArray cut = oneIdea(maths.GetPath(), "cut").chopped(3);
    queue(oneIdea(maths.GetPath(), "ok") + cut);
    import.Run();
    EXPECT_EQ(maths.CardCount(), 2);
    EXPECT_EQ(ui->noticeTexts(), QStringList{CapturedCardImport::SetAsideNotice(handOver + ".damaged")});
    QFile kept(handOver + ".damaged");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cut);
}
