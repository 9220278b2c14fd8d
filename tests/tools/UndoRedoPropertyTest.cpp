// Random edits of a card through the whole main window, then random undos
// and redos, over many seeds. After every step three things hold:
//  - the card's stored objects after an undo are those it had that many undo
//    steps before, and a redo brings the later objects back;
//  - every idea with a text shows a picture of it, never the prompt picture;
//  - the view shows at least one idea while the card has any.
#include "editor/DlgIdeaEdit.h"
#include "model/RtfToPlainText.h"
#include "tests/tools/ProgramWindowFixture.h"

#include <QRandomGenerator>

#include <map>

using namespace platform::canvas;

namespace {

using programwindowtest::ProgramWindowFixture;

// A card's stored objects: each live object's record with the place and
// fill of its canvas objects, keyed by UID.
using Snapshot = std::map<QString, QString>;

// What differs between two snapshots, readable; empty when they agree.
std::string difference(const Snapshot &now, const Snapshot &expected)
{
    QString out;
    for (const auto &[uid, record] : expected) {
        const auto found = now.find(uid);
        if (found == now.end())
            out += QStringLiteral("\n missing %1").arg(record);
        else if (found->second != record)
            out += QStringLiteral("\n now      %1\n expected %2").arg(found->second, record);
    }
    for (const auto &[uid, record] : now)
        if (!expected.count(uid))
            out += QStringLiteral("\n extra    %1").arg(record);
    return out.toStdString();
}

class UndoRedoProperty : public ProgramWindowFixture, public ::testing::WithParamInterface<int>
{
protected:
    DlgChild *child = nullptr;
    QImage prompt;
    QString lastEdit;

    platform::CMetaDraw &canvas() { return child->GetCanvas(); }
    QWidget *viewport() { return child->canvasWidget().viewport(); }
    QWidget *rich() { return &editing->Editor().RichEdit(); }

    QList<Idea *> ideas() { return testchapters::liveIdeas(*child->GetCard()); }
    Snapshot snapshot()
    {
        EXPECT_TRUE(child->CommitDrawingToCard());
        Snapshot s;
        for (CardObject *o : child->GetCard()->Objects()) {
            if (o->IsDeleted())
                continue;
            QString record;
            if (o->Kind() == CardObject::KindIdea) {
                // An idea by what the learner sees of it: the words (a text
                // the editor has been over comes back as RTF of the same
                // words, measured afresh), its place and its fill.
                const QString &text = static_cast<const Idea *>(o)->GetText();
                record = QStringLiteral("Idea \"%1\"").arg(RtfToPlainText(text).trimmed());
            } else {
                o->WriteXml(record);
            }
            // An arrow's line is refitted to its ideas, so its record is all
            // that is its own.
            if (o->Kind() != CardObject::KindAssoc)
            for (int which : {1, 2})
                if (const CanvasObject *c = canvas().drawing().find(o->canvasHandle(which)))
                    record += QStringLiteral("|%1,%2,%3,%4 fill %5")
                                  .arg(c->bounds.left)
                                  .arg(c->bounds.top)
                                  .arg(c->bounds.right)
                                  .arg(c->bounds.bottom)
                                  .arg(c->attr.fillColor);
            s[o->GetCompUID()] = record;
        }
        return s;
    }
    QPoint windowPoint(int x, int y) { return QPoint(canvas().ToWindowX(x), canvas().ToWindowY(y)); }
    QPoint pointOver(const Idea &idea)
    {
        const CanvasObject *o = canvas().drawing().find(idea.canvasHandle(1));
        return o ? windowPoint((o->bounds.left + o->bounds.right) / 2, o->bounds.top + 4) : QPoint(-1, -1);
    }
    // An empty spot of the background in sight.
    std::optional<QPoint> emptySpot(QRandomGenerator &random)
    {
        for (int tries = 0; tries < 50; ++tries) {
            const QPoint at(20 + random.bounded(viewport()->width() - 260), 20 + random.bounded(viewport()->height() - 80));
            const int x = int(at.x() / canvas().GetZoom()), y = int(at.y() / canvas().GetZoom());
            if (canvas().ObjectAtPoint(x, y, 0) == kHitNone && canvas().ObjectAtPoint(x + 230, y + 40, 0) == kHitNone)
                return at;
        }
        return std::nullopt;
    }
    void settle()
    {
        clock.advanceMs(2500); // no two gestures are quick clicks of one
        ticks(3);
    }
    void finishEditing()
    {
        if (editing->Editor().IsOpen())
            child->LeaveMode(DlgChild::Navigation);
        settle();
    }

    // One edit; false when it could not be made this time.
    bool edit(QRandomGenerator &random, int n)
    {
        const QList<Idea *> live = ideas();
        Idea *some = live.isEmpty() ? nullptr : live.at(random.bounded(int(live.size())));
        const int kind = random.bounded(5);
        lastEdit = QStringList{"make", "type", "move", "delete", "recolour"}.at(kind);
        switch (kind) {
        case 0: { // make
            const auto at = emptySpot(random);
            if (!at)
                return false;
            QTest::mouseMove(viewport(), *at);
            QTest::mouseDClick(viewport(), Qt::LeftButton, {}, *at);
            settle();
            finishEditing();
            return true;
        }
        case 1: // type
            if (!some)
                return false;
            child->StartEditIdeaText(some, nullptr, false);
            settle();
            QTest::keyClicks(rich(), QStringLiteral(" word%1").arg(n));
            finishEditing();
            return true;
        case 2: { // move
            if (!some)
                return false;
            const auto to = emptySpot(random);
            if (!to)
                return false;
            const QPoint from = pointOver(*some);
            QTest::mouseMove(viewport(), from);
            QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(viewport(), (from + *to) / 2);
            QTest::mouseMove(viewport(), *to);
            QTest::mouseRelease(viewport(), Qt::LeftButton, {}, *to);
            settle();
            return true;
        }
        case 3: // delete
            if (!some || some == child->GetCard()->GetFirstObject())
                return false;
            QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOver(*some));
            settle();
            finishEditing();
            canvas().SetCurrentHandle(some->canvasHandle(1));
            canvas().SetSelected(true);
            QTest::keyClick(viewport(), Qt::Key_Delete);
            settle();
            return true;
        default: // recolour
            if (!some)
                return false;
            QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOver(*some));
            settle();
            pc->folders().Data().IdeaBGFillColor = std::int32_t(random.bounded(0x1000000));
            window->ExecuteCommand(QStringLiteral("fPickerIdeaColor"));
            settle();
            finishEditing();
            return true;
        }
    }

    void checkShown(const char *when)
    {
        const QList<Idea *> live = ideas();
        for (Idea *idea : live) {
            const QString words = RtfToPlainText(idea->GetText()).trimmed();
            if (words.isEmpty() || words == Idea::promptDataText() || words == Idea::promptQuestionText())
                continue;
            const CanvasObject *picture = canvas().drawing().find(idea->canvasHandle(2));
            ASSERT_TRUE(picture) << when;
            EXPECT_NE(picture->picture.image().convertToFormat(QImage::Format_RGB32), prompt)
                << when << ": an idea with a text shows the prompt picture: " << words.toStdString();
        }
        if (live.isEmpty())
            return;
        const QRect seen = viewport()->rect();
        bool any = false;
        for (Idea *idea : live)
            if (const CanvasObject *o = canvas().drawing().find(idea->canvasHandle(1)))
                any = any || seen.intersects(QRect(windowPoint(o->bounds.left, o->bounds.top),
                                                   windowPoint(o->bounds.right, o->bounds.bottom)));
        EXPECT_TRUE(any) << when << ": the card has ideas and the view shows none";
    }
};

// One seed per case, each on a card window of its own. Undo and redo count
// the canvas's steps; a gesture can be more than one (an edit ends in a step
// of its own, so the first undo after it reopens the editor), so the stored
// objects are compared wherever an undo or redo lands on the end of a gesture.
TEST_P(UndoRedoProperty, RandomEditsUndosAndRedosKeepTheCardTheViewAndTheTexts)
{
    const int seed = GetParam();
    prompt = QImage(folder + QStringLiteral("DefaultNewDataPrompt.bmp")).convertToFormat(QImage::Format_RGB32);
    child = openCard();
    ASSERT_TRUE(child);
    constexpr int kEdits = 8, kMoves = 30, kRoom = 24; // the card window keeps 30 steps
    QRandomGenerator random{quint32(seed)};
    const int base = canvas().Undo(0);
    std::map<int, Snapshot> atStep{{base, snapshot()}};
    QStringList done;
    for (int n = 0; n < kEdits && canvas().Undo(0) < kRoom; ++n) {
        if (!edit(random, n))
            continue;
        done << lastEdit;
        atStep[canvas().Undo(0)] = snapshot();
        checkShown("after an edit");
        ASSERT_FALSE(HasFailure()) << done.join(' ').toStdString();
    }
    for (int n = 0; n < kMoves; ++n) {
        const bool undo = random.bounded(3) != 0;
        if (undo ? canvas().Undo(0) <= base : canvas().Redo(0) == 0)
            continue;
        if (undo)
            QTest::keyClick(editing->Editor().IsOpen() ? rich() : viewport(), Qt::Key_Z, Qt::ControlModifier);
        else
            window->ExecuteCommand(QStringLiteral("EditRedo"));
        settle();
        const int step = canvas().Undo(0);
        const auto expected = atStep.find(step);
        if (expected != atStep.end())
            EXPECT_EQ(difference(snapshot(), expected->second), std::string())
                << (undo ? "undo" : "redo") << " to step " << step << " after " << done.join(' ').toStdString();
        checkShown(undo ? "after an undo" : "after a redo");
        ASSERT_FALSE(HasFailure()) << done.join(' ').toStdString();
    }
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoRedoProperty, ::testing::Range(1, 25));

} // namespace
