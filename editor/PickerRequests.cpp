#include "editor/PickerRequests.h"

#include "model/Request.h"

#include <algorithm>

namespace PickerRequests {

// The popup types are the picker command names the main window hands over
// ("fPickerTextColor" and its siblings).
QString Color(const QString &popupType)
{
    return Request(u"Color").Text(QStringLiteral("ColorPopupType"), popupType);
}

QString AddColor(const QString &popupType)
{
    return Request(u"AddColor").Text(QStringLiteral("ColorReferringTo"), popupType);
}

QString ChangeIdeaWidth(int width) { return Request(u"ChangeIdeaWidth").Int(QStringLiteral("W"), width); }

QString ChangeLineWidth(float width) { return Request(u"ChangeLineWidth").Real(QStringLiteral("W"), double(width)); }

QString Zoom(int percent)
{
    return Request(u"Zoom").Int(QStringLiteral("Z"), std::max(percent, kMinZoomPercent));
}

} // namespace PickerRequests
