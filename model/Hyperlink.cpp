#include "model/Hyperlink.h"

#include "model/ModelHost.h"
#include "model/TagText.h"
#include "platform/system/Numbers.h"
#include "platform/system/UiServices.h"

#include <QFileInfo>
#include <QUrl>

void Hyperlink::WriteOwnElements(QString &out) const
{
    WriteParentElements(out);
    XmlWriteText(QStringLiteral("ChapterFileORWebpageName"), ChapterFileORWebpageName, out);
    XmlWriteUInt(QStringLiteral("CardUID1"), CardUID.uid1, out);
    XmlWriteUInt(QStringLiteral("CardUID2"), CardUID.uid2, out);
    XmlWriteUInt(QStringLiteral("ChapterUID1"), ChapterUID.uid1, out);
    XmlWriteUInt(QStringLiteral("ChapterUID2"), ChapterUID.uid2, out);
    XmlWriteInt(QStringLiteral("PtX"), PtX, out);
    XmlWriteInt(QStringLiteral("PtY"), PtY, out);
    XmlWriteInt(QStringLiteral("WormHoleExitType"), WormHoleExitType, out);
}

void Hyperlink::ReadElement(const QString &tag, const QString &value, LoadReport *)
{
    if (ReadParentElement(tag, value))
        return;
    if (tag == u"ChapterFileORWebpageName")
        ChapterFileORWebpageName = Unescaped(value);
    else if (tag == u"CardUID1")
        CardUID.uid1 = ReadUInt(value);
    else if (tag == u"CardUID2")
        CardUID.uid2 = ReadUInt(value);
    else if (tag == u"ChapterUID1")
        ChapterUID.uid1 = ReadUInt(value);
    else if (tag == u"ChapterUID2")
        ChapterUID.uid2 = ReadUInt(value);
    else if (tag == u"PtX")
        PtX = ReadInt(value);
    else if (tag == u"PtY")
        PtY = ReadInt(value);
    else if (tag == u"WormHoleExitType")
        WormHoleExitType = ReadInt(value);
}

QString Hyperlink::FollowRequest() const
{
    if (!IsWormhole())
        return QString();
    QString request = QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>")
        + FormatCompUID(CardUID) + QStringLiteral("</CompUIDOfCard><X>") + platform::num::fromInt(PtX)
        + QStringLiteral("</X><Y>") + platform::num::fromInt(PtY) + QStringLiteral("</Y>");
    if (WormHoleExitType == 2)
        request += QStringLiteral("<RefersTo>TopLeft</RefersTo>");
    return request;
}

namespace {

bool isWebAddress(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

QString localPathOf(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile())
        return url.toLocalFile();
    return target;
}

} // namespace

bool Hyperlink::OpenTarget() const
{
    const QString target = ChapterFileORWebpageName.trimmed();
    if (target.isEmpty())
        return false;
    if (isWebAddress(target))
        return modelHost().OpenWithShell(target);
    // The target comes from a chapter file, which anyone may have written:
    // a program or an unknown kind of address is opened only when the
    // learner says so.
    const QFileInfo file(localPathOf(target));
    if (file.isFile() && !file.isExecutable())
        return modelHost().OpenWithShell(file.absoluteFilePath());
    if (!file.exists() && QUrl(target).scheme().isEmpty()) {
        platform::ui().message(QStringLiteral("Cannot find '%1'.").arg(target));
        return false;
    }
    const QString question =
        QStringLiteral("'%1' is a program or an unknown kind of link.\r\nOpen it anyway?").arg(target);
    if (!platform::ui().askYesNo(question))
        return false;
    return modelHost().OpenWithShell(file.exists() ? file.absoluteFilePath() : target);
}

// ---- the canvas ----

#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"

using namespace platform::canvas;

void Hyperlink::StoreOwnData(CMetaDraw &canvas) const
{
    StoreParentData(canvas);
    canvas.SetObjectData(QStringLiteral("CardUID"), FormatCompUID(CardUID));
    canvas.SetObjectData(QStringLiteral("ChapterUID"), FormatCompUID(ChapterUID));
    canvas.SetObjectData(QStringLiteral("ChapterFileORWebpageName"), ChapterFileORWebpageName);
    canvas.SetObjectData(QStringLiteral("X"), PtX);
    canvas.SetObjectData(QStringLiteral("Y"), PtY);
    canvas.SetObjectData(QStringLiteral("WormHoleExitType"), WormHoleExitType);
}

bool Hyperlink::LoadOwnData(CMetaDraw &canvas)
{
    LoadParentData(canvas);
    ParseCompUID(canvas.GetObjectData(QStringLiteral("CardUID")).toString(), CardUID);
    ParseCompUID(canvas.GetObjectData(QStringLiteral("ChapterUID")).toString(), ChapterUID);
    ChapterFileORWebpageName = canvas.GetObjectData(QStringLiteral("ChapterFileORWebpageName")).toString();
    PtX = canvas.GetObjectData(QStringLiteral("X")).toInt();
    PtY = canvas.GetObjectData(QStringLiteral("Y")).toInt();
    WormHoleExitType = canvas.GetObjectData(QStringLiteral("WormHoleExitType")).toInt();
    return true;
}

bool Hyperlink::DrawWormhole(CMetaDraw &canvas, CardObject &parent)
{
    parentObject = &parent;
    m_parentUID = parent.GetUID();
    return OnCanvas(1131, [&] { return DrawBeside(canvas, parent.GetHandles()); });
}

bool Hyperlink::DrawBeside(CMetaDraw &canvas, int parentShape)
{
    SetModified(true);
    AssignNewUID(false);
    const QString setting = modelHost().SettingText(QStringLiteral("HyperlinkWormhole"));
    const QString picture =
        setting == u"Hole.bmp" ? platform::AppPaths::programFolder() + QStringLiteral("Hole.bmp") : setting;
    const int hole = AddIconBeside(canvas, picture, parentShape);
    if (hole == 0)
        return false;
    int l = 0, t = 0, r = 0, b = 0;
    canvas.SetCurrentHandle(hole);
    canvas.GetObjectBounds(l, t, r, b);
    const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    const int caption = canvas.AddObject(kTypeText, cx, cy, cx, cy);
    canvas.SetObjectText(QString());
    canvas.SetTextColor(platform::rgb(255, 255, 255));
    canvas.SetFontSize(6);
    canvas.PutProperty55(0);
    canvas.PutProperty64(true);
    canvas.SetFontName(QStringLiteral("Arial Black"));
    canvas.SetSelected(false);
    SetHandles(hole, caption);
    TagCanvasObjects(canvas);
    canvas.Refresh();
    return true;
}

int Hyperlink::GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas)
{
    // A link read from a file was never drawn in this run: its ParentUID
    // names the idea to draw it beside.
    const bool drawn = OnCanvas(1132, [&] {
        const int parentShape = ParentShapeHandle(canvas, parentObject);
        return parentShape != 0 && DrawBeside(canvas, parentShape);
    });
    return drawn ? CardObject::GetCanvasHandle(which, rect, canvas) : 0;
}
