#pragma once
// The requests the pickers queue for the main window's dispatcher. The picker
// windows know only a sender: the main window hands them one that appends to
// the program controller's request queue, tests hand them a recorder.
#include <QString>

#include <functional>

// Takes one complete request text ("<RequestType>...</RequestType>...").
using RequestSender = std::function<void(const QString &request)>;

namespace PickerRequests {

// The lowest zoom, in per cent, a picker may ask for: a zoom of 0 would make
// the card invisible and every later division by the zoom undefined.
constexpr int kMinZoomPercent = 1;
constexpr int kMaxZoomPercent = 200;

// "<RequestType>Color</RequestType><ColorPopupType>popup</ColorPopupType>"
QString Color(const QString &popupType);
// "<RequestType>AddColor</RequestType><ColorReferringTo>popup</ColorReferringTo>"
QString AddColor(const QString &popupType);
// "<RequestType>ChangeIdeaWidth</RequestType><W>%d</W>" (0: automatic size)
QString ChangeIdeaWidth(int width);
// "<RequestType>ChangeLineWidth</RequestType><W>%f</W>"
QString ChangeLineWidth(float width);
// "<RequestType>Zoom</RequestType><Z>%d</Z>", the percentage raised to the
// floor above.
QString Zoom(int percent);

} // namespace PickerRequests
