// The card record, card lookups, modified state, display title and the
// translation of links around a UID renewal.
#include "model/Assoc.h"
#include "tests/support/TestModelServices.h"
#include "model/Card.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"

#include <gtest/gtest.h>

#include "tests/support/QStringPrinter.h"

namespace {

class CardTest : public ::testing::Test
{
protected:
    ScopedModelServices host;
};

template <typename T>
T *add(Card &card, const CompUID &uid)
{
    auto object = std::make_unique<T>();
    object->setUID(uid);
    T *raw = object.get();
    card.AddObject(std::move(object));
    return raw;
}

// A UID with a text of full length, as the program makes them.
CompUID uid(std::uint32_t n) { return {1700000000 + n, 1000 + n}; }

QString recordOf(Card &card)
{
    QString out;
    card.WriteXml(out);
    return out;
}

TEST_F(CardTest, NewCardDefaultsAndItsRecord)
{
    Card card;
    EXPECT_EQ(card.getBGColor(), 0xFFFFFFu);
    EXPECT_EQ(card.getZoomFactor(), 1.0f);
    EXPECT_EQ(card.ObjectCount(), 0);
    EXPECT_FALSE(card.GetUID().isNull());
    // Without an idea the record is still written, naming no first object.
    EXPECT_TRUE(recordOf(card).contains(u"<UIDFirstObject></UIDFirstObject>"));

    add<Idea>(card, {1700000001, 1001})->SetText(QStringLiteral("a&b"));
    card.setUID({1700000010, 1100});
    const QString idea = QStringLiteral("<O><Type>Idea</Type><UID1>1700000001</UID1><UID2>1001</UID2><Text>a&ab</Text>"
                                        "<Right>0</Right><Bottom>0</Bottom></O>\r\n");
    const QString fields = QStringLiteral(
        "<UID1>1700000010</UID1><UID2>1100</UID2><UIDParent1>0</UIDParent1><UIDParent2>0</UIDParent2>"
        "<PicXOffs>8000.000000</PicXOffs><PicYOffs>8000.000000</PicYOffs><ZoomFactor>1.000000</ZoomFactor>"
        "<PlainTextFirstIdea></PlainTextFirstIdea>%1<UIDFirstObject>17000000011001</UIDFirstObject>"
        "<LastSavedFullPictureFilename></LastSavedFullPictureFilename><BGColor>16777215</BGColor>\r\n"
        "<MetaDrawBinaryData>E</MetaDrawBinaryData>\r\n\r\n</Card>\r\n");
    EXPECT_EQ(recordOf(card), QStringLiteral("\r\n<Card>") + idea + fields.arg(QString()));
    card.SetTitle(QStringLiteral("Verbs"));
    EXPECT_EQ(recordOf(card), QStringLiteral("\r\n<Card>") + idea + fields.arg(QStringLiteral("<Title>Verbs</Title>")));

    // Its only idea deleted: still written, naming no first object, so that
    // the loader keeps it as it stands.
    card.objectAt(0)->SetDeleted(true);
    const QString kept = recordOf(card);
    EXPECT_FALSE(kept.contains(u"<O>"));
    EXPECT_TRUE(kept.contains(u"<UIDFirstObject></UIDFirstObject>"));
    EXPECT_TRUE(kept.contains(u"<Title>Verbs</Title>"));
}

// A card read from within a text shares it for its stored drawing and keeps
// it alive; a body from elsewhere is copied. Either way the text the caller
// held may go, and the record is written back as it was read.
TEST_F(CardTest, StoredDrawingOutlivesTheTextItWasReadFrom)
{
    const QString body = QStringLiteral("<O><Type>Idea</Type><UID1>1700000001</UID1><UID2>1001</UID2>"
                                        "<Text>a</Text></O><UID1>1700000000</UID1><UID2>1000</UID2>"
                                        "<UIDFirstObject>1700000001-1001</UIDFirstObject>"
                                        "<MetaDrawBinaryData>Eabc</MetaDrawBinaryData>");
    for (const bool within : {true, false}) {
        Card card;
        {
            QString text = QStringLiteral("<Card>") + body + QStringLiteral("</Card>");
            const QString elsewhere = body;
            const QStringView view = within ? QStringView(text).sliced(6, body.size()) : QStringView(elsewhere);
            ASSERT_TRUE(card.readXmlSharing(text, view)) << within;
        }
        const QString record = recordOf(card);
        EXPECT_TRUE(record.contains(u"<MetaDrawBinaryData>Eabc</MetaDrawBinaryData>")) << within;
        EXPECT_EQ(card.PictureBytes().Size(), 6u) << within; // three words
    }
}

TEST_F(CardTest, ReadingTheRecordFields)
{
    const QString idea = QStringLiteral("<O><Type>Idea</Type><UID1>7</UID1><UID2>8</UID2></O>");
    struct Case
    {
        QString element;
        float x, zoom;
    } const cases[] = {
        {"<PicXOffs>8000.750000</PicXOffs>", 8000.0f, 1.0f},
        {"<PicXOffs>-0.500000</PicXOffs>", 0.0f, 1.0f},
        {"<ZoomFactor>1.250000</ZoomFactor>", 8000.0f, 1.25f},
        {"<ZoomFactor>-2</ZoomFactor>", 8000.0f, 1.0f},
        {"<ZoomFactor>inf</ZoomFactor>", 8000.0f, 1.0f},
        {"<PicXOffs>1e300</PicXOffs>", 8000.0f, 1.0f},
    };
    for (const Case &c : cases) {
        Card card;
        LoadReport report;
        ASSERT_TRUE(card.ReadXml(idea + c.element + "<UIDFirstObject>78</UIDFirstObject>", &report));
        EXPECT_EQ(card.getPicXOffs(), c.x) << c.element.toStdString();
        EXPECT_EQ(card.getZoomFactor(), c.zoom) << c.element.toStdString();
    }

    // UIDFirstObject naming no object falls back to the first idea; with no
    // idea the card has no first object, and the rest of the record is read
    // all the same (a card whose last idea was deleted is written so).
    Card fallback;
    ASSERT_TRUE(fallback.ReadXml(idea + "<UIDFirstObject>12345678901234</UIDFirstObject><Colour>1</Colour>"));
    EXPECT_EQ(fallback.GetFirstObject(), fallback.objectAt(0));
    Card none;
    EXPECT_TRUE(none.ReadXml(QStringLiteral("<UIDFirstObject>1</UIDFirstObject><BGColor>5</BGColor><Title>kept</Title>")));
    EXPECT_FALSE(none.hasLiveIdea());
    EXPECT_EQ(none.getBGColor(), 5u);
    EXPECT_EQ(none.Title(), QStringLiteral("kept"));
}

TEST_F(CardTest, DisplayTitle)
{
    struct Case
    {
        QString title, plain, shown;
    } const cases[] = {
        {"Verbs", "ignored", "Verbs"},
        {"", "\nParis\t", "Paris"},
        {"", " a\r\nb ", "a  b"},
        {"", "", "New Card (un-named)"},
        {"", " \t ", "New Card (un-named)"},
    };
    for (const Case &c : cases) {
        Card card;
        add<Idea>(card, {1, 1});
        card.GetFirstObject();
        card.SetTitle(c.title);
        card.setPlainTextFirstIdea(c.plain);
        EXPECT_EQ(card.DisplayTitle(), c.shown);
    }
}

TEST_F(CardTest, LookupsSkipDeletedObjectsUnlessAsked)
{
    Card card;
    Idea *a = add<Idea>(card, {1, 1});
    Assoc *link = add<Assoc>(card, {2, 2});
    Idea *b = add<Idea>(card, {3, 3});
    a->SetHandles(11, 12);
    link->SetHandles(13, 0);
    b->SetHandles(14, 15);
    a->SetDeleted(true);
    EXPECT_EQ(card.FindObjectByDrawNumber(0, true), nullptr); // handle 2 of the association is 0
    EXPECT_EQ(card.FindObjectByDrawNumber(12, false), nullptr);
    EXPECT_EQ(card.FindObjectByDrawNumber(12, true), a);
    EXPECT_EQ(card.FindObjectByDrawNumber(15, false), b);
    EXPECT_EQ(card.FindObjectByUID({1, 1}, false), nullptr);
    EXPECT_EQ(card.FindObjectByUID({1, 1}, true), a);
    EXPECT_EQ(card.IndexOfObjectByUID({1, 1}), 0);
    EXPECT_EQ(card.IndexOfObjectByUID({9, 9}), -1);
    int pos = -1;
    EXPECT_EQ(card.NextObjectOfKind(pos, CardObject::KindIdea), b);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(card.NextObjectOfKind(pos, 0), nullptr);
    EXPECT_EQ(card.GetFirstObject(), b);
}

TEST_F(CardTest, DeletingAnObjectAloneMakesTheCardModified)
{
    Card card;
    add<Idea>(card, {1, 1});
    Enhancer *decoration = add<Enhancer>(card, {2, 2});
    card.SetModified(false);
    EXPECT_FALSE(card.IsModified());
    decoration->SetDeleted(true);
    EXPECT_TRUE(card.IsModified());
    card.SetModified(false);
    EXPECT_FALSE(card.IsModified());
}

TEST_F(CardTest, LinksBecomePositionsAndBack)
{
    PtrList cards(60);
    Card target;
    Card card;
    cards.Add(&target);
    cards.Add(&card);
    Idea *a = add<Idea>(card, uid(1));
    add<Idea>(card, uid(2));
    Idea *c = add<Idea>(card, uid(3));
    Assoc *toC = add<Assoc>(card, uid(4));
    toC->setUIDLinkedTo(c->GetCompUID());
    Assoc *dangling = add<Assoc>(card, uid(5));
    dangling->setUIDLinkedTo(QStringLiteral("17000000991000"));
    Hyperlink *wormhole = add<Hyperlink>(card, uid(6));
    wormhole->setParentUID(uid(1));
    wormhole->setChapterUID({1700000000, 1234});
    wormhole->setCardUID(target.GetUID());
    Hyperlink *page = add<Hyperlink>(card, uid(7));
    page->setParentUID(uid(9)); // no such object
    page->setChapterFileORWebpageName(QStringLiteral("https://example.org"));

    card.ReferencesToIndices(Card::indexByUID(PtrListView<Card>(cards)));
    EXPECT_EQ(toC->getUIDLinkedTo(), QStringLiteral("2"));
    EXPECT_EQ(dangling->getUIDLinkedTo(), QStringLiteral("-1"));
    EXPECT_EQ(wormhole->getCardUID().uid1, 0u);
    EXPECT_EQ(wormhole->GetParentUID().uid1, 0u);

    target.AssignNewUID();
    card.RenewObjectUIDs();
    card.IndicesToReferences(PtrListView<Card>(cards));
    EXPECT_EQ(toC->getUIDLinkedTo(), c->GetCompUID());
    EXPECT_EQ(dangling->getUIDLinkedTo(), QString()); // no target, no link
    EXPECT_EQ(wormhole->getCardUID(), target.GetUID());
    EXPECT_EQ(wormhole->GetParentUID(), a->GetUID());
    EXPECT_EQ(page->GetParentUID(), CompUID{}); // left for the repair
    EXPECT_EQ(page->getCardUID(), CompUID{});
}

} // namespace
