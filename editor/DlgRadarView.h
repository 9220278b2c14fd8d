#pragma once
// DlgRadarView: a miniature of the current card's drawing in the popup
// "fPickerRadarViewNavigate", with two rectangles on it: a blue outline of
// the area the card window shows, and a viewport that follows the mouse.
// Letting go of the mouse asks the main window to scroll the card window to
// the viewport ("RadarClicked", "Relocation"); a right click hides the radar.
#include "editor/PickerRequests.h"
#include "platform/system/ColorRef.h"

#include <QWidget>

#include <memory>

namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgRadarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr platform::COLORREF kOutlineColour = 0xFF0000; // blue

    explicit DlgRadarView(RequestSender send, QWidget *parent = nullptr);
    ~DlgRadarView() override;

    // Copies the card canvas's drawing and marks the area its window shows.
    // A zoom of 0 or below counts as 1, so no size is ever infinite. Always 0.
    int Refresh(platform::CMetaDraw &card);

    // The radar canvas's events, in radar window pixels; button 2 is the
    // right button. Before the first refresh they do nothing.
    void OnCanvasMouseMove(int button, int shift, int x, int y);
    void OnCanvasMouseUp(int button, int shift, int x, int y);

    platform::CMetaDraw &canvas() { return *m_canvas; }
    platform::canvas::CanvasView &view() { return *m_view; }
    int viewportHandle() const { return m_viewport; }
    int outlineHandle() const { return m_outline; }
    // The card zoom of the last refresh (never below or at 0).
    float CardZoom() const { return m_cardZoom; }

    // The requests the radar sends.
    static QString hideRequest();
    static QString relocationRequest(int left, int top);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int addHollowRectangle(int width, int height);
    bool selectViewport(int &l, int &t, int &r, int &b);

    RequestSender m_send;
    std::unique_ptr<platform::CMetaDraw> m_canvas;
    platform::canvas::CanvasView *m_view = nullptr;
    int m_viewport = 0;
    int m_outline = 0;
    float m_cardZoom = 1;
};
