#include "controller/CapturedCardImport.h"
#include "controller/ChapterCardImportTarget.h"

#include "model/Assoc.h"
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "model/CardDrawingCache.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/controller/WorkspaceFixture.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tests/support/CapturedRecords.h"

#include <QDir>
#include <QFile>

namespace {

using capturedtest::idea;
using capturedtest::record;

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
    ChapterCardImportTarget target{commands, windows};
    QString handOver = home + QStringLiteral("NewCard_FromPickwell.pkw");
    CapturedCardImport import{pc.chapters(), target, handOver};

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
    // Where the card's stored drawing puts each idea (top left of its
    // bounds), read from the card alone.
    static std::vector<QPoint> ideaPlaces(Card &card)
    {
        platform::CMetaDraw canvas;
        std::vector<QPoint> places;
        if (!card.ShowOnCanvas(canvas, 0, true))
            return places;
        for (CardObject *object : card.Objects()) {
            if (!dynamic_cast<Idea *>(object))
                continue;
            canvas.SetCurrentHandle(object->canvasHandle(1));
            int l = 0, t = 0, r = 0, b = 0;
            canvas.GetObjectBounds(l, t, r, b);
            places.emplace_back(l, t);
        }
        return places;
    }
    // The chapter as its file holds it now.
    static std::unique_ptr<Chapter> reread(const Chapter &chapter)
    {
        const QByteArray bytes = readBytes(chapter.GetPath());
        auto copy = std::make_unique<Chapter>();
        copy->ReadText(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2));
        return copy;
    }
};

} // namespace

TEST_F(CapturedCardImportTest, ACardGoesAfterTheLastCardOfAnOpenChapterWithItsIdeasOnTheGrid)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    open(QStringLiteral("Other"), {QStringLiteral("X")});
    windows.active = uidOf(QStringLiteral("X")); // another chapter is active
    tree().List().clearSelection();
    tree().List().setSelected(tree().rowOfUid(uidOf(QStringLiteral("X"))), true);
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
    // The card's own drawing holds the ideas on the grid; the first stands
    // at its origin (its bounds take in the frame).
    const std::vector<QPoint> places = ideaPlaces(made);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_LE((places[0] - QPoint(8030, 8030)).manhattanLength(), 2);
    EXPECT_EQ(places[1] - places[0], QPoint(225, 0));
    EXPECT_EQ(places[2] - places[0], QPoint(0, 120));
    // The file holds the card with its drawing.
    const std::unique_ptr<Chapter> saved = reread(maths);
    ASSERT_EQ(saved->CardCount(), 3);
    EXPECT_EQ(saved->CardAt(2)->PictureBytes().ToByteArray(), made.PictureBytes().ToByteArray());
    // The tree has the new card's row and keeps the learner's selection; the
    // new card is shown once it is saved.
    EXPECT_EQ(treeRows(), chapterRows());
    const platform::CTList &list = tree().List();
    ASSERT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.rowData(list.selectedRow(0)), uidOf(QStringLiteral("X")));
    EXPECT_FALSE(pc.flags().treeHasFocus());
    EXPECT_EQ(windows.calls, QStringList({"CommitAll", "OpenCard " + made.GetCompUID()}));
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_FALSE(QFile::exists(capturedcard::claimPathFor(handOver)));
}

// With no card window and no Knowledge Tree, a card is made and saved all
// the same; in the active card window's chapter it goes after the card
// shown there.
TEST_F(CapturedCardImportTest, ACardIsMadeWithNoCardWindowOpenAndTheTreeClosed)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    windows.tree.reset();
    windows.opens = false;
    queue(oneIdea(maths.GetPath(), "{\\rtf1 1}"));
    import.Run();
    ASSERT_EQ(titles(maths), QStringList({"A", "B", "new"}));
    EXPECT_EQ(ideaPlaces(*maths.CardAt(2)).size(), 1u);
    EXPECT_EQ(reread(maths)->CardCount(), 3);
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(" / ").toStdString();

    windows.opens = true;
    windows.active = uidOf(QStringLiteral("A"));
    queue(oneIdea(maths.GetPath(), "{\\rtf1 2}"));
    import.Run();
    ASSERT_EQ(maths.CardCount(), 4);
    EXPECT_EQ(static_cast<Idea *>(maths.CardAt(1)->GetFirstObject())->GetText(), QStringLiteral("{\\rtf1 2}"));
    EXPECT_EQ(windows.active, maths.CardAt(1)->GetCompUID()); // the window follows
    EXPECT_EQ(reread(maths)->CardCount(), 4);
    EXPECT_TRUE(waiting().isEmpty());
}

// The cards of one claim keep the order they were captured in, after the
// card shown in the active window of their chapter and after the last card
// of another chapter alike.
TEST_F(CapturedCardImportTest, TheCardsOfOneClaimKeepTheirOrder)
{
    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B")});
    Chapter &bio = open(QStringLiteral("Bio"), {QStringLiteral("C")});
    windows.active = uidOf(QStringLiteral("A"));
    QByteArray claim;
    for (const char *text : {"1", "2", "3"})
        claim += oneIdea(maths.GetPath(), text) + oneIdea(bio.GetPath(), text);
    queue(claim);
    import.Run();
    const auto firstTexts = [](const Chapter &chapter) {
        QStringList texts;
        for (int i = 0; i < chapter.CardCount(); ++i) {
            const auto *idea = static_cast<const Idea *>(chapter.CardAt(i)->GetFirstObject());
            texts << (idea ? idea->GetText() : QStringLiteral("-"));
        }
        return texts;
    };
    EXPECT_EQ(firstTexts(maths), QStringList({"{\\rtf1 A}", "1", "2", "3", "{\\rtf1 B}"}));
    EXPECT_EQ(firstTexts(bio), QStringList({"{\\rtf1 C}", "1", "2", "3"}));
    EXPECT_TRUE(waiting().isEmpty());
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
    EXPECT_EQ(ui->boxTexts(), QStringList{CapturedCardImport::openQuestion(bio)});
    EXPECT_EQ(ui->noticeTexts(), QStringList{CapturedCardImport::missingChapterNotice(gone)});
    EXPECT_EQ(pc.chapters().Chapters().size(), 1u);
    EXPECT_TRUE(waiting().isEmpty());

    // Yes opens it beside the others; two records give two cards.
    ui->pushAnswer(platform::MsgResult::Yes);
    queue(oneIdea(bio, "x") + oneIdea(bio, "z"));
    import.Run();
    ASSERT_EQ(pc.chapters().Chapters().size(), 2u);
    Chapter *opened = CapturedCardImport::findOpenChapter(pc.chapters(), bio);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(titles(*opened), QStringList({"C", "new", "new"}));
    EXPECT_EQ(ui->boxTexts().size(), 2);
    EXPECT_TRUE(waiting().isEmpty());
}

// A chapter without a card to follow leaves the record waiting, whole, and
// the chapter as it was. A drawing cache that cannot be written is told, and
// the card is made from the record all the same.
TEST_F(CapturedCardImportTest, CardsThatCouldNotBeMadeWaitForTheNextImport)
{
    Chapter &empty = open(QStringLiteral("Empty"), {});
    const QByteArray first = oneIdea(empty.GetPath(), "1");
    queue(first);
    import.Run();
    EXPECT_EQ(waiting(), first);
    EXPECT_EQ(empty.CardCount(), 0);
    ASSERT_TRUE(QFile::remove(handOver));

    Chapter &maths = open(QStringLiteral("Maths"), {QStringLiteral("A")});
    const QByteArray second = oneIdea(maths.GetPath(), "2");
    queue(second);
    // The card drawings' folder is taken by a file.
    const QString cache = CardDrawingCache::Folder().chopped(1);
    ASSERT_FALSE(cache.isEmpty());
    ASSERT_TRUE(QDir().rename(cache, cache + QStringLiteral("-aside")));
    {
        QFile blocker(cache);
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    import.Run();
    QFile::remove(cache);
    ASSERT_TRUE(QDir().rename(cache + QStringLiteral("-aside"), cache));
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Problem 252")});
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(maths.CardCount(), 2);
    EXPECT_EQ(reread(maths)->CardCount(), 2);
    EXPECT_EQ(treeRows(), chapterRows());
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
    EXPECT_EQ(ui->noticeTexts(), QStringList{CapturedCardImport::setAsideNotice(handOver + ".damaged")});
    QFile kept(handOver + ".damaged");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cut);
}
