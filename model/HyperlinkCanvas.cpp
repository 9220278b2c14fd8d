// The hyperlink on the canvas: the wormhole picture and caption, its
// re-creation and adoption. The record is in Hyperlink.cpp.
#include "model/Hyperlink.h"

#include "model/ModelServices.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"

using namespace platform::canvas;

bool Hyperlink::DrawWormhole(CMetaDraw &canvas, CardObject &parent)
{
    // The parent's UID and the link's new UID are set before drawing, because drawBeside ends by
    // tagging the new canvas objects for this link.
    m_parentObject = &parent;
    relationsChanged();
    m_parentUID = parent.GetUID();
    AssignNewUID(false);
    const bool drawn = OnCanvas(1131, [&] { return drawBeside(canvas, parent.GetHandles()); });
    if (!drawn)
        dropCanvasObjectsAfterFailure(canvas, 1133);
    return drawn;
}

// Shared by DrawWormhole and recreateOnCanvas, so it leaves the UID alone: the first assigns a new
// one beforehand, the second keeps the old. On false a picture may already be drawn; both callers
// then drop it.
bool Hyperlink::drawBeside(CMetaDraw &canvas, int parentShape)
{
    SetModified(true);
    const QString setting = currentModelSettings().HyperlinkWormhole;
    // The bare name "Hole.bmp" is looked up in the program folder; any other setting is used as
    // the path as it stands.
    const QString picture =
        setting == u"Hole.bmp" ? platform::AppPaths::programFolder() + QStringLiteral("Hole.bmp") : setting;
    const int hole = addIconBeside(canvas, picture, parentShape);
    if (hole == 0)
        return false;
    // Stored before the caption exists, so the link already holds the picture's handle if the
    // caption fails and the caller has to clear up.
    SetHandles(hole, 0);
    int l = 0, t = 0, r = 0, b = 0;
    canvas.SetCurrentHandle(hole);
    canvas.GetObjectBounds(l, t, r, b);
    // The caption starts as an empty box on the picture's centre: edges 10 and 43 give 10 + 33 / 2
    // = 26.
    const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    const int caption = canvas.AddObject(kTypeText, cx, cy, cx, cy);
    if (caption == 0)
        return false;
    SetHandles(hole, caption);
    canvas.SetObjectText(QString());
    canvas.SetTextColor(platform::rgb(255, 255, 255));
    canvas.SetFontSize(6);
    canvas.PutProperty55(0);
    canvas.PutProperty64(true);
    canvas.SetFontName(QStringLiteral("Arial Black"));
    canvas.SetSelected(false);
    tagCanvasObjects(canvas);
    canvas.Refresh();
    return true;
}

int Hyperlink::recreateOnCanvas(int which, const QRect *, CMetaDraw &canvas)
{
    // A link read from a file was never drawn in this run: its ParentUID
    // names the idea to draw it beside.
    return redrawBesideParent(1132, which, canvas, m_parentObject, [&](int parentShape) {
        if (drawBeside(canvas, parentShape))
            return true;
        dropCanvasObjects(canvas);
        return false;
    });
}

bool Hyperlink::AdoptCanvasObjects(CMetaDraw &canvas, const UnboundCanvasEntry &picture,
                                   const UnboundCanvasEntry &caption)
{
    return OnCanvas(1134, [&] {
        // A link that already has a target keeps its fields; the parent is taken from the entry in
        // either case.
        if (!adoptFrame(canvas, picture, &caption, m_target.isEmpty()))
            return false;
        takeParentFromEntry(picture);
        // No parent object is known for an adopted picture, so a later redraw has to find the idea
        // through ParentUID.
        m_parentObject = nullptr;
        return true;
    });
}
