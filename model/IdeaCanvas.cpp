// The idea on the canvas: creation, the text picture, fitting, hit test,
// the testing mark, re-creation and adoption. The record is in Idea.cpp.
#include "model/Idea.h"

#include "model/IdeaTextRenderer.h"
#include "model/ModelServices.h"
#include "model/RtfToPlainText.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/AppPaths.h"
#include "platform/system/UiServices.h"

#include <algorithm>

using namespace platform::canvas;

namespace {

// Canvas rectangles carry their edges as coordinates, as the canvas does.
struct Edges
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The bounds of canvas object `handle`; none when it is not on the canvas.
std::optional<Edges> boundsOf(CMetaDraw &canvas, int handle)
{
    Edges e;
    // A handle counts as present only if the canvas accepts it as current and gives its bounds. On
    // success the object stays current, which ShowTestingMark uses to read the shape's line width;
    // a caller that needs the earlier current handle must save and restore it.
    canvas.SetCurrentHandle(handle);
    if (handle == 0 || canvas.GetCurrentHandle() != handle
        || !canvas.GetObjectBounds(e.left, e.top, e.right, e.bottom))
        return std::nullopt;
    return e;
}

// The two-corner constructor keeps right() and bottom() equal to the canvas edges. Width and
// height are then one larger than the difference: edges 0 and 220 give width() 221, so use the
// edges for arithmetic.
QRect toRect(const Edges &e) { return QRect(QPoint(e.left, e.top), QPoint(e.right, e.bottom)); }

void unselectAll(CMetaDraw &canvas)
{
    // The whole drawing stays current afterwards, so callers select their object's handle again
    // before changing it.
    canvas.SetCurrentHandle(kWholeDrawing);
    canvas.SetSelected(false);
}

const QString kNoRenderer = QStringLiteral("No idea text renderer is installed, so the idea's text cannot be drawn.");
const QString kNoPicture = QStringLiteral("Fail to load object from bitmap.");

} // namespace

bool Idea::CreateOnCanvas(CMetaDraw &canvas, int x, int y, const QString *text, bool useTemplate)
{
    // The UID comes first because both creation paths tag what they draw for this idea.
    AssignNewUID(false);
    SetModified(true);
    const bool created = OnCanvas(1111, [&] {
        platform::CanvasBatch batch(canvas);
        // Stays null when no template is wanted or none is supplied. The plain idea is then made,
        // as it is for a template with any other number of objects.
        CMetaDraw *templateCanvas = useTemplate ? ModelServices::TemplateIdeas().templateIdeaCanvas() : nullptr;
        // A template idea is exactly its shape and its text picture.
        if (templateCanvas && templateCanvas->CountObjects(kCountAll5) == 2)
            return createFromTemplate(canvas, *templateCanvas, x, y, text);
        return createPlain(canvas, x, y, text);
    });
    // Whatever was drawn before a failure would stay on the canvas tagged
    // with a UID no card object has.
    if (!created)
        dropCanvasObjectsAfterFailure(canvas, 1118);
    return created;
}

bool Idea::createPlain(CMetaDraw &canvas, int x, int y, const QString *text)
{
    const ModelSettings settings = currentModelSettings();
    // Attributes set under this handle apply to objects added afterwards, so they must precede the
    // AddObject for the shape.
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineColor(settings.IdeaEdgeColor);
    canvas.SetLineWidth(float(settings.IdeaEdgeWidth));
    canvas.SetFillColor(settings.IdeaBGFillColor);
    canvas.SetSecondFillColor(settings.IdeaBGColor);
    canvas.SetFillStyle(settings.IdeaFillStyle);
    const int shape = canvas.AddObject(kTypeRectangle, x, y, x + 220, y + 35);
    SetHandles(shape, 0);
    tagCanvasObjects(canvas);
    canvas.SetCurrentHandle(kNewObjectAttributes);
    // The outline width goes back to 0 so that the text picture added next does not take over the
    // shape's edge.
    canvas.SetLineWidth(0);

    if (text) {
        // A text is shown only as its rendered picture: the prompt picture
        // in its place would count as measured and never be rendered again.
        m_text = *text;
        QImage picture;
        platform::COLORREF background = 0xFFFFFF;
        if (!RenderPicture(canvas, picture, background))
            return false;
        // A one-unit placeholder, hidden until SetTextPicture has put the rendered picture in.
        // That call refits the shape around the result and makes the picture visible, so the
        // starting size does not matter.
        SetHandles(shape, canvas.AddObject(kTypeRectangle, x, y, x + 1, y + 1));
        tagCanvasObjects(canvas);
        canvas.SetObjectVisible(false);
        if (!SetTextPicture(canvas, picture, background, true)) {
            platform::ui().message(kNoPicture);
            return false;
        }
        return true;
    }
    m_text = promptDataText();
    const QString prompt = platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp");
    // Nothing is added when the file cannot be loaded, so a handle of 0 covers both a failed load
    // and a failed insertion.
    const int pictureHandle =
        canvas.LoadObjects(prompt, kLoadInsert, kFormatSniff) ? canvas.AddObject(kAddPicture, x, y, x + 1, y + 1) : 0;
    if (pictureHandle == 0) {
        platform::ui().message(QStringLiteral("Need default new data prompt.bmp in directory"));
        return false;
    }
    SetHandles(shape, pictureHandle);
    tagCanvasObjects(canvas);
    canvas.SetObjectVisible(false);
    // A Right of 220 makes isMeasured() true, so the prompt picture counts as measured. The fields
    // are set directly, since CreateOnCanvas has already marked the idea modified.
    m_right = 220;
    m_bottom = 20;
    return true;
}

bool Idea::RenderPicture(CMetaDraw &canvas, QImage &picture, platform::COLORREF &background)
{
    IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
    if (!renderer) {
        platform::ui().message(kNoRenderer);
        return false;
    }
    // A renderer that reports success but leaves the picture null is treated as a failure, so
    // callers get a usable image whenever the result is true. The box has been shown by then;
    // callers just return false.
    if (!renderer->RenderIdeaText(*this, canvas, picture, background) || picture.isNull()) {
        platform::ui().message(kNoPicture);
        return false;
    }
    return true;
}

bool Idea::createFromTemplate(CMetaDraw &canvas, CMetaDraw &templateCanvas, int x, int y, const QString *text)
{
    // The template's objects are carried over directly rather than through
    // the program's clipboard, which keeps what the learner copied there.
    templateCanvas.SetCurrentHandle(kWholeDrawing);
    templateCanvas.SetSelected(true);
    QByteArray objects;
    const bool saved = templateCanvas.SaveObjects(objects, kSaveSelected, kFormatDrawing);
    // The template's selection is cleared whether or not the save worked, because the template
    // drawing is used again for later ideas.
    templateCanvas.SetCurrentHandle(kWholeDrawing);
    templateCanvas.SetSelected(false);
    // The loaded objects must be the only selected ones: the walk below takes the first two
    // selected objects as shape and text picture, and MoveSelection moves whatever is selected.
    unselectAll(canvas);
    if (!saved || !canvas.LoadObjects(objects, kLoadInsertSelected, kFormatDrawing))
        return false;
    canvas.WalkObjects(kWalkFirstSelected);
    const int shape = canvas.GetCurrentHandle();
    canvas.WalkObjects(kWalkNextSelected);
    SetHandles(shape, canvas.GetCurrentHandle());
    const std::optional<Edges> at = boundsOf(canvas, shape);
    if (!at)
        return false;
    // Both objects move by the shape's distance from the wanted corner: with x = 100 and the
    // shape's left edge at 40, dx is 60, and the picture keeps its place relative to the shape.
    int dx = x - at->left, dy = y - at->top;
    canvas.MoveSelection(dx, dy, kMoveFlags);
    // From here m_text holds the text stored with the template's shape, which the placeholder and
    // the filling below work on.
    LoadFromCanvas(canvas, shape);
    QString placeholder;
    if (text) {
        // Has to be taken before m_text is overwritten. Line breaks and tabs are removed and the
        // ends trimmed, so a template text of "Topic" followed by a line break gives the
        // placeholder "Topic".
        placeholder = RtfToPlainText(m_text);
        placeholder.remove(u'\n').remove(u'\t').remove(u'\r');
        placeholder = placeholder.trimmed();
        m_right = 1; // measured again at the next rendering
        SetModified(true);
    }
    // Without a given text the placeholder is empty and nothing is replaced; the data prompt is
    // then appended only if the template contains neither prompt text.
    m_text = fillTemplateText(m_text, placeholder, text ? *text : QString());
    canvas.SetCurrentHandle(shape);
    canvas.SetAdditionalTagCount(0);
    tagCanvasObjects(canvas);
    unselectAll(canvas);
    return true;
}

bool Idea::SetTextPicture(CMetaDraw &canvas, const QImage &picture, platform::COLORREF background, bool refit)
{
    return OnCanvas(1112, [&] {
        platform::CanvasBatch batch(canvas);
        const int current = canvas.GetCurrentHandle();
        SetModified(true);
        // Clearing the selection first matters for the walk further down, which finds the realised
        // picture as the first selected object. An older selection could be taken for it, and its
        // handle stored as the idea's.
        unselectAll(canvas);
        int handle2 = 0;
        GetHandles(&handle2);
        canvas.SetCurrentHandle(handle2);
        if (handle2 == 0 || canvas.GetCurrentHandle() != handle2 || picture.isNull())
            return false;
        // Kept here because the object that comes back may be a new one without the idea's tag; it
        // is put back once the new handle is known.
        const QString tag = canvas.GetTagname();
        canvas.SetObjectPicture(picture);
        canvas.PutProperty77(kOpRealise);
        // The canvas may replace the object when it takes a picture.
        canvas.WalkObjects(kWalkFirstSelected);
        SetHandle2(canvas.GetCurrentHandle());
        canvas.SetTagname(tag);
        canvas.SetSecondFillColor(background);
        canvas.SetSelected(false);
        if (refit) {
            // The handle is read again since it may have changed above. The shape is fitted to the
            // bounds the picture has now, not to those of the placeholder it replaced.
            GetHandles(&handle2);
            if (const std::optional<Edges> placed = boundsOf(canvas, handle2))
                FitShapeToText(canvas, toRect(*placed), true, false);
        }
        canvas.SetCurrentHandle(current);
        return true;
    });
}

// Rectangles grow by the outline width alone. An ellipse curves away from the corners of the text,
// so it also grows by a share of the area's size on each side. For an area 0, 0 to 120, 60 and
// width 1, divisor 6 adds 20 and 10, giving -21, -11 to 141, 71; divisor 3 adds 40 and 20, giving
// -41, -21 to 161, 81. Types without a divisor return before the division.
QRect Idea::fittedBounds(int type, int w, const QRect &area)
{
    const int l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
    int divisor = 0;
    switch (type) {
    case kTypeRectangle:
    case kTypeRoundedRectangle:
    case kTypeOutlineRectangle:
        return QRect(QPoint(l - w, t - w), QPoint(r + w, b + w));
    case kTypeEllipse:
    case kTypeOutlineEllipse31:
    case kTypeOutlineEllipse34: divisor = 6; break;
    case kTypeOutlineEllipse30: divisor = 3; break;
    default: return area;
    }
    const int dx = (r - l) / divisor, dy = (b - t) / divisor;
    return QRect(QPoint(l - dx - w, t - dy - w), QPoint(r + dx + w, b + dy + w));
}

void Idea::FitShapeToText(CMetaDraw &canvas, const QRect &area, bool showPicture, bool refresh)
{
    OnCanvas(1113, [&] {
        const int current = canvas.GetCurrentHandle();
        int handle2 = 0;
        const int handle1 = GetHandles(&handle2);
        canvas.SetCurrentHandle(handle1);
        const int type = canvas.GetObjectType();
        // This list has to match the cases of fittedBounds. A type added only here would have its
        // bounds set to the bare text area, with no room for the outline; one added only there
        // would never be fitted.
        const bool fits = type == kTypeRectangle || type == kTypeRoundedRectangle || type == kTypeOutlineRectangle
            || type == kTypeEllipse || type == kTypeOutlineEllipse30 || type == kTypeOutlineEllipse31
            || type == kTypeOutlineEllipse34;
        // The type was read from whatever object was current, so it counts only once the canvas
        // confirms that this is the idea's shape. The text picture is shown or hidden below even
        // when the shape is not fitted.
        if (fits && handle1 != 0 && canvas.GetCurrentHandle() == handle1) {
            const QRect fitted = fittedBounds(type, int(canvas.GetLineWidth()), area);
            canvas.SetObjectBounds(fitted.left(), fitted.top(), fitted.right(), fitted.bottom());
        }
        if (handle2 != 0) {
            canvas.SetCurrentHandle(handle2);
            canvas.SetObjectVisible(showPicture);
        }
        if (refresh)
            canvas.Refresh();
        canvas.SetRedraw(true);
        canvas.SetCurrentHandle(current);
        return true;
    });
}

void Idea::ShowTextPicture(CMetaDraw &canvas)
{
    int handle2 = 0;
    GetHandles(&handle2);
    canvas.SetCurrentHandle(handle2);
    canvas.SetObjectVisible(true);
    // Recorded for test mode, which keeps this in the idea's TestState rather than in the stored
    // fields, so showing the picture does not mark the idea modified.
    m_test.pictureShown = true;
}

void Idea::SetTextPictureType(CMetaDraw &canvas)
{
    int handle2 = 0;
    GetHandles(&handle2);
    canvas.SetCurrentHandle(handle2);
    canvas.SetObjectType(kTypeRectangle);
}

void Idea::SetShape(CMetaDraw &canvas, const QString &name)
{
    // The comparison is case-sensitive: "ellipse" gives 0. That 0 still goes to the settings as
    // the idea shape, while this idea keeps the shape it has.
    const int code = name == u"Rectangle" ? kTypeRectangle
        : name == u"Ellipse"              ? kTypeEllipse
        : name == u"RoundedRectangle"     ? kTypeRoundedRectangle
                                          : 0;
    ModelServices::Settings().setIdeaShape(code);
    if (code == 0)
        return;
    OnCanvas(1114, [&] {
        int handle2 = 0;
        canvas.SetCurrentHandle(GetHandles(&handle2));
        const int old = canvas.GetObjectType();
        canvas.SetObjectType(code);
        // The handle is read back after the type change in case the canvas now has another object
        // in its place; the text picture's handle is passed through unchanged.
        SetHandles(canvas.GetCurrentHandle(), handle2);
        // Corner points are set only when the shape becomes rounded, so choosing the rounded shape
        // again leaves the existing ones alone.
        if (code == kTypeRoundedRectangle && old != kTypeRoundedRectangle)
            canvas.SetObjectPoints(1, 1, {QPoint(-2000, -2000)});
        return true;
    });
}

std::optional<QPoint> Idea::GetCentre(CMetaDraw &canvas) const
{
    const std::optional<Edges> e = boundsOf(canvas, GetHandles());
    if (!e)
        return std::nullopt;
    // Integer halves: edges 10 and 33 give 21. The shape is left as the canvas's current object.
    return QPoint((e->left + e->right) / 2, (e->top + e->bottom) / 2);
}

bool Idea::HitTest(CMetaDraw &canvas, const QPoint &point, QPoint &offset)
{
    return OnCanvas(1115, [&] {
        const int current = canvas.GetCurrentHandle();
        canvas.SetCurrentHandle(kNewObjectAttributes);
        // The margin comes from the attributes for new objects, not from this shape's own outline.
        // A width of 2 gives 3, so a shape from 10 to 230 is hit from x = 7 to x = 233, both
        // included.
        const int m = int(canvas.GetLineWidth()) + 1;
        int handle2 = 0;
        const std::optional<Edges> shape = boundsOf(canvas, GetHandles(&handle2));
        const bool hit = shape && shape->left - m <= point.x() && point.x() <= shape->right + m
            && shape->top - m <= point.y() && point.y() <= shape->bottom + m;
        if (hit) {
            // The offset is measured from the text picture's top left, or from the shape's when
            // there is no picture: a hit at 50, 40 with the picture at 12, 8 gives 38, 32. On a
            // miss `offset` is left untouched.
            const Edges picture = boundsOf(canvas, handle2).value_or(*shape);
            offset = point - QPoint(picture.left, picture.top);
        }
        canvas.SetCurrentHandle(current);
        return hit;
    });
}

void Idea::ShowTestingMark(CMetaDraw &canvas)
{
    struct Mark
    {
        platform::COLORREF colour;
        const char *notice;
    };
    static const Mark marks[] = {
        {platform::rgb(64, 255, 64), "Marked information REMEMBERED = same as no mark"},
        {platform::rgb(255, 178, 43), "Marked PARTIALLY forgotten"},
        {platform::rgb(255, 64, 64), "Marked COMPLETELY forgotten"},
    };
    // Clamping keeps the index inside the three marks: -1 is shown as remembered and 5 as
    // completely forgotten.
    const Mark &mark = marks[std::clamp(m_test.recollectionMark, 0, 2)];
    const bool ok = OnCanvas(1116, [&] {
        // One mark is made per idea and then only recoloured. The stored handle is looked up in
        // the drawing first, so a mark deleted in the meantime is drawn anew.
        if (m_test.markerHandle == 0 || !canvas.drawing().find(m_test.markerHandle)) {
            const std::optional<Edges> e = boundsOf(canvas, GetHandles());
            if (!e)
                return false;
            // boundsOf has left the shape current, so this is the shape's own outline width. With
            // width 2 the mark stands 4 outside: edges 10 and 230 become 6 and 234. Its hollow
            // fill leaves the idea visible.
            const int grow = int(canvas.GetLineWidth()) + 2;
            m_test.markerHandle =
                canvas.AddObject(kTypeRectangle, e->left - grow, e->top - grow, e->right + grow, e->bottom + grow);
            canvas.SetObjectData(QStringLiteral("TempType"), QStringLiteral("Testing_Mark_Marker"));
            canvas.SetFillStyle(kFillHollow);
            canvas.SetLineWidth(1.8f);
            canvas.SetLineStyle(kLineSolid);
        }
        canvas.SetCurrentHandle(m_test.markerHandle);
        canvas.SetLineColor(mark.colour);
        return true;
    });
    if (ok)
        platform::ui().notice(QString::fromLatin1(mark.notice), 1000);
}

int Idea::recreateOnCanvas(int which, const QRect *rect, CMetaDraw &canvas)
{
    SetModified(true);
    const bool made = OnCanvas(1117, [&] {
        platform::CanvasBatch batch(canvas);
        int handle2 = 0;
        const int handle1 = GetHandles(&handle2);
        const bool shapeThere = handle1 != 0 && canvas.drawing().find(handle1);
        // Only the shape is renewed here; the text picture and its handle stay as they are. The
        // result is true only if the canvas gave the new shape a handle.
        if (which == 1) {
            const QRect r = rect ? *rect : QRect(QPoint(0, 0), QPoint(220, 35));
            if (shapeThere)
                canvas.DeleteObject(handle1);
            canvas.SetCurrentHandle(kNewObjectAttributes);
            SetHandles(canvas.AddObject(kTypeRectangle, r.left(), r.top(), r.right(), r.bottom()), handle2);
            canvas.SetTagname(GetCompUID());
            return GetHandles() != 0;
        }
        QRect r = rect ? *rect : QRect(QPoint(0, 0), QPoint(220, 35));
        // Without a given rectangle the new picture starts over the existing shape; 0, 0, 220, 35
        // serves only when there is no shape either.
        if (!rect && shapeThere)
            r = toRect(*boundsOf(canvas, handle1));
        if (handle2 != 0 && canvas.drawing().find(handle2))
            canvas.DeleteObject(handle2);
        // Cleared before rendering, so that a failed render does not leave the idea holding the
        // handle of the picture just deleted.
        SetHandles(handle1, 0);
        QImage picture;
        platform::COLORREF background = 0xFFFFFF;
        if (!RenderPicture(canvas, picture, background))
            return false;
        canvas.SetCurrentHandle(kNewObjectAttributes);
        SetHandles(handle1, canvas.AddObject(kTypeRectangle, r.left(), r.top(), r.right(), r.bottom()));
        canvas.SetTagname(GetCompUID());
        canvas.SetObjectPicture(picture);
        canvas.PutProperty77(kOpRealise);
        canvas.WalkObjects(kWalkFirstSelected);
        SetHandle2(canvas.GetCurrentHandle());
        canvas.SetTagname(GetCompUID());
        // Hidden while its colour and selection are set; FitShapeToText shows it again once the
        // shape has been fitted around it.
        canvas.SetObjectVisible(false);
        canvas.SetSecondFillColor(background);
        canvas.SetSelected(false);
        GetHandles(&handle2);
        if (const std::optional<Edges> placed = boundsOf(canvas, handle2))
            FitShapeToText(canvas, toRect(*placed), true, false);
        return true;
    });
    // Read only now, because the handles were replaced while the object was being made.
    return made ? canvasHandle(which) : 0;
}

bool Idea::AdoptCanvasObjects(CMetaDraw &canvas, const UnboundCanvasEntry &shape, const UnboundCanvasEntry &partner)
{
    return OnCanvas(1119, [&] {
        // An idea that already has its text keeps its fields and only takes over the two canvas
        // objects.
        if (!adoptFrame(canvas, shape, &partner, m_text.isEmpty()))
            return false;
        // An adopted text picture counts as shown, as if ShowTextPicture had been called.
        m_test.pictureShown = true;
        return true;
    });
}
