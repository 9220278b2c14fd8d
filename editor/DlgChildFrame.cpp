// The card window's frame commands: edit commands, drawing tools, colours and
// styles, new ideas by direction, and the entry into edit text mode.
#include "editor/DlgChild.h"

#include "controller/ProgramController.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DlgOffscreenArrange.h"
#include "editor/NewIdeaPlacement.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasView.h"
#include "platform/richedit/CIdeaRichEdit.h"

using namespace platform::canvas;
using newidea::Direction;

namespace {

constexpr int kSecondFillWhite = 0xFFFFFF;

// This leaves the canvas's current handle on the object it measured. A caller that still needs
// another handle must select it again afterwards.
Bounds boundsOf(platform::CMetaDraw &canvas, int handle)
{
    Bounds b;
    canvas.SetCurrentHandle(handle);
    canvas.GetObjectBounds(b.left, b.top, b.right, b.bottom);
    return b;
}

// The enhancement tools: drawing tool, filled, polyline, arrow.
struct EnhancerTool
{
    const char *command;
    int tool;
    // The three flags are handed to ApplyDrawingDefaults in this order.
    bool filled, polyline, arrow;
};
// Command names are matched whole. Pen and polyline share the freehand tool and differ only in the
// polyline flag, just as line and line with arrow differ only in the arrow flag. Some names start
// with "IdeaEnhancer" and have no "s" after it, so the dispatcher tests for that shorter prefix.
constexpr EnhancerTool kEnhancerTools[] = {
    {"IdeaEnhancersPen", kToolFreehand, false, false, false},
    {"IdeaEnhancersLine", kToolLine, false, false, false},
    {"IdeaEnhancerLineArrow", kToolLine, false, false, true},
    {"IdeaEnhancersPolyline", kToolFreehand, false, true, false},
    {"IdeaEnhancerPolylineArrow", kToolFreehand, false, true, true},
    {"IdeaEnhancersCurve", kToolCurve, false, false, false},
    {"IdeaEnhancersRectangleHollow", kToolRectangle, false, false, false},
    {"IdeaEnhancersRectangleFilled", kToolRectangle, true, false, false},
    {"IdeaEnhancersOvalHollow", kToolOval, false, false, false},
    {"IdeaEnhancersOvalFilled", kToolOval, true, false, false},
    {"IdeaEnhancersText", kToolText, false, false, false},
};

} // namespace

// Each frame command first settles the shared state: it closes an open text edit, opens an undo
// step and marks the card. It is then sent on by its prefix. The tests use the start of the name,
// so "IdeaEditShape..." does not match "Edit" and ends in applyColourOrStyle.
bool DlgChild::OnFrameCommand(const QString &command)
{
    ProgramController &pc = controller();
    // The batch lives until this function returns, so all canvas work done by the handlers below
    // happens inside it.
    platform::CanvasBatch batch(GetCanvas());
    // Undo and redo skip both the closing of the editor and the new undo step, so undoOrRedo meets
    // the edit and the step list as the user left them.
    const bool undoCommand = command == u"EditUndo" || command == u"EditRedo";
    if (EditorOpen() && !undoCommand) {
        FinishEditText();
        pc.SetMode(ProgramController::Navigation, 0);
    }
    if (!undoCommand)
        startNewUndoStep();
    if (GetCard())
        GetCard()->SetModified(true);
    if (command.left(20) == u"IdeaEditSetIdeaWidth")
        Notice(QStringLiteral("Please start Editing the Idea you wish to alter first..."), 3000);
    else if (command.startsWith(u"ChildNewIdea"))
        AddIdeaInDirection(command);
    else if (command.startsWith(u"Edit"))
        OnEditCommand(command);
    else if (command.startsWith(u"IdeaEnhancer"))
        OnEnhancerCommand(command);
    else
        applyColourOrStyle(command);
    return true;
}

void DlgChild::OnEditCommand(const QString &command)
{
    if (command == u"EditAutoArrange") {
        AutoArrange(true);
    } else if (command == u"EditCentreViewOnFirst") {
        OnCentreOnFirstIdea();
    } else if (command.startsWith(u"EditZoom")) {
        // From our own tool bars, but a zoom of 0 or less (or no number)
        // would divide by zero in the view arithmetic: it is ignored.
        bool ok = false;
        // "EditZoom" is 8 characters long, so "EditZoom150" gives 150, which is passed to the view
        // as a factor of 1.5.
        const double percent = command.mid(8).toDouble(&ok);
        if (ok && percent > 0) {
            GetCanvas().PutProperty176(true);
            GetCanvas().SetZoom(float(percent * 0.01));
        }
    } else if (command == u"EditUndo") {
        undoOrRedo(false);
    } else if (command == u"EditRedo") {
        undoOrRedo(true);
    } else if (command == u"EditCopy" || command == u"EditCut") {
        const bool cut = command == u"EditCut";
        // While the text editor is open, the clipboard commands act on its text and leave the
        // canvas objects alone.
        if (EditorOpen()) {
            cut ? IdeaEditor()->RichEdit().cut() : IdeaEditor()->RichEdit().copy();
            return;
        }
        SaveSelection(&MenuSelection);
        cut ? OnCutMultiple() : OnCopyMultiple();
    } else if (command == u"EditPaste") {
        if (EditorOpen()) {
            IdeaEditor()->RichEdit().paste();
            return;
        }
        // A paste from the frame has no click point of its own. Clearing the position keeps an
        // earlier click from being left in it when OnPasteMultiple runs.
        LastMousePosition = QPoint(0, 0);
        OnPasteMultiple();
    }
}

// Two modes are kept in step here: this window's local mode and the controller's program mode.
// Every command first returns both to Navigation, and only the hyperlink and drawing branches then
// move them on to a mode of their own. Sounds and hyperlinks need a current object to hang on;
// without one they show a message and add nothing.
void DlgChild::OnEnhancerCommand(const QString &command)
{
    ProgramController &pc = controller();
    platform::CMetaDraw &canvas = GetCanvas();
    LeaveMode(Navigation);
    pc.SetMode(ProgramController::Navigation, 0);
    if (command == u"IdeaEnhancersImageImport") {
        Notice(QStringLiteral(
                   "\nImporting Images with Quillarbor is very easy...\n\nOptions include - \n1. Drag a file from "
                   "Windows Explorer directly onto the background.\n2. Drag an actual image  from Internet Explorer, "
                   "Word or other source onto the background.\n3. Right click on image in other app, and paste to "
                   "background in Quillarbor.\n\nImages may also be added WITHIN idea boxes, while in 'Edit Text "
                   "Mode',\nusing similar methods to the background as above\n\nNB large images and files added to "
                   "Quillarbor notes will slow processing, suggest keep to <100k each.\n"),
               50000);
        return;
    }
    if (command == u"IdeaEnhancersFinish") {
        LeaveMode(Navigation);
        canvas.SetDrawTool(kToolPointer);
        pc.SetMode(ProgramController::Navigation, 0);
        // With the first argument true, the fill style, polyline and arrow settings are left as
        // they are and the last three arguments have no effect. Only colours, font and line width
        // are set again.
        ApplyDrawingDefaults(true, true, false, false);
        return;
    }
    CardObject *parent = CurrentObject();
    if (command == u"IdeaEnhancersComplexSound" || command == u"IdeaEnhancersSound") {
        if (!parent) {
            MessageBox(QStringLiteral("No Parent To Add ComplexEnhancer to"));
            return;
        }
        LeaveMode(Navigation);
        // The frame command opened this undo step; the sound is all of it.
        if (GetCard())
            GetCard()->AddSound(canvas, *parent, QStringLiteral(".wav"));
        return;
    }
    if (command == u"IdeaEnhancersHyperlink") {
        if (!parent || !GetCard()) {
            MessageBox(QStringLiteral("No Parent To Add Hyperlink wormhole to"));
            return;
        }
        LeaveMode(Navigation);
        // Both modes change before the link is created, and the new link is then stored as the one
        // being defined, so that a later step can complete it.
        pc.SetMode(ProgramController::DefineHyperlink, 0);
        SetLocalMode(DefineLink);
        auto *link = static_cast<Hyperlink *>(GetCard()->AddHyperlink(canvas, *parent));
        setDefiningHyperlink(link);
        pc.Notifier().ShowMessage(
            QStringLiteral("\t\tYou are now in 'Define Hyperlink or Wormhole mode'\r\n\t\t1. Use the knowledge tree "
                           "to navigate to the card you wish to link to,\r\n\t\t2. Click on the location in the new "
                           "card that you wish for the wormhole to end\t\t\r\n\t\tOR\r\n\t\tIf you wish to link to "
                           "external file or web url, click on wormhole that you have just created.."),
            QString(), 0, 999999);
        return;
    }
    LeaveMode(Navigation);
    pc.SetMode(ProgramController::IdeaEnhancement, 0);
    SetLocalMode(Enhancement);
    // The fill command, or a drawing command with no current object, still enters enhancement mode
    // but leaves the drawing tool and the new-object attributes unchanged.
    if (!parent || command == u"IdeaEnhancersFill")
        return;
    for (const EnhancerTool &tool : kEnhancerTools) {
        if (command != QLatin1String(tool.command))
            continue;
        canvas.SetDrawTool(tool.tool);
        ApplyDrawingDefaults(false, tool.filled, tool.polyline, tool.arrow);
        ShowParentMarker(MarkerCreate, parent);
        return;
    }
}

// These settings go to the attributes for objects not yet drawn, so existing objects keep their
// look. The caller's current handle is put back at the end. The values come from the folder's
// stored data, so a changed default takes effect only once this has run again.
bool DlgChild::ApplyDrawingDefaults(bool skipToolPart, bool filled, bool polyline, bool arrow)
{
    platform::CMetaDraw &canvas = GetCanvas();
    const InstanceData &data = controller().folders().Data();
    const int kept = canvas.GetCurrentHandle();
    canvas.SetCurrentHandle(kNewObjectAttributes);
    if (!skipToolPart) {
        canvas.SetFillStyle(filled ? int(data.EnhancementFillStyle) : kFillHollow);
        const int options = canvas.GetDrawOptions();
        // Only the polyline bit is touched and the other draw options survive. It has to be
        // cleared as well as set, because a pen chosen after a polyline uses the same freehand
        // tool and would otherwise go on drawing polylines.
        canvas.SetDrawOptions(polyline ? options | kDrawOptionPolyline : options & ~kDrawOptionPolyline);
        NewLineArrow = arrow;
        if (arrow) {
            canvas.SetLineEndStyle(kArrowEnd, kLineEndArrow);
            canvas.SetLineEndOption(kArrowEnd, 2);
            // The arrow head grows with the line: a line width of 2 gives a head 8 wide and 8
            // long.
            canvas.SetLineEndWidth(kArrowEnd, 4 * data.EnhancementLineWidth);
            canvas.SetLineEndLength(kArrowEnd, 4 * data.EnhancementLineWidth);
            // The new-object attributes are selected again so that the colour, font and width
            // settings after this block still go to them.
            canvas.SetCurrentHandle(kNewObjectAttributes);
        } else {
            canvas.SetLineEndStyle(kArrowEnd, kLineEndNone);
        }
    }
    canvas.SetSecondFillColor(kSecondFillWhite);
    canvas.SetTextColor(platform::COLORREF(data.TextNewIdeaTextFontColor));
    canvas.PutProperty72(0);
    canvas.SetFontName(data.TextNewIdeaTextFontFace);
    canvas.SetFontSize(float(data.TextNewIdeaTextSize));
    canvas.PutProperty73(0);
    canvas.PutProperty74(1);
    canvas.SetFillColor(platform::COLORREF(data.EnhancementFillColor));
    canvas.SetLineWidth(data.EnhancementLineWidth);
    canvas.SetLineColor(platform::COLORREF(data.EnhancementLineColor));
    canvas.SetCurrentHandle(kept);
    return true;
}

// A command of this kind carries no colour. The picker's choice must already be in the folder data
// when this runs. Line and fill colours go to the new-object attributes and, outside enhancement
// mode, to the selection as well. The idea commands further down change only the selected ideas.
void DlgChild::applyColourOrStyle(const QString &command)
{
    platform::CMetaDraw &canvas = GetCanvas();
    ProgramController &pc = controller();
    InstanceData &data = pc.folders().Data();
    if ((command == u"fPickerLineColor" || command == u"fPickerFillColor")) {
        ApplyDrawingDefaults(true, true, false, false);
        // In enhancement mode the chosen colour is meant for the next drawing, so the selection
        // keeps its colours.
        if (pc.GetMode() != ProgramController::IdeaEnhancement) {
            const int kept = canvas.GetCurrentHandle();
            canvas.SetCurrentHandle(kSelection);
            const int count = canvas.CountObjects(kCountSelected);
            // A stored default changes only when exactly one object is selected. With several
            // selected, all are recoloured but no default for ideas or associations is touched.
            CardObject *single = count == 1 ? FirstSelectedObject() : nullptr;
            // FirstSelectedObject moves the current handle while it walks, so the selection is
            // made current again before a colour is set on it.
            canvas.SetCurrentHandle(kSelection);
            if (command == u"fPickerLineColor") {
                canvas.SetLineColor(platform::COLORREF(data.EnhancementLineColor));
                if (single && single->Kind() == CardObject::KindAssoc) {
                    data.AssocColor = data.EnhancementLineColor;
                    Notice(QStringLiteral("Changed Association Default Color"), 2000);
                } else if (single && single->Kind() == CardObject::KindIdea) {
                    data.IdeaEdgeColor = data.EnhancementLineColor;
                    Notice(QStringLiteral("Changed Idea Edge Default Color"), 2000);
                }
            } else {
                canvas.SetFillColor(platform::COLORREF(data.EnhancementFillColor));
                if (single && single->Kind() == CardObject::KindIdea) {
                    data.IdeaBGFillColor = data.EnhancementFillColor;
                    Notice(QStringLiteral("Changed Idea Default Background Color"), 2000);
                }
            }
            canvas.SetCurrentHandle(kept);
        }
    }
    const bool ideaCommand =
        command.startsWith(u"IdeaEdit") || command.startsWith(u"IdeaFill") || command == u"fPickerIdeaColor";
    if (!ideaCommand || !GetCard())
        return;
    // The handles are gathered first and the ideas changed afterwards, so that changing a shape
    // cannot disturb the walk through the selection.
    QList<int> shapes;
    canvas.WalkObjects(kWalkFirstSelected);
    // The walk ends when the current handle drops below 6 or belongs to no object of this card.
    for (int h = canvas.GetCurrentHandle(); h >= 6; h = canvas.GetCurrentHandle()) {
        CardObject *object = GetCard()->FindObjectByDrawNumber(h, false);
        if (!object)
            break;
        // An idea can be found through more than one canvas handle. Only handle 1 is its shape, so
        // each idea is listed by that one alone.
        if (object->Kind() == CardObject::KindIdea && object->canvasHandle(1) == h)
            shapes.append(h);
        // The next step of the walk starts from the current handle, so it is set back to h in case
        // the lookups moved it.
        canvas.SetCurrentHandle(h);
        canvas.WalkObjects(kWalkNextSelected);
    }
    for (int shape : shapes) {
        auto *idea = static_cast<Idea *>(GetCard()->FindObjectByDrawNumber(shape, false));
        canvas.SetCurrentHandle(shape);
        if (command == u"fPickerIdeaColor") {
            canvas.SetFillColor(platform::COLORREF(data.IdeaBGFillColor));
        } else if (command.startsWith(u"IdeaFillStyle")) {
            // "IdeaFillStyle" is 13 characters long, so "IdeaFillStyleGradient" leaves "Gradient".
            // Any ending other than "Gradient" or "Transparent" gives a solid fill.
            const QString rest = command.mid(13);
            const int style = rest == u"Gradient" ? kFillGradient : rest == u"Transparent" ? kFillHollow : kFillSolid;
            // The default is stored inside the loop, so it changes only when at least one idea is
            // selected.
            data.IdeaFillStyle = style;
            canvas.SetFillStyle(style);
        } else if (command.startsWith(u"IdeaEditShape") && idea) {
            idea->SetShape(canvas, command.mid(13));
        }
    }
}

// ------------------------------------------------------------- new ideas

void DlgChild::AddIdeaInDirection(const QString &command)
{
    // A direction command first tries to move to a connected idea lying that way, and makes a new
    // one only if that fails. "More" adds a sibling by using the parent as the source, while
    // "Parent" only navigates and never creates.
    if (!GetCard())
        return;
    Card &card = *GetCard();
    platform::CMetaDraw &canvas = GetCanvas();
    const bool redraw = canvas.GetRedraw();
    canvas.SetRedraw(false);
    // The destructor puts redraw back on every return path. It restores the earlier state and does
    // not simply switch redraw on, so a caller that had already turned it off keeps it off.
    struct RestoreRedraw
    {
        platform::CMetaDraw &canvas;
        bool on;
        ~RestoreRedraw() { canvas.SetRedraw(on); }
    } restore{canvas, redraw};

    CardObject *current = CurrentIdea && !CurrentIdea->IsDeleted() ? CurrentIdea : nullptr;
    if (!current)
        return;
    CardObject *source = current;
    Direction direction = newidea::directionOf(command);
    if (direction == Direction::More || direction == Direction::Parent) {
        CardObject *parent = nullptr;
        const QString uidText = current->GetCompUID();
        // The parent is found through the association that links to the current idea: its
        // connector end 0 is the parent's shape. The search runs from the end of the object list,
        // and the first live match settles it, even if its start turns out not to be an idea.
        for (int i = card.ObjectCount() - 1; i >= 0 && !parent; --i) {
            CardObject *object = card.objectAt(i);
            if (object->IsDeleted() || object->Kind() != CardObject::KindAssoc
                || static_cast<Assoc *>(object)->getUIDLinkedTo() != uidText)
                continue;
            canvas.SetCurrentHandle(object->canvasHandle(1));
            CardObject *from = card.FindObjectByDrawNumber(canvas.GetConnectorEnd(0), false);
            if (from && from->Kind() == CardObject::KindIdea)
                parent = from;
            break;
        }
        if (direction == Direction::Parent) {
            // An idea without a parent is opened itself.
            GoToIdea((parent ? parent : current)->canvasHandle(1));
            return;
        }
        // Without a parent there can be no sibling, so "More" then places the new idea below the
        // current one, with the current idea as its source.
        if (parent)
            source = parent;
        else
            direction = Direction::Down;
    }
    if (GoToNeighbourIdea(command))
        return;
    // The position is worked out from the source's bounds, so for a sibling it is the parent's box
    // that counts and not the current idea's.
    const QPoint at = newidea::newIdeaPoint(direction, boundsOf(canvas, source->canvasHandle(1)));
    // Moving to a neighbour is still possible in any mode, but a new idea needs a known direction,
    // no open editor and Navigation mode.
    if (direction == Direction::None || EditorOpen() || controller().GetMode() != ProgramController::Navigation)
        return;
    Idea *idea = card.AddIdea(canvas, at, nullptr, true);
    if (!idea)
        return;
    // The join starts at the source, so a sibling is linked to the parent and not to the idea the
    // user was on.
    if (controller().folders().Data().AutoJoin)
        card.AddAssociation(canvas, source, idea);
    CurrentIdea = idea;
    bringIntoViewAtOnce(idea);
    startEditNewIdea(idea);
}

// Neighbours are the ideas at the far end of this shape's connectors; an unconnected idea is not
// considered, however near it lies. A false result tells the caller to go on and create a new
// idea.
bool DlgChild::GoToNeighbourIdea(const QString &command)
{
    CardObject *current = CurrentIdea && !CurrentIdea->IsDeleted() ? CurrentIdea : nullptr;
    if (!current || !GetCard())
        return false;
    platform::CMetaDraw &canvas = GetCanvas();
    const int shape = current->canvasHandle(1);
    const Bounds from = boundsOf(canvas, shape);
    const Direction direction = newidea::directionOf(command);
    const auto *object = canvas.drawing().find(shape);
    if (!object)
        return false;
    // The handles are copied so that the loop does not run over the drawing's own list while
    // canvas calls are made.
    const QList<int> connectors(object->connectors.begin(), object->connectors.end());
    for (int connector : connectors) {
        const auto *line = canvas.drawing().find(connector);
        if (!line)
            continue;
        // The shape may sit at either end of the connector. With ends 12 and 20, shape 12 gives 20
        // and shape 20 gives 12.
        const int other = line->connectorEnds[0] == shape ? line->connectorEnds[1] : line->connectorEnds[0];
        // An end that is attached to no drawn object has a handle below the first object handle or
        // one the drawing cannot find.
        if (other < kFirstObjectHandle || !canvas.drawing().find(other))
            continue;
        // The first connected object in the right direction decides. If it is not an idea,
        // GoToIdea returns false and the remaining connectors are not tried.
        if (newidea::liesInDirection(direction, from, boundsOf(canvas, other)))
            return GoToIdea(other);
    }
    return false;
}

// True means the handle belonged to an idea and the view was moved to it. Whether the text edit
// then started is not reported.
bool DlgChild::GoToIdea(int handle)
{
    CardObject *object = GetCard() ? GetCard()->FindObjectByDrawNumber(handle, false) : nullptr;
    if (!object || object->Kind() != CardObject::KindIdea)
        return false;
    LeaveMode(Navigation);
    bringIntoViewAtOnce(object);
    StartEditIdeaText(static_cast<Idea *>(object), nullptr, false);
    return true;
}

bool DlgChild::startEditNewIdea(Idea *idea)
{
    // While this flag is set, StartEditIdeaText opens no undo step of its own. The new idea, its
    // association and the start of its editing therefore stay in the step the frame command
    // opened. The flag is cleared at once so that the next ordinary edit gets its own step.
    m_newIdeaStepOpen = true;
    const bool started = StartEditIdeaText(idea, nullptr, false);
    m_newIdeaStepOpen = false;
    return started;
}

// Any edit still open is ended before the new one begins. The offset is measured from the top left
// corner of the idea's shape in canvas units; null means there was no click to place. A null idea
// falls back to the card's first object, if that is an idea.
bool DlgChild::StartEditIdeaText(Idea *idea, const QPoint *offset, bool noFocus)
{
    ProgramController &pc = controller();
    platform::CMetaDraw &canvas = GetCanvas();
    if (idea)
        CurrentIdea = idea;
    if (EditorOpen()) {
        pc.SetMode(ProgramController::Navigation, 0);
        // The running edit is finished from here only when this window shows the current card.
        if (isCurrentCardWindow())
            FinishEditText();
    }
    UnselectAll();
    LeaveMode(Navigation);
    pc.SetMode(ProgramController::EditText, 0);
    if (!m_newIdeaStepOpen)
        startNewUndoStep();
    SetLocalMode(EditText);
    if (!idea && GetCard() && GetCard()->GetFirstObject()
        && GetCard()->GetFirstObject()->Kind() == CardObject::KindIdea)
        idea = static_cast<Idea *>(GetCard()->GetFirstObject());
    DlgIdeaEdit *editor = IdeaEditor();
    if (!idea || !editor || !GetCard())
        return false;
    canvas.SetCurrentHandle(idea->canvasHandle(1));
    std::optional<QPoint> click;
    if (offset) {
        const Bounds shape = boundsOf(canvas, idea->canvasHandle(1));
        // With the shape's left edge at 100 and an x offset of 15, canvas x 115 is converted to a
        // window position. This depends on the present scroll and zoom, so the view must already
        // be in its final place.
        click = QPoint(canvas.ToWindowX(shape.left + offset->x()), canvas.ToWindowY(shape.top + offset->y()));
    }
    if (!editor->StartEdit(*idea, canvas, *GetCard(), editorHost(), click))
        return false;
    // With noFocus set the edit is open, but the keyboard focus and the caret are left alone.
    if (!noFocus)
        editor->FocusAndPlaceCaret();
    return true;
}

void DlgChild::bringIntoViewAtOnce(CardObject *object)
{
    // Only a glide started here: the state of an earlier glide stays set
    // after it ended, and its target is long out of date.
    if (!GlideIfOutsideView(object))
        return;
    // The jump step makes the single GlideStep call below complete the move. Callers start the
    // text edit straight afterwards and need the idea at its final place by then.
    glideState().step = kGlideJump;
    GlideStep();
}

// The canvas's current handle is left on the first selected object. The handle argument is written
// once a selected object is found on a window with a card, even if the card then knows no object
// for it and null is returned.
CardObject *DlgChild::FirstSelectedObject(int *handle)
{
    platform::CMetaDraw &canvas = GetCanvas();
    canvas.WalkObjects(kWalkFirstSelected);
    const int first = canvas.GetCurrentHandle();
    if (first < kFirstObjectHandle || !GetCard())
        return nullptr;
    if (handle)
        *handle = first;
    return GetCard()->FindObjectByDrawNumber(first, false);
}

void DlgChild::AutoArrange(bool showNotice)
{
    if (!GetCard())
        return;
    LeaveMode(Navigation);
    // One step is opened before the arranging and another after it, so the whole rearrangement can
    // be undone alone and later changes do not join it.
    startNewUndoStep();
    {
        DlgOffscreenArrange arrange(*GetCard(), GetCanvas(), canvasWidget().rect());
        // The association arrows are refitted only when the run reports a result above zero.
        if (arrange.Run() > 0)
            GetCard()->RefitAssocArrows(GetCanvas());
    }
    if (showNotice)
        Notice(QStringLiteral("Arrange Complete... If you are not happy with the result you may click 'Undo'"), 3000);
    startNewUndoStep();
}
