#include "model/Idea.h"

#include "model/TagText.h"

void Idea::WriteOwnElements(QString &out) const
{
    XmlWriteText(QStringLiteral("Text"), m_text, out);
    XmlWriteInt(QStringLiteral("Right"), m_right, out);
    XmlWriteInt(QStringLiteral("Bottom"), m_bottom, out);
}

void Idea::ReadElement(const QString &tag, const QString &value, LoadReport *)
{
    if (tag == u"Text")
        m_text = Unescaped(value);
    else if (tag == u"Right")
        m_right = ReadInt(value);
    else if (tag == u"Bottom")
        m_bottom = ReadInt(value);
}

QString Idea::FillTemplateText(const QString &templateText, const QString &placeholder, const QString &given)
{
    QString text = templateText;
    // QString::replace with an empty pattern would put `given` between every
    // two characters; an empty placeholder simply has nothing to replace.
    if (!placeholder.isEmpty())
        text.replace(placeholder, given);
    if (!text.contains(PromptQuestionText()) && !text.contains(PromptDataText()))
        text += PromptDataText();
    return text;
}

// ---- the canvas ----

#include "model/IdeaTextRenderer.h"
#include "model/ModelHost.h"
#include "model/RtfToPlainText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/AppPaths.h"
#include "platform/system/UiServices.h"

using namespace platform::canvas;

namespace {

// Canvas rectangles carry their edges as coordinates, as the canvas does.
struct Edges
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

Edges boundsOf(CMetaDraw &canvas, int handle)
{
    Edges e;
    canvas.SetCurrentHandle(handle);
    canvas.GetObjectBounds(e.left, e.top, e.right, e.bottom);
    return e;
}

QRect toRect(const Edges &e) { return QRect(QPoint(e.left, e.top), QPoint(e.right, e.bottom)); }

void unselectAll(CMetaDraw &canvas)
{
    canvas.SetCurrentHandle(kWholeDrawing);
    canvas.SetSelected(false);
}

} // namespace

void Idea::StoreOwnData(CMetaDraw &canvas) const
{
    canvas.SetObjectData(QStringLiteral("Text"), m_text);
    canvas.SetObjectData(QStringLiteral("Right"), m_right);
    canvas.SetObjectData(QStringLiteral("Bottom"), m_bottom);
}

bool Idea::LoadOwnData(CMetaDraw &canvas)
{
    m_text = canvas.GetObjectData(QStringLiteral("Text")).toString();
    m_right = canvas.GetObjectData(QStringLiteral("Right")).toInt();
    m_bottom = canvas.GetObjectData(QStringLiteral("Bottom")).toInt();
    return !m_text.isEmpty();
}

bool Idea::CreateOnCanvas(CMetaDraw &canvas, int x, int y, const QString *text, bool useTemplate)
{
    AssignNewUID(false);
    SetModified(true);
    return OnCanvas(1111, [&] {
        platform::CanvasBatch batch(canvas);
        ModelHost &host = modelHost();
        CMetaDraw *templateCanvas = useTemplate ? host.TemplateIdeaCanvas() : nullptr;
        // A template idea is exactly its shape and its text picture.
        if (templateCanvas && templateCanvas->CountObjects(kCountAll5) == 2)
            return CreateFromTemplate(canvas, *templateCanvas, x, y, text);
        canvas.SetCurrentHandle(kNewObjectAttributes);
        canvas.SetLineColor(platform::COLORREF(host.SettingInt(QStringLiteral("IdeaEdgeColor"))));
        canvas.SetLineWidth(float(host.SettingInt(QStringLiteral("IdeaEdgeWidth"))));
        canvas.SetFillColor(platform::COLORREF(host.SettingInt(QStringLiteral("IdeaBGFillColor"))));
        canvas.SetSecondFillColor(platform::COLORREF(host.SettingInt(QStringLiteral("IdeaBGColor"))));
        canvas.SetFillStyle(host.SettingInt(QStringLiteral("IdeaFillStyle")));
        const int shape = canvas.AddObject(kTypeRectangle, x, y, x + 220, y + 35);
        SetHandles(shape, 0);
        TagCanvasObjects(canvas);
        canvas.SetCurrentHandle(kNewObjectAttributes);
        canvas.SetLineWidth(0);

        QImage picture;
        platform::COLORREF background = 0xFFFFFF;
        m_text = text ? *text : PromptDataText();
        IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
        const bool rendered = text && renderer && renderer->RenderIdeaText(*this, canvas, picture, background);
        if (rendered) {
            SetHandles(shape, canvas.AddObject(kTypeRectangle, x, y, x + 1, y + 1));
            TagCanvasObjects(canvas);
            canvas.SetObjectVisible(false);
            if (!SetTextPicture(canvas, picture, background, true)) {
                platform::ui().message(QStringLiteral("Fail to load object from bitmap."));
                return false;
            }
            return true;
        }
        const QString prompt = platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp");
        const int pictureHandle =
            canvas.LoadObjects(prompt, kLoadInsert, kFormatSniff) ? canvas.AddObject(kAddPicture, x, y, x + 1, y + 1) : 0;
        if (pictureHandle == 0) {
            platform::ui().message(QStringLiteral("Need default new data prompt.bmp in directory"));
            return false;
        }
        SetHandles(shape, pictureHandle);
        TagCanvasObjects(canvas);
        canvas.SetObjectVisible(false);
        m_right = 220;
        m_bottom = 20;
        return true;
    });
}

bool Idea::CreateFromTemplate(CMetaDraw &canvas, CMetaDraw &templateCanvas, int x, int y, const QString *text)
{
    // The template's objects are carried over directly rather than through
    // the program's clipboard, which keeps what the learner copied there.
    templateCanvas.SetCurrentHandle(kWholeDrawing);
    templateCanvas.SetSelected(true);
    QByteArray objects;
    const bool saved = templateCanvas.SaveObjects(objects, kSaveSelected, kFormatDrawing);
    templateCanvas.SetCurrentHandle(kWholeDrawing);
    templateCanvas.SetSelected(false);
    unselectAll(canvas);
    if (!saved || !canvas.LoadObjects(objects, kLoadInsertSelected, kFormatDrawing))
        return false;
    canvas.WalkObjects(kWalkFirstSelected);
    const int shape = canvas.GetCurrentHandle();
    const Edges at = boundsOf(canvas, shape);
    int dx = x - at.left, dy = y - at.top;
    canvas.MoveSelection(dx, dy, kMoveFlags);
    LoadFromCanvas(canvas, shape);
    QString placeholder;
    if (text) {
        placeholder = RtfToPlainText(m_text);
        placeholder.remove(u'\n').remove(u'\t').remove(u'\r');
        placeholder = placeholder.trimmed();
        m_right = 1; // measured again at the next rendering
        SetModified(true);
    }
    m_text = FillTemplateText(m_text, placeholder, text ? *text : QString());
    canvas.SetCurrentHandle(shape);
    canvas.SetAdditionalTagCount(0);
    canvas.WalkObjects(kWalkNextSelected);
    SetHandles(shape, canvas.GetCurrentHandle());
    TagCanvasObjects(canvas);
    unselectAll(canvas);
    return true;
}

bool Idea::SetTextPicture(CMetaDraw &canvas, const QImage &picture, platform::COLORREF background, bool refit)
{
    return OnCanvas(1112, [&] {
        platform::CanvasBatch batch(canvas);
        const int current = canvas.GetCurrentHandle();
        SetModified(true);
        unselectAll(canvas);
        int handle2 = 0;
        GetHandles(&handle2);
        canvas.SetCurrentHandle(handle2);
        if (handle2 == 0 || canvas.GetCurrentHandle() != handle2 || picture.isNull())
            return false;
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
            GetHandles(&handle2);
            FitShapeToText(canvas, toRect(boundsOf(canvas, handle2)), true, false);
        }
        canvas.SetCurrentHandle(current);
        return true;
    });
}

QRect Idea::FittedBounds(int type, int w, const QRect &area)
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
        const bool fits = type == kTypeRectangle || type == kTypeRoundedRectangle || type == kTypeOutlineRectangle
            || type == kTypeEllipse || type == kTypeOutlineEllipse30 || type == kTypeOutlineEllipse31
            || type == kTypeOutlineEllipse34;
        if (fits) {
            const QRect fitted = FittedBounds(type, int(canvas.GetLineWidth()), area);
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
    pictureShown = true;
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
    const int code = name == u"Rectangle" ? kTypeRectangle
        : name == u"Ellipse"              ? kTypeEllipse
        : name == u"RoundedRectangle"     ? kTypeRoundedRectangle
                                          : 0;
    modelHost().SetSettingInt(QStringLiteral("IdeaShape"), code);
    if (code == 0)
        return;
    OnCanvas(1114, [&] {
        int handle2 = 0;
        canvas.SetCurrentHandle(GetHandles(&handle2));
        const int old = canvas.GetObjectType();
        canvas.SetObjectType(code);
        SetHandles(canvas.GetCurrentHandle(), handle2);
        if (code == kTypeRoundedRectangle && old != kTypeRoundedRectangle)
            canvas.SetObjectPoints(1, 1, {QPoint(-2000, -2000)});
        return true;
    });
}

QPoint Idea::GetCentre(CMetaDraw &canvas) const
{
    const Edges e = boundsOf(canvas, GetHandles());
    return QPoint((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

bool Idea::HitTest(CMetaDraw &canvas, const QPoint &point, QPoint &offset)
{
    return OnCanvas(1115, [&] {
        const int current = canvas.GetCurrentHandle();
        canvas.SetCurrentHandle(kNewObjectAttributes);
        const int m = int(canvas.GetLineWidth()) + 1;
        int handle2 = 0;
        const Edges shape = boundsOf(canvas, GetHandles(&handle2));
        const bool hit = shape.left - m <= point.x() && point.x() <= shape.right + m && shape.top - m <= point.y()
            && point.y() <= shape.bottom + m;
        if (hit) {
            const Edges picture = boundsOf(canvas, handle2);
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
    const bool ok = OnCanvas(1116, [&] {
        if (markerHandle == 0 || !canvas.drawing().find(markerHandle)) {
            canvas.SetCurrentHandle(GetHandles());
            const int grow = int(canvas.GetLineWidth()) + 2;
            const Edges e = boundsOf(canvas, GetHandles());
            markerHandle = canvas.AddObject(kTypeRectangle, e.left - grow, e.top - grow, e.right + grow, e.bottom + grow);
            canvas.SetObjectData(QStringLiteral("TempType"), QStringLiteral("Testing_Mark_Marker"));
            canvas.SetFillStyle(kFillHollow);
            canvas.SetLineWidth(1.8f);
            canvas.SetLineStyle(kLineSolid);
        }
        canvas.SetCurrentHandle(markerHandle);
        canvas.SetLineColor(marks[std::clamp(recollectionMark, 0, 2)].colour);
        return true;
    });
    if (ok)
        platform::ui().notice(QString::fromLatin1(marks[std::clamp(recollectionMark, 0, 2)].notice), 1000);
}

int Idea::GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas)
{
    SetModified(true);
    OnCanvas(1117, [&] {
        platform::CanvasBatch batch(canvas);
        int handle2 = 0;
        const int handle1 = GetHandles(&handle2);
        if (which == 1) {
            const QRect r = rect ? *rect : QRect(QPoint(0, 0), QPoint(220, 35));
            SetHandles(canvas.AddObject(kTypeRectangle, r.left(), r.top(), r.right(), r.bottom()), handle2);
            canvas.SetTagname(GetCompUID());
            return true;
        }
        QRect r = rect ? *rect : QRect(QPoint(0, 0), QPoint(220, 35));
        if (!rect && handle1 != 0 && canvas.drawing().find(handle1))
            r = toRect(boundsOf(canvas, handle1));
        SetHandles(handle1, canvas.AddObject(kTypeRectangle, r.left(), r.top(), r.right(), r.bottom()));
        QImage picture;
        platform::COLORREF background = 0xFFFFFF;
        IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
        if (renderer && renderer->RenderIdeaText(*this, canvas, picture, background) && !picture.isNull()) {
            canvas.SetObjectPicture(picture);
            canvas.PutProperty77(kOpRealise);
            canvas.WalkObjects(kWalkFirstSelected);
            SetHandle2(canvas.GetCurrentHandle());
            canvas.SetTagname(GetCompUID());
            canvas.SetObjectVisible(false);
            canvas.SetSecondFillColor(background);
            canvas.SetSelected(false);
            GetHandles(&handle2);
            FitShapeToText(canvas, toRect(boundsOf(canvas, handle2)), true, false);
        } else {
            canvas.SetTagname(GetCompUID());
        }
        return true;
    });
    return CardObject::GetCanvasHandle(which, rect, canvas);
}
