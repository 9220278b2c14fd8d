/*
 * Checks how the chapters and cards of the program are turned into a flat list of tree rows, and
 * how an edited list is applied back to them. A row carries the index of its parent row, a text
 * and the uid of its chapter or card. The tests build chapters with addChapter(), read or reorder
 * the rows through the registry, and compare the outcome as text made by layout(). Cards are
 * looked up by title, so titles have to be unique within a test.
 */
#include "controller/ProgramController.h"
#include "tests/controller/ModelFixture.h"

#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct TreeFixture : ModelFixture
{
    ProgramController pc{testenv::freshFolder(QStringLiteral("tree"))};

    // Cards titled as given; "a>b" makes card a the child of card b.
    Chapter &addChapter(const QString &name, const QStringList &cards, const QStringList &deleted = {})
    {
        // The registry owns the chapter from here on; the plain pointer stays valid as long as the
        // chapter is registered.
        Chapter *chapter = pc.chapters().AddChapter(std::make_unique<Chapter>());
        chapter->SetPath(QStringLiteral("/c/%1.chp").arg(name));
        for (const QString &line : cards + deleted) {
            auto card = chapter->NewCard();
            card->SetTitle(line.section(u'>', 0, 0));
            // find() must already know the parent, so "B>A" has to come after "A" in the list, or
            // A has to stand in a chapter added earlier.
            if (line.contains(u'>'))
                card->setParentUID(find(line.section(u'>', 1))->GetUID());
            card->SetDeleted(deleted.contains(line));
            // Without an anchor card, 2 appends, so the cards keep the order of the lists and the
            // deleted ones come last.
            chapter->InsertCard(card, nullptr, 2);
        }
        // Inserting cards is not the change under test: cleared here, IsModified() later tells
        // only of what the reorder did.
        chapter->SetModified(false);
        return *chapter;
    }
    Card *find(const QString &title)
    {
        for (const auto &chapter : pc.chapters().Chapters())
            for (int i = 0; i < chapter->CardCount(); ++i)
                if (chapter->CardAt(i)->Title() == title)
                    return chapter->CardAt(i);
        return nullptr;
    }
    // Every chapter as "name: card<parent card ...".
    QStringList layout()
    {
        QStringList out;
        for (const auto &chapter : pc.chapters().Chapters()) {
            QStringList cards;
            for (int i = 0; i < chapter->CardCount(); ++i) {
                Card *c = chapter->CardAt(i);
                QString parent = QStringLiteral("-");
                // All chapters are searched, since a parent uid may point into another chapter. A
                // card without a parent, or with one that is nowhere to be found, is written as
                // "A<-", a child as "C<A".
                for (const auto &other : pc.chapters().Chapters())
                    for (int j = 0; j < other->CardCount(); ++j)
                        if (c->GetParentUID().uid1 && other->CardAt(j)->GetUID() == c->GetParentUID())
                            parent = other->CardAt(j)->Title();
                cards << c->Title() + u'<' + parent + (c->IsDeleted() ? QStringLiteral("(deleted)") : QString());
            }
            out << FileTitleOf(chapter->GetPath()) + QStringLiteral(": ") + cards.join(u' ');
        }
        return out;
    }
    static QString FileTitleOf(const QString &path) { return path.section(u'/', -1).section(u'.', 0, 0); }
    // The text is left empty, as the reorder finds chapters and cards by uid.
    ChapterRegistry::TreeRow chapterRow(Chapter &c) { return {-1, QString(), c.GetCompUID()}; }
    ChapterRegistry::TreeRow cardRow(int parent, const QString &title) { return {parent, title, find(title)->GetCompUID()}; }
};

} // namespace

TEST_F(TreeFixture, RowsShowEveryLiveCardEvenWhenAChildComesFirst)
{
    Chapter &maths = addChapter(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A")});
    // C names B as its parent but stands before it in the list.
    auto c = maths.NewCard();
    c->SetTitle(QStringLiteral("C"));
    // With A as the anchor, -1 puts C in front of it, so the cards stand as C, A, B and C is at
    // index 0 for the next line.
    ASSERT_TRUE(maths.InsertCard(c, find(QStringLiteral("A")), -1));
    maths.CardAt(0)->setParentUID(find(QStringLiteral("B"))->GetUID());
    addChapter(QStringLiteral("Art"), {QStringLiteral("D")}, {QStringLiteral("X")});

    const QList<ChapterRegistry::TreeRow> rows = pc.chapters().knowledgeTreeRows();
    QStringList shown;
    for (const auto &row : rows)
        shown << QStringLiteral("%1@%2").arg(row.text.isEmpty() ? QStringLiteral("?") : row.text).arg(row.parent);
    // The rows are 0 Maths, 1 C, 2 A, 3 B, 4 Art, 5 D; the deleted X gets none. C is reached
    // before its parent B has a row, so it hangs under the chapter (C@0) instead of being dropped.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].parent, -1);
    EXPECT_EQ(rows[0].uid, maths.GetCompUID());
    EXPECT_EQ(shown.mid(1, 3), QStringList({QStringLiteral("C@0"), QStringLiteral("A@0"), QStringLiteral("B@2")}));
    EXPECT_EQ(rows[4].parent, -1);
    EXPECT_EQ(shown[5], QStringLiteral("D@4"));
    // Building the rows also notes in each shown card the index of its row, counted over all
    // chapters.
    EXPECT_EQ(find(QStringLiteral("B"))->scratch().cardNumber, 3);
    EXPECT_EQ(find(QStringLiteral("D"))->scratch().cardNumber, 5);
}

TEST_F(TreeFixture, AReorderMovesChaptersCardsAndParents)
{
    Chapter &maths = addChapter(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A"), QStringLiteral("C")},
                                {QStringLiteral("Gone")});
    Chapter &art = addChapter(QStringLiteral("Art"), {QStringLiteral("D")});
    // Art first; B moves under D in Art; C under A; the Art card D at the top.
    const QList<ChapterRegistry::TreeRow> rows = {
        chapterRow(art), cardRow(0, QStringLiteral("D")), cardRow(1, QStringLiteral("B")),
        chapterRow(maths), cardRow(3, QStringLiteral("A")), cardRow(4, QStringLiteral("C")),
    };
    ASSERT_TRUE(pc.chapters().reorderFromKnowledgeTreeRows(rows));
    EXPECT_EQ(layout(), QStringList({QStringLiteral("Art: D<- B<D"), QStringLiteral("Maths: A<- C<A Gone<-(deleted)")}));
    EXPECT_TRUE(art.IsModified());
    EXPECT_TRUE(maths.IsModified());
}

// A live card or a chapter that the tree does not show (the tree out of step
// with the model) must not leave the program: it would be lost at the save.
TEST_F(TreeFixture, CardsAndChaptersWithoutARowKeepTheirPlace)
{
    Chapter &maths = addChapter(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C>B")});
    addChapter(QStringLiteral("Art"), {QStringLiteral("D")});
    // C hangs under the chapter row, so it loses its parent B and comes first. A and B have no row
    // and follow in their old order, as does the whole of Art.
    ASSERT_TRUE(pc.chapters().reorderFromKnowledgeTreeRows({chapterRow(maths), cardRow(0, QStringLiteral("C"))}));
    EXPECT_EQ(layout(), QStringList({QStringLiteral("Maths: C<- A<- B<-"), QStringLiteral("Art: D<-")}));
}

TEST_F(TreeFixture, ARowThatCannotBeResolvedChangesNothing)
{
    Chapter &maths = addChapter(QStringLiteral("Maths"), {QStringLiteral("A"), QStringLiteral("B>A")});
    Chapter &art = addChapter(QStringLiteral("Art"), {QStringLiteral("D")});
    const QStringList before = layout();
    // In the first three cases a valid move of B into Art stands before the bad row, so a reorder
    // that moved cards while still checking would leave B in Art. In the last one B names row 2 as
    // its parent while standing in row 1 itself.
    const struct
    {
        const char *what;
        QList<ChapterRegistry::TreeRow> rows;
    } cases[] = {
        {"a chapter that is not open",
         {chapterRow(art), cardRow(0, QStringLiteral("B")), {-1, QString(), QStringLiteral("17000000001999")}}},
        {"an unknown card", {chapterRow(art), cardRow(0, QStringLiteral("B")), {0, QString(), QStringLiteral("x")}}},
        {"a card listed twice", {chapterRow(art), cardRow(0, QStringLiteral("B")), cardRow(0, QStringLiteral("B"))}},
        {"a card before any chapter", {cardRow(0, QStringLiteral("B")), chapterRow(art)}},
        {"a parent row after its child", {chapterRow(maths), cardRow(2, QStringLiteral("B")), cardRow(0, QStringLiteral("A"))}},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(pc.chapters().reorderFromKnowledgeTreeRows(c.rows)) << c.what;
        EXPECT_EQ(layout(), before) << c.what;
        EXPECT_FALSE(maths.IsModified()) << c.what;
        EXPECT_FALSE(art.IsModified()) << c.what;
    }
}

TEST_F(TreeFixture, ALargeReorderIsLinear)
{
    QStringList titles;
    for (int i = 0; i < 10000; ++i)
        titles << QString::number(i);
    Chapter &big = addChapter(QStringLiteral("Big"), titles);
    QList<ChapterRegistry::TreeRow> rows = {chapterRow(big)};
    // The rows are built straight from the card index, because cardRow() would search by title for
    // each of them. In reverse order, a scan of the chapter per row would need about 10000 * 5000
    // = 50 million comparisons.
    for (int i = big.CardCount() - 1; i >= 0; --i)
        rows.append({0, QString(), big.CardAt(i)->GetCompUID()});
    ASSERT_TRUE(pc.chapters().reorderFromKnowledgeTreeRows(rows));
    EXPECT_EQ(big.CardAt(0)->Title(), QStringLiteral("9999"));
    EXPECT_EQ(big.CardAt(9999)->Title(), QStringLiteral("0"));
    // One row for the chapter and 10000 for its cards.
    EXPECT_EQ(pc.chapters().knowledgeTreeRows().size(), 10001);
}
