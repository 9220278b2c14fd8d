#pragma once
// The requests the pickers queue for the main window's dispatcher. The picker
// windows know only a sender: the main window hands them one that appends to
// the program controller's request queue, tests hand them a recorder.
#include <QString>

#include <functional>

// Takes one complete request text, as Request builds it.
using RequestSender = std::function<void(const QString &request)>;

namespace pickerrequests {

// The lowest zoom, in per cent, a picker may ask for: a zoom of 0 would make
// the card invisible and every later division by the zoom undefined.
constexpr int kMinZoomPercent = 1;
constexpr int kMaxZoomPercent = 200;

// "Color" with the popup in "ColorPopupType".
QString Color(const QString &popupType);
// "AddColor" with the popup in "ColorReferringTo".
QString AddColor(const QString &popupType);
// "ChangeIdeaWidth" with "W" as "%d" (0: automatic size).
QString ChangeIdeaWidth(int width);
// "ChangeLineWidth" with "W" as "%f".
QString ChangeLineWidth(float width);
// "Zoom" with "Z" as "%d", the percentage raised to the floor above.
QString Zoom(int percent);

} // namespace pickerrequests
