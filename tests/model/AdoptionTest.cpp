// Adoption: canvas objects that came back by undo, paste or a template become
// card objects again through the frame every kind shares.
#include "model/Assoc.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/model/CardObjectTestSupport.h"
#include "tests/support/TestModelServices.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::canvas;

// Builds canvas objects as they look after their card object is gone, and checks the state that is
// common to the kinds after adoption.
class AdoptionTest : public ::testing::Test
{
protected:
    // A canvas object of `type` carrying the named data of a card object
    // that is gone, tagged with its old UID text.
    UnboundCanvasEntry orphan(int type, const QString &typeName, const QString &parent = QString())
    {
        // The new object becomes the current one, so the tag and the data below land on it.
        // Calling orphan() again moves the current object on.
        const int handle = canvas.AddObject(type, 10, 10, 60, 40);
        canvas.SetTagname(QStringLiteral("17000000011001"));
        canvas.SetObjectData(QStringLiteral("Type"), typeName);
        if (!parent.isEmpty())
            canvas.SetObjectData(QStringLiteral("Parent"), parent);
        // The entry repeats by hand what was just put on the canvas, because adoption takes the
        // entry and not a bare handle.
        return UnboundCanvasEntry{handle, canvas.drawing().indexOf(handle), QStringLiteral("17000000011001"),
                                  std::int16_t(type), typeName, parent};
    }
    // `partner` is the second canvas object of kinds that have two; null means the kind has one,
    // and then the second handle must be 0.
    void expectAdopted(const CardObject &object, const UnboundCanvasEntry &first, const UnboundCanvasEntry *partner)
    {
        int handle2 = 0;
        EXPECT_EQ(object.GetHandles(&handle2), first.handle);
        EXPECT_EQ(handle2, partner ? partner->handle : 0);
        EXPECT_TRUE(object.scratch().bound1);
        EXPECT_EQ(object.scratch().bound2, partner != nullptr);
        EXPECT_TRUE(object.IsModified());
        EXPECT_FALSE(object.IsDeleted());
        EXPECT_NE(object.GetCompUID(), first.tag); // a new UID
        // The new UID must be on each canvas object of the card object, so two objects carry it
        // when there is a partner and one when there is none.
        EXPECT_EQ(cardtest::taggedCount(canvas, object.GetCompUID()), partner ? 2 : 1);
        // The named data belongs to the canvas copy. Once the card object has taken it over it
        // must be gone from the first object.
        canvas.SetCurrentHandle(first.handle);
        EXPECT_EQ(canvas.GetAdditionalTagCount(), 0); // the named data is gone
    }

    ScopedModelServices services;
    platform::CMetaDraw canvas;
};

TEST_F(AdoptionTest, IdeaReadsTheCanvasOnlyWhileItsTextIsEmpty)
{
    // Both rounds put the same text on the canvas. An idea without text takes it, while one that
    // already has "own" keeps it.
    for (const bool hasText : {false, true}) {
        const UnboundCanvasEntry shape = orphan(kTypeRectangle, QStringLiteral("Idea"));
        // The text has to be set before the picture is made, because the second orphan() makes the
        // picture current.
        canvas.SetCurrentHandle(shape.handle);
        canvas.SetObjectData(QStringLiteral("Text"), QStringLiteral("from the canvas"));
        canvas.SetObjectData(QStringLiteral("Right"), 120);
        const UnboundCanvasEntry picture = orphan(kTypeRectangle, QString());
        Idea idea;
        if (hasText)
            idea.SetText(QStringLiteral("own"));
        ASSERT_TRUE(idea.AdoptCanvasObjects(canvas, shape, picture));
        expectAdopted(idea, shape, &picture);
        EXPECT_EQ(idea.GetText(), hasText ? QStringLiteral("own") : QStringLiteral("from the canvas"));
        EXPECT_TRUE(idea.test().pictureShown);
    }
    Idea gone;
    UnboundCanvasEntry missing;
    // No canvas object has this handle, so adoption must fail and leave the idea without handles.
    missing.handle = 9999;
    EXPECT_FALSE(gone.AdoptCanvasObjects(canvas, missing, missing));
    EXPECT_EQ(gone.GetHandles(), 0);
}

TEST_F(AdoptionTest, AssociationNeedsAConnectorAndLinksToItsEnd)
{
    const int a = canvas.AddObject(kTypeRectangle, 0, 0, 50, 30);
    const int b = canvas.AddObject(kTypeRectangle, 300, 200, 350, 230);
    canvas.SetCurrentHandle(b);
    // The tag of the object at the connector's end is what the association must later report as
    // its link target.
    canvas.SetTagname(QStringLiteral("17000000051005"));
    const int connector = canvas.Connect(a, b, 0);
    ASSERT_NE(connector, 0);
    canvas.SetCurrentHandle(connector);
    canvas.SetObjectData(QStringLiteral("Type"), QStringLiteral("Assoc"));
    canvas.SetObjectData(QStringLiteral("tNextTest"), 1700001234);
    canvas.SetObjectData(QStringLiteral("Weight"), 70);
    // The entry is written out here because Connect(), not orphan(), made the line. Its empty tag
    // still lets expectAdopted() check for a new UID.
    const UnboundCanvasEntry line{connector, canvas.drawing().indexOf(connector), QString(), kTypeConnector,
                                  QStringLiteral("Assoc"), QString()};
    const UnboundCanvasEntry arrow = orphan(kTypeCurve, QString());

    Assoc refused;
    // This entry describes a curve. It has to be refused, and the refused association must keep no
    // handles.
    UnboundCanvasEntry notConnector = arrow;
    EXPECT_FALSE(refused.AdoptCanvasLine(canvas, notConnector, arrow));
    EXPECT_EQ(refused.GetHandles(), 0);

    Assoc pasted; // built to read the canvas data first, as the card does
    // Loading has to come before adoption: adoption removes the named data, and with it the next
    // test time and the weight checked below.
    ASSERT_TRUE(pasted.LoadFromCanvas(canvas, connector));
    ASSERT_TRUE(pasted.AdoptCanvasLine(canvas, line, arrow));
    expectAdopted(pasted, line, &arrow);
    EXPECT_EQ(pasted.getUIDLinkedTo(), QStringLiteral("17000000051005"));
    EXPECT_EQ(pasted.getNextTest(), 1700001234u);
    EXPECT_EQ(pasted.getWeight(), 70);
}

TEST_F(AdoptionTest, AttachedKindsTakeTheirParentFromTheEntry)
{
    // The text is the two parts of a UID written one after the other: 1700000009 and 1009 are read
    // back from it as a CompUID.
    const QString parent = QStringLiteral("17000000091009");
    {
        const UnboundCanvasEntry picture = orphan(kTypeRectangle, QStringLiteral("Hyperlink"), parent);
        canvas.SetCurrentHandle(picture.handle);
        canvas.SetObjectData(QStringLiteral("ChapterFileORWebpageName"), QStringLiteral("https://example.org"));
        // Made after the link's address is set, since it becomes the current object. An empty type
        // name marks it as the partner.
        const UnboundCanvasEntry caption = orphan(kTypeText, QString());
        Hyperlink link;
        ASSERT_TRUE(link.AdoptCanvasObjects(canvas, picture, caption));
        expectAdopted(link, picture, &caption);
        EXPECT_EQ(link.getChapterFileORWebpageName(), QStringLiteral("https://example.org"));
        EXPECT_EQ(link.GetParentUID(), (CompUID{1700000009, 1009}));
    }
    {
        // This kind has one canvas object, so null goes in as the partner and the second handle is
        // expected to be 0.
        const UnboundCanvasEntry drawn = orphan(kTypeRectangle, QStringLiteral("Enhancer"), parent);
        Enhancer enhancer;
        ASSERT_TRUE(enhancer.AdoptCanvasObject(canvas, drawn));
        expectAdopted(enhancer, drawn, nullptr);
        EXPECT_EQ(enhancer.GetParentUID(), (CompUID{1700000009, 1009}));
    }
    {
        const UnboundCanvasEntry icon = orphan(kTypeRectangle, QStringLiteral("ComplexEnhancer"), parent);
        canvas.SetCurrentHandle(icon.handle);
        canvas.SetObjectData(QStringLiteral("MajorType"), 1);
        canvas.SetObjectData(QStringLiteral("FileType"), QStringLiteral(".wav"));
        // The sound's bytes lie on the canvas as text, and adoption has to turn them back into a
        // binary buffer.
        canvas.SetObjectData(QStringLiteral("DataBuffer"), QStringLiteral("<DataBuffer>Eabc</DataBuffer>"));
        ComplexEnhancer sound;
        ASSERT_TRUE(sound.AdoptCanvasObject(canvas, icon));
        expectAdopted(sound, icon, nullptr);
        EXPECT_EQ(sound.GetParentUID(), (CompUID{1700000009, 1009}));
        EXPECT_EQ(sound.getDataBuffer().Size(), 6u);
    }
}

} // namespace
