/*
 * Grows a tree of boxes on a canvas and flattens its filled boxes into a card record. The tree has
 * no storage of its own: links, grid position and text are data on the canvas objects, and access
 * goes through the canvas's one current object. Nearly every call here, reads included, moves that
 * selection, so methods select a box again before using it or returning. Storing text makes new
 * empty boxes beside and below, and serialising follows the Child and Brother links from the root.
 */
#include "capture/PickwellTree.h"

#include "model/RtfToPlainText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"

#include <algorithm>
#include <vector>

namespace {

// Child, Brother and RTF are absent on a new box until something is stored, and then read as 0 or
// empty. Connectors are given none of these entries.
const QString kXPos = QStringLiteral("XPos");
const QString kYPos = QStringLiteral("YPos");
const QString kParent = QStringLiteral("Parent");
const QString kChild = QStringLiteral("Child");
const QString kBrother = QStringLiteral("Brother");
const QString kFilled = QStringLiteral("Filled");
const QString kRtf = QStringLiteral("RTF");
// A tree deeper than a card can hold boxes is a damaged one.
constexpr int kMaxDepth = capturedcard::kMaxIdeas;

} // namespace

bool PickwellTree::Exists(int box) const
{
    if (box <= 0)
        return false;
    // Selects the handle and reads it back to see whether it took. On true the box stays current,
    // which the data calls after a check rely on.
    m_canvas.SetCurrentHandle(box);
    return m_canvas.GetCurrentHandle() == box;
}

int PickwellTree::Number(int box, const QString &name) const
{
    if (!Exists(box))
        return 0;
    return m_canvas.GetObjectData(name).toInt();
}

QString PickwellTree::Rtf(int box) const
{
    return Exists(box) ? m_canvas.GetObjectData(kRtf).toString() : QString();
}

void PickwellTree::SetNumber(int box, const QString &name, int value)
{
    if (Exists(box))
        m_canvas.SetObjectData(name, value);
}

int PickwellTree::AddIdeaBox(int column, int row, int parent)
{
    // A box fills the lower right half of its cell: column 2 spans 90 to 120, leaving 30 units for
    // connectors.
    const int box = m_canvas.AddObject(platform::canvas::kTypeRectangle, column * kCell - kCell / 2,
                                       row * kCell - kCell / 2, column * kCell, row * kCell);
    if (!box)
        return 0;
    m_canvas.SetObjectData(kXPos, column);
    m_canvas.SetObjectData(kYPos, row);
    m_canvas.SetObjectData(kParent, parent);
    m_canvas.SetObjectData(kFilled, 0);
    m_canvas.SetFillColor(kEmptyFill);
    m_canvas.SetLineColor(kEmptyLine);
    m_canvas.PutProperty84(5);
    if (parent) {
        if (m_canvas.Connect(parent, box, 0)) {
            m_canvas.SetLineEndStyle(2, 0);
            m_canvas.SetLineEndOption(2, 2);
            m_canvas.SetLineEndWidth(2, 0);
            m_canvas.PutProperty77(2); // behind the boxes
        }
    }
    m_canvas.SetDrawTool(0);
    m_canvas.PutProperty37(true);
    m_canvas.SetCurrentHandle(box);
    return box;
}

int PickwellTree::AddChildIdea(int box)
{
    if (!box)
        return AddIdeaBox(1, 1, 0);
    if (!Exists(box))
        return 0;
    const int column = Number(box, kXPos);
    const int row = Number(box, kYPos);
    // The link is overwritten without a look at the old one, so callers here first make sure that
    // the box has no living Child.
    const int child = AddIdeaBox(column, row + 1, box);
    SetNumber(box, kChild, child);
    m_canvas.SetCurrentHandle(child);
    return child;
}

int PickwellTree::ShiftColumnsRight(int column)
{
    // Handles are gathered first and moved afterwards, because the walk steps from the current
    // object and the moves change it.
    std::vector<int> boxes;
    m_canvas.WalkObjects(platform::canvas::kWalkFirst);
    for (int handle = m_canvas.GetCurrentHandle(); handle > 0; handle = m_canvas.GetCurrentHandle()) {
        // The validity test passes over objects without a column, such as connectors.
        if (m_canvas.GetObjectData(kXPos).isValid() && m_canvas.GetObjectData(kXPos).toInt() >= column)
            boxes.push_back(handle);
        m_canvas.WalkObjects(platform::canvas::kWalkNext);
    }
    for (const int box : boxes) {
        m_canvas.SetCurrentHandle(box);
        m_canvas.SetObjectData(kXPos, m_canvas.GetObjectData(kXPos).toInt() + 1);
        int l = 0, t = 0, r = 0, b = 0;
        m_canvas.GetObjectBounds(l, t, r, b);
        // Data and bounds move by the same one cell, so that XPos keeps matching the place on the
        // canvas.
        m_canvas.SetObjectBounds(l + kCell, t, r + kCell, b);
    }
    return int(boxes.size());
}

int PickwellTree::AddSiblingIdea(int box)
{
    if (!Exists(box))
        return 0;
    const int column = Number(box, kXPos);
    const int row = Number(box, kYPos);
    const int parent = Number(box, kParent);
    // The shift starts one column past the box, so the box stays put. For a box in column 2,
    // columns 3 and 4 become 4 and 5, and the brother takes the free column 3.
    ShiftColumnsRight(column + 1);
    const int brother = AddIdeaBox(column + 1, row, parent);
    SetNumber(box, kBrother, brother);
    m_canvas.SetCurrentHandle(brother);
    return brother;
}

int PickwellTree::FindEmptyChild(int box)
{
    if (!Exists(box))
        return 0;
    int child = Number(box, kChild);
    if (!Exists(child))
        return AddChildIdea(box);
    // Remembers the last living box, since child ends as 0 or a dead handle when the chain runs
    // out.
    int last = child;
    for (int steps = 0; child && steps < kMaxDepth; ++steps) {
        if (Number(child, kFilled) < 1)
            return child;
        last = child;
        child = Number(child, kBrother);
        if (!Exists(child))
            break;
    }
    return AddSiblingIdea(last);
}

int PickwellTree::storeRtf(int box, const QString &rtf)
{
    if (!Exists(box))
        return 0;
    // Text of spaces or line breaks alone counts as empty. The colour and the links are left as
    // they are.
    if (RtfToPlainText(rtf).trimmed().isEmpty()) {
        m_canvas.SetObjectData(kRtf, QString());
        m_canvas.SetObjectData(kFilled, 0);
        return 0;
    }
    m_canvas.SetObjectData(kRtf, rtf);
    m_canvas.SetObjectData(kFilled, 1);
    return int(rtf.size());
}

void PickwellTree::UpdateIdeaAndGrow(int box, const QString &rtf)
{
    if (!Exists(box))
        return;
    if (storeRtf(box, rtf) == 0) {
        m_canvas.SetCurrentHandle(box);
        m_canvas.SetFillColor(kEmptyFill);
        return;
    }
    m_canvas.SetCurrentHandle(box);
    m_canvas.SetFillColor(kFilledFill);
    // Growth happens only where a link is missing, so storing the same box again adds nothing.
    if (!Exists(Number(box, kChild)))
        AddChildIdea(box);
    if (!Exists(Number(box, kBrother)) && Number(box, kYPos) != 1)
        AddSiblingIdea(box);
    // Adding boxes left the newest one current.
    m_canvas.SetCurrentHandle(box);
}

int PickwellTree::ClearCard()
{
    m_canvas.DeleteObject(1);
    const int root = AddChildIdea(0);
    AddChildIdea(root);
    m_canvas.SetCurrentHandle(root);
    return root;
}

CapturedCardRecord PickwellTree::serialise(int root, const Measure &measure) const
{
    CapturedCardRecord out;
    // A missing root reads as 0 and ends here too; filled boxes below an empty root are not
    // written.
    if (Number(root, kFilled) < 1)
        return out; // an empty root writes nothing
    SerialiseIdea(root, 0, measure, out, 0);
    return out;
}

void PickwellTree::SerialiseIdea(int box, int filledAncestor, const Measure &measure, CapturedCardRecord &out,
                                   int depth) const
{
    // The Brother chain is walked in a loop, the Child branch by recursion,
    // so a long row of brothers costs no stack.
    for (int steps = 0; Exists(box) && steps < kMaxDepth && depth < kMaxDepth; ++steps) {
        const int child = Number(box, kChild);
        const int brother = Number(box, kBrother);
        int parentForChildren = filledAncestor;
        // Once the record is full the walk goes on but adds nothing more.
        if (Number(box, kFilled) >= 1 && int(out.ideas.size()) < capturedcard::kMaxIdeas) {
            CapturedIdeaRecord idea;
            idea.ideaId = box;
            // These are the raw links and may name an empty box that has no record; only parentId
            // skips over empty boxes.
            idea.childId = child;
            idea.brotherId = brother;
            idea.parentId = filledAncestor;
            idea.xPos = Number(box, kXPos);
            idea.yPos = Number(box, kYPos);
            idea.rtf = Rtf(box);
            if (measure)
                measure(idea.rtf, idea.width, idea.height);
            out.maxCx = std::max(out.maxCx, idea.width);
            out.maxCy = std::max(out.maxCy, idea.height);
            out.ideas.push_back(std::move(idea));
            // If box 2 is filled, its child 5 empty and 5's child 7 filled, 7 is written with
            // parent 2. Brothers keep the ancestor passed in.
            parentForChildren = box;
        }
        if (child > 0)
            SerialiseIdea(child, parentForChildren, measure, out, depth + 1);
        box = brother;
    }
}
