// Template cards keep the body of their own card record.
#include "model/Assoc.h"
#include "tests/support/TestModelServices.h"
#include "model/Idea.h"
#include "model/TCard.h"

#include <gtest/gtest.h>

#include "tests/support/QStringPrinter.h"

namespace {

class TCardTest : public ::testing::Test
{
protected:
    // Built before each test body and destroyed after it, so the services outlive the cards that
    // the body creates.
    ScopedModelServices host;
};

TEST_F(TCardTest, CopyKeepsTheSourceBodyExactly)
{
    Card source;
    source.SetTitle(QStringLiteral("Pattern"));
    for (int i = 0; i < 2; ++i) {
        auto idea = std::make_unique<Idea>();
        idea->AssignNewUID(false);
        source.AddObject(std::move(idea));
    }
    auto assoc = std::make_unique<Assoc>();
    // The link goes to the second idea by its UID, so the copy must carry UIDs over unchanged for
    // the association to keep its target.
    assoc->setUIDLinkedTo(source.objectAt(1)->GetCompUID());
    source.AddObject(std::move(assoc));

    TCard copy;
    copy.CopyFromCard(source);
    QString record;
    source.WriteXml(record);
    EXPECT_TRUE(copy.CardText().startsWith(u"<O>"));
    // CardText is the written record without its Card tags and the line breaks around them;
    // putting those back must give the record character for character.
    EXPECT_EQ(QStringLiteral("\r\n<Card>") + copy.CardText() + QStringLiteral("</Card>\r\n"), record);
    EXPECT_EQ(copy.GetUID(), source.GetUID());
    EXPECT_EQ(copy.ObjectCount(), 3);
    EXPECT_EQ(copy.Title(), QStringLiteral("Pattern"));

    // Copying again replaces what the copy held. Before, each copy added the
    // source's objects once more, under the same UIDs.
    copy.CopyFromCard(source);
    EXPECT_EQ(copy.ObjectCount(), 3);
    EXPECT_EQ(copy.FindObjectByUID(copy.objectAt(0)->GetUID(), true), copy.objectAt(0));
    QString again;
    copy.WriteXml(again);
    EXPECT_EQ(again, record);

    TCard empty;
    Card noIdea;
    empty.CopyFromCard(copy);
    // The second copy comes from a card with no objects, so whatever the first one brought must
    // go.
    empty.CopyFromCard(noIdea);
    EXPECT_TRUE(empty.CardText().contains(u"<UIDFirstObject></UIDFirstObject>"));
    EXPECT_EQ(empty.ObjectCount(), 0);
}

TEST_F(TCardTest, WriteKeepsTheFirstCardOfTheWholeOutput)
{
    TCard card;
    auto idea = std::make_unique<Idea>();
    card.AddObject(std::move(idea));
    QString out = QStringLiteral("<Card>earlier</Card>");
    // WriteXml appends to the output and then takes the body from its first Card element, here the
    // one already there. A caller that wants this card's own body must pass an empty string.
    card.WriteXml(out);
    EXPECT_EQ(card.CardText(), QStringLiteral("earlier"));
}

TEST_F(TCardTest, StripToCardBody)
{
    struct Case
    {
        // Each tag is cut on its own, so a missing one does not stop the other from working. With
        // two cards the first closing tag ends the body.
        QString in, out;
    } const cases[] = {
        {"x<Card>body</Card>y", "body"},
        {"head</Card>tail", "head"},
        {"<Card>open only", "open only"},
        {"no tags", "no tags"},
        {"<Card>a</Card><Card>b</Card>", "a"},
    };
    for (const Case &c : cases) {
        QString text = c.in;
        StripToCardBody(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

} // namespace
