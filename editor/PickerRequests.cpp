#include "editor/PickerRequests.h"

#include "model/TagText.h"

#include <algorithm>

namespace PickerRequests {

namespace {

QString request(const QString &type)
{
    QString out;
    XmlWriteElement(QStringLiteral("RequestType"), type, out);
    return out;
}

} // namespace

// The popup types are the picker command names the main window hands over
// ("fPickerTextColor" and its siblings); they hold no "<" or "&", so they
// travel raw as the dispatcher reads them.
QString Color(const QString &popupType)
{
    QString out = request(QStringLiteral("Color"));
    XmlWriteElement(QStringLiteral("ColorPopupType"), popupType, out);
    return out;
}

QString AddColor(const QString &popupType)
{
    QString out = request(QStringLiteral("AddColor"));
    XmlWriteElement(QStringLiteral("ColorReferringTo"), popupType, out);
    return out;
}

QString ChangeIdeaWidth(int width)
{
    QString out = request(QStringLiteral("ChangeIdeaWidth"));
    XmlWriteInt(QStringLiteral("W"), width, out);
    return out;
}

QString ChangeLineWidth(float width)
{
    QString out = request(QStringLiteral("ChangeLineWidth"));
    XmlWriteFloat(QStringLiteral("W"), width, out);
    return out;
}

QString Zoom(int percent)
{
    QString out = request(QStringLiteral("Zoom"));
    XmlWriteInt(QStringLiteral("Z"), std::max(percent, kMinZoomPercent), out);
    return out;
}

} // namespace PickerRequests
