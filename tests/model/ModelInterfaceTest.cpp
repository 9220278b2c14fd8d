// The interface the windows build on: stored fields change only through
// setters that mark the card and the chapter modified, the services must be
// installed, and collections change only through owning operations.
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "tests/support/TestModelServices.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// These tests check the rules the model enforces on its callers: a setter for stored data marks
// its owner modified, an object made without a needed service throws, and cards and objects enter
// or leave a collection only with their ownership. Two helpers build the data: one makes a chapter
// with a single card holding five objects, the other a tree of titled cards. Both clear the
// modified flag once built, so a flag seen later comes from the operation under test. Services are
// installed anew for each test and must be there before a card or association is made.
class ModelInterfaceTest : public ::testing::Test
{
protected:
    ScopedModelServices services;
};

// One card holding one object of every kind, in a chapter.
struct Fixture
{
    // The chapter owns the card and the card owns the objects; the pointers below only borrow them
    // and are good as long as this chapter keeps them.
    Chapter chapter;
    Card *card = nullptr;
    Idea *idea = nullptr;
    Assoc *assoc = nullptr;
    Hyperlink *link = nullptr;
    Enhancer *enhancer = nullptr;
    ComplexEnhancer *sound = nullptr;

    Fixture()
    {
        auto owned = chapter.NewCard();
        // The plain pointer is taken now because InsertCard takes the card over from the owning
        // one.
        card = owned.get();
        // AddObject returns the base type. The cast is sound because the object was made as an
        // Idea in the same statement; the lines below follow the same pattern.
        idea = static_cast<Idea *>(card->AddObject(std::make_unique<Idea>()));
        assoc = static_cast<Assoc *>(card->AddObject(std::make_unique<Assoc>()));
        link = static_cast<Hyperlink *>(card->AddObject(std::make_unique<Hyperlink>()));
        enhancer = static_cast<Enhancer *>(card->AddObject(std::make_unique<Enhancer>()));
        sound = static_cast<ComplexEnhancer *>(card->AddObject(std::make_unique<ComplexEnhancer>()));
        chapter.InsertCard(owned, nullptr, 2);
        // Building the card marks the chapter, and with the flag still set the later checks would
        // pass whatever a setter did.
        chapter.SetModified(false);
    }
};

// Test mode will write schedules on many associations; a change that did not
// mark would be lost at exit. Every stored field, set through the interface,
// marks the card and the chapter; scratch state marks nothing.
TEST_F(ModelInterfaceTest, EveryStoredFieldMarksTheCardAndTheChapter)
{
    using Change = std::function<void(Fixture &)>;
    // The names only label failures. The map sorts by them, but order does not matter because each
    // change runs on its own fixture. A new stored field needs a row here to be covered.
    const std::map<std::string, Change> stored = {
        {"object UID", [](Fixture &f) { f.enhancer->setUID({1, 2}); }},
        {"object new UID", [](Fixture &f) { f.enhancer->AssignNewUID(false); }},
        {"object parent", [](Fixture &f) { f.enhancer->setParentUID({1, 2}); }},
        {"old tag name", [](Fixture &f) { f.enhancer->setOldTagname(QStringLiteral("1")); }},
        {"deleted", [](Fixture &f) { f.enhancer->SetDeleted(true); }},
        {"idea text", [](Fixture &f) { f.idea->SetText(QStringLiteral("x")); }},
        {"idea area", [](Fixture &f) { f.idea->setTextArea(5, 6); }},
        {"next test", [](Fixture &f) { f.assoc->setNextTest(5); }},
        {"interval", [](Fixture &f) { f.assoc->setIntervalIndex(3); }},
        {"schedule", [](Fixture &f) { f.assoc->setSchedule(5, 3); }},
        {"reset schedule", [](Fixture &f) { f.assoc->ResetSchedule(); }},
        {"weight", [](Fixture &f) { f.assoc->SetWeight(7); }},
        {"invisible", [](Fixture &f) { f.assoc->setNormallyInvisible(true); }},
        {"linked to", [](Fixture &f) { f.assoc->setUIDLinkedTo(QStringLiteral("1")); }},
        {"link target", [](Fixture &f) { f.link->setChapterFileORWebpageName(QStringLiteral("x")); }},
        {"link chapter", [](Fixture &f) { f.link->setChapterUID({1, 2}); }},
        {"link card", [](Fixture &f) { f.link->setCardUID({1, 2}); }},
        {"link point", [](Fixture &f) { f.link->SetPoint(1, 2); }},
        {"link exit", [](Fixture &f) { f.link->setWormHoleExitType(2); }},
        {"major type", [](Fixture &f) { f.sound->setMajorType(2); }},
        {"file type", [](Fixture &f) { f.sound->setFileType(QStringLiteral(".mp3")); }},
        {"data", [](Fixture &f) { f.sound->SetData("abc", 3); }},
        {"card UID", [](Fixture &f) { f.card->setUID({1, 2}); }},
        {"card new UID", [](Fixture &f) { f.card->AssignNewUID(); }},
        {"card parent", [](Fixture &f) { f.card->setParentUID({1, 2}); }},
        {"title", [](Fixture &f) { f.card->SetTitle(QStringLiteral("x")); }},
        {"drawing", [](Fixture &f) { f.card->setPictureBytes(QByteArray("abc")); }},
        {"background", [](Fixture &f) { f.card->setBGColor(5); }},
        {"plain text", [](Fixture &f) { f.card->setPlainTextFirstIdea(QStringLiteral("x")); }},
        {"view", [](Fixture &f) { f.card->SetView(1, 2, 3); }},
        {"full picture", [](Fixture &f) { f.card->setLastSavedFullPictureFilename(QStringLiteral("x")); }},
        {"first object", [](Fixture &f) { f.card->SetFirstObject(f.idea); }},
        {"unschedule", [](Fixture &f) { f.card->UnscheduleAllItems(); }},
        {"deleted card", [](Fixture &f) { f.card->SetDeleted(true); }},
        {"chapter UID", [](Fixture &f) { f.chapter.AssignNewUID(); }},
    };
    for (const auto &[name, change] : stored) {
        // A new fixture per change keeps a mark set by one setter from hiding that another sets
        // none.
        Fixture f;
        ASSERT_FALSE(f.chapter.IsModified()) << name;
        change(f);
        EXPECT_TRUE(f.chapter.IsModified()) << name;
        // This change touches the chapter alone, so no card is expected to be marked.
        if (name != "chapter UID")
            EXPECT_TRUE(f.card->IsModified()) << name;
    }

    Fixture f;
    f.idea->scratch().shown = true;
    f.idea->test().recollectionMark = 2;
    f.assoc->test().savedNextTest = 5;
    f.card->scratch().cardNumber = 4;
    f.card->scratch().focusObject = f.idea;
    // Canvas handles count with the scratch and test state: they can change without marking
    // anything.
    f.idea->SetHandles(12, 13);
    EXPECT_FALSE(f.chapter.IsModified());
}

TEST_F(ModelInterfaceTest, AModelObjectWithoutItsServicesSaysSo)
{
    // Install returns the set it replaces. It is kept so that the last line can put the fixture's
    // services back after the checks that need none.
    const ModelServices installed = ModelServices::Install({});
    // A try block is used because the message is checked too: it must name the service that is
    // absent.
    try {
        Card card;
        ADD_FAILURE() << "a card was made without a UID service";
    } catch (const MissingModelService &e) {
        EXPECT_NE(std::string(e.what()).find("UID service"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Assoc(), MissingModelService); // no interval table
    ModelServices::Install(installed);
}

TEST_F(ModelInterfaceTest, TakingAnObjectClearsEveryPointerToIt)
{
    Fixture f;
    f.card->SetFirstObject(f.idea);
    f.card->scratch().focusObject = f.idea;
    // SetFirstObject has just marked the chapter, so the flag is cleared to show that takeObject
    // marks it by itself.
    f.chapter.SetModified(false);
    // Ownership passes to the caller, so f.idea still points to a live object during the checks
    // below, and the card's count drops from 5 to 4.
    std::unique_ptr<CardObject> idea = f.card->takeObject(f.idea);
    ASSERT_EQ(idea.get(), f.idea);
    EXPECT_EQ(f.card->ObjectCount(), 4);
    EXPECT_EQ(f.card->scratch().focusObject, nullptr);
    EXPECT_EQ(f.card->GetFirstObject(), nullptr); // no idea left to be first
    EXPECT_TRUE(f.chapter.IsModified());
    EXPECT_EQ(f.card->takeObject(idea.get()), nullptr); // no longer the card's
    Card other;
    // A card gives up only its own objects; asking the wrong card changes nothing on the owner.
    EXPECT_EQ(other.takeObject(f.sound), nullptr);
    EXPECT_EQ(f.card->ObjectCount(), 4);
    // An object that has been taken out is free to join another card.
    EXPECT_NE(other.AddObject(std::move(idea)), nullptr);
}

// Cards by title, with their parents, in list order.
struct Tree
{
    Chapter chapter;
    std::map<QString, Card *> cards;

    // A parent must be listed before its children: its UID is looked up while the child is built,
    // and at() throws for a title not yet added. Titles must also differ, since they are the map's
    // keys.
    explicit Tree(const std::vector<std::pair<QString, QString>> &list)
    {
        for (const auto &[name, parent] : list) {
            auto card = chapter.NewCard();
            card->SetTitle(name);
            if (!parent.isEmpty())
                card->setParentUID(cards.at(parent)->GetUID());
            cards[name] = card.get();
            // Mode 2 without a reference appends, so the cards stand in the order of the list
            // while keeping the parents set above.
            chapter.InsertCard(card, nullptr, 2);
        }
        chapter.SetModified(false);
    }
    // Deleted cards are included, which lets the reorder test see where they end up.
    QString order()
    {
        QStringList out;
        for (const Card *card : chapter.Cards())
            out << card->Title();
        return out.join(u' ');
    }
    // An empty name stands for no card, used for the moves that take no reference.
    Card *at(const QString &name) { return name.isEmpty() ? nullptr : cards.at(name); }
};

TEST_F(ModelInterfaceTest, MovingACardTakesItsSubtree)
{
    struct Case
    {
        // The modes show in the expected orders. Mode -1 puts the card before the reference, 1
        // after it, 0 beneath it as a child, and 2 at the end of the chapter. Moving A after B
        // carries A1, A1a and A2 along, giving B A A1 A1a A2. Modes 0 and 1 give the same order
        // there because B has no children; the parent check after the loop tells them apart.
        QString card, reference;
        int mode;
        bool moved;
        QString order;
    } const cases[] = {
        {"A", "B", 1, true, "B A A1 A1a A2"},
        {"A", "B", 0, true, "B A A1 A1a A2"},
        {"A2", "A1", -1, true, "A A2 A1 A1a B"},
        {"A1", "", 2, true, "A A2 B A1 A1a"},
        {"A", "A1a", 1, false, "A A1 A1a A2 B"}, // into its own subtree
        {"A", "A", 0, false, "A A1 A1a A2 B"},
        {"A1", "B", 5, false, "A A1 A1a A2 B"},
        {"A1", "B", 2, false, "A A1 A1a A2 B"}, // mode 2 takes no reference
    };
    for (const Case &c : cases) {
        Tree t({{"A", ""}, {"A1", "A"}, {"A1a", "A1"}, {"A2", "A"}, {"B", ""}});
        const std::string label = (c.card + u' ' + c.reference + u' ' + QString::number(c.mode)).toStdString();
        EXPECT_EQ(t.chapter.moveCard(t.at(c.card), t.at(c.reference), c.mode), c.moved) << label;
        EXPECT_EQ(t.order(), c.order) << label;
        // A refused move must leave the flag clear as well as the order unchanged.
        EXPECT_EQ(t.chapter.IsModified(), c.moved) << label;
    }
    Tree t({{"A", ""}, {"A1", "A"}, {"A1a", "A1"}, {"A2", "A"}, {"B", ""}});
    // With A1 beneath B the depths are B 1, A1 2 and A1a 3: the grandchild keeps its own parent
    // and gets deeper only through A1.
    ASSERT_TRUE(t.chapter.moveCard(t.at("A1"), t.at("B"), 0));
    t.chapter.ComputeDepths();
    EXPECT_EQ(t.at("A1")->GetParentUID(), t.at("B")->GetUID());
    EXPECT_EQ(t.at("A1a")->Depth(), 3);
    EXPECT_EQ(t.chapter.childCards(t.at("B")), std::vector<Card *>{t.at("A1")});
    // A null parent asks for the top-level cards.
    EXPECT_EQ(t.chapter.childCards(nullptr), (std::vector<Card *>{t.at("A"), t.at("B")}));
}

// A reorder must name every live card once. Before, the list replacement
// leaked a card left out and deleted twice a card listed twice.
TEST_F(ModelInterfaceTest, AReorderIsAPermutationOfTheLiveCardsOrNothing)
{
    Tree t({{"A", ""}, {"B", ""}, {"-C", ""}, {"D", ""}});
    t.at("-C")->SetDeleted(true);
    t.chapter.SetModified(false);
    Card *a = t.at("A"), *b = t.at("B"), *c = t.at("-C"), *d = t.at("D");
    Card stranger;
    // The live cards are a, b and d. The rows {a, b, b} and {a, b, c} have the right length of
    // three, so counting alone would accept them: the first repeats b and lacks d, the second
    // names the deleted card. Listing the deleted card besides the three live ones is refused too.
    const std::vector<std::vector<Card *>> refused = {
        {a, b}, {a, b, d, d}, {a, b, b}, {a, b, c}, {a, b, &stranger}, {a, b, d, c}, {}};
    for (const auto &order : refused) {
        EXPECT_FALSE(t.chapter.reorderCards(order)) << order.size();
        EXPECT_EQ(t.order(), QStringLiteral("A B -C D"));
    }
    EXPECT_FALSE(t.chapter.IsModified());
    ASSERT_TRUE(t.chapter.reorderCards({d, a, b}));
    EXPECT_EQ(t.order(), QStringLiteral("D A B -C")); // deleted cards follow
    EXPECT_TRUE(t.chapter.IsModified());

    // The caller now owns the card, so b stays a usable pointer for the second takeCard, which
    // finds nothing and returns null.
    std::unique_ptr<Card> taken = t.chapter.takeCard(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(t.order(), QStringLiteral("D A -C"));
    EXPECT_EQ(t.chapter.takeCard(b), nullptr);
    EXPECT_EQ(t.chapter.takeCard(&stranger), nullptr);
    // A card that was taken out can be put back, here beneath a.
    EXPECT_TRUE(t.chapter.InsertCard(taken, a, 0));
}

TEST_F(ModelInterfaceTest, UnschedulingResetsLiveAssociationsOnly)
{
    Fixture f;
    // The schedule is to be reset, but the weight of 77 must survive, so unscheduling is not a
    // full reset of the association.
    f.assoc->setSchedule(1700000000, 5);
    f.assoc->SetWeight(77);
    auto gone = std::make_unique<Assoc>();
    gone->setSchedule(1700000000, 5);
    gone->SetDeleted(true);
    Assoc *deleted = static_cast<Assoc *>(f.card->AddObject(std::move(gone)));
    f.chapter.UnscheduleAllItems();
    EXPECT_EQ(f.assoc->getNextTest(), 0u);
    EXPECT_EQ(f.assoc->getIntervalIndex(), 0);
    EXPECT_EQ(f.assoc->getWeight(), 77);
    // The deleted association keeps both its time and its interval, so unscheduling has to pass it
    // over.
    EXPECT_EQ(deleted->getNextTest(), 1700000000u);
    EXPECT_EQ(deleted->getIntervalIndex(), 5);
}

} // namespace
