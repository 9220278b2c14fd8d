// The reading half of the real-window walk (scripts/smoke-mainroad): the
// chapter file the program saved, read with the program's own loader, holds
// what the walk did. Runs only when the walk names its file:
//   QB_MAINROAD_CHAPTER  the chapter file the walk saved
//   QB_MAINROAD_TEXTS    the texts typed into the two new ideas, "a|b"
//   QB_MAINROAD_OFFSET   "dx,dy": where the second idea lies from the first,
//                        in drawing units, after the first was dragged
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "model/RtfToPlainText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Drawing.h"
#include "tests/support/TestModelServices.h"
#include "tests/support/WalkFiles.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform::canvas;

namespace {

// The idea's shape as the stored drawing has it: its bounds and fill.
std::optional<CanvasObject> shapeOf(const Drawing &drawing, const CardObject &idea)
{
    const QString tag = idea.GetCompUID();
    for (const CanvasObject &o : drawing.objects())
        if (o.tagName == tag && o.type != kTypePicture && o.type != kTypeText && !o.isLine() && !o.isConnector())
            return o;
    return std::nullopt;
}

} // namespace

TEST(MainRoadWalk, TheSavedChapterHoldsTheWalk)
{
    const QString path = walkfiles::named("QB_MAINROAD_CHAPTER");
    if (path.isEmpty())
        GTEST_SKIP() << "run by scripts/smoke-mainroad";
    const QStringList texts = walkfiles::named("QB_MAINROAD_TEXTS").split(u'|');
    const QStringList offset = walkfiles::named("QB_MAINROAD_OFFSET").split(u',');
    ASSERT_EQ(texts.size(), 2);
    ASSERT_EQ(offset.size(), 2);

    ScopedModelServices services;
    const std::unique_ptr<Chapter> chapter = walkfiles::loaded(path);
    ASSERT_TRUE(chapter);
    ASSERT_EQ(chapter->CardCount(), 1);
    const Card &card = *chapter->CardAt(0);

    const Idea *typed[2] = {nullptr, nullptr};
    std::vector<const Assoc *> assocs;
    for (const CardObject *o : card.Objects()) {
        if (o->IsDeleted())
            continue;
        if (o->Kind() == CardObject::KindIdea) {
            const QString plain = RtfToPlainText(static_cast<const Idea *>(o)->GetText()).trimmed();
            for (int i = 0; i < 2; ++i)
                if (plain == texts[i]) {
                    EXPECT_EQ(typed[i], nullptr) << "two ideas read " << plain.toStdString();
                    typed[i] = static_cast<const Idea *>(o);
                }
        } else if (o->Kind() == CardObject::KindAssoc) {
            assocs.push_back(static_cast<const Assoc *>(o));
        }
    }
    ASSERT_NE(typed[0], nullptr) << texts[0].toStdString();
    ASSERT_NE(typed[1], nullptr) << texts[1].toStdString();

    platform::CMetaDraw canvas;
    ASSERT_TRUE(walkfiles::drawingOn(card, canvas));
    const auto first = shapeOf(canvas.drawing(), *typed[0]);
    const auto second = shapeOf(canvas.drawing(), *typed[1]);
    ASSERT_TRUE(first && second);

    // One association joins them, from the first clicked to the second: it
    // points to the second, and its connector starts at the first's shape.
    const auto tagOfHandle = [&](int handle) {
        const CanvasObject *o = canvas.drawing().find(handle);
        return o ? o->tagName : QString();
    };
    int joining = 0;
    for (const Assoc *a : assocs) {
        if (a->getUIDLinkedTo() != typed[1]->GetCompUID())
            continue;
        for (const CanvasObject &o : canvas.drawing().objects())
            if (o.isConnector() && o.tagName == a->GetCompUID() && tagOfHandle(o.connectorEnds[0]) == typed[0]->GetCompUID())
                ++joining;
    }
    EXPECT_EQ(joining, 1);
    // The drag moved the first idea; a pixel or two of the pointer's path
    // may go to the start of the drag.
    const int dx = second->bounds.left - first->bounds.left;
    const int dy = second->bounds.top - first->bounds.top;
    EXPECT_NEAR(dx, offset[0].toInt(), 3);
    EXPECT_NEAR(dy, offset[1].toInt(), 3);
    // The colour change was undone: both ideas have the fill new ideas get.
    EXPECT_EQ(first->attr.fillColor, second->attr.fillColor)
        << QStringLiteral("%1 against %2").arg(first->attr.fillColor, 6, 16).arg(second->attr.fillColor, 6, 16).toStdString();
    EXPECT_TRUE(chapter->getLoadReport().isEmpty());
}
