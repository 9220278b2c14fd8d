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
