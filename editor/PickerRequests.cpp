#include "editor/PickerRequests.h"

#include "model/Requests.h"

#include <algorithm>

namespace pickerrequests {

// The popup types are the picker command names the main window hands over
// ("fPickerTextColor" and its siblings).
QString Color(const QString &popupType)
{
    return toRequest(requests::Color{popupType});
}

QString AddColor(const QString &popupType)
{
    return toRequest(requests::AddColor{popupType});
}

QString ChangeIdeaWidth(int width) { return toRequest(requests::ChangeIdeaWidth{width}); }

QString ChangeLineWidth(float width) { return toRequest(requests::ChangeLineWidth{double(width)}); }

QString Zoom(int percent)
{
    return toRequest(requests::Zoom{std::max(percent, kMinZoomPercent)});
}

} // namespace pickerrequests
