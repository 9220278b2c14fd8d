#include "editor/DlgRadarView.h"

#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"

#include <QByteArray>

#include <cmath>

using namespace platform::canvas;

namespace {

constexpr int kPlaceRefresh = 205;
constexpr int kPlaceMouse = 206;
constexpr int kRightButton = 2;
constexpr int kFitAllObjects = 2;

} // namespace

DlgRadarView::DlgRadarView(RequestSender send, QWidget *parent)
    : QWidget(parent), m_send(std::move(send)), m_canvas(std::make_unique<platform::CMetaDraw>())
{
    setObjectName(QStringLiteral("DlgRadarView"));
    m_view = new CanvasView(m_canvas.get(), this);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    m_canvas->PutProperty37(true); // look, never edit
    m_canvas->PutProperty32(kFitAllObjects);
    m_canvas->SetEventMask(eventMaskBit(kEventMouseMove) | eventMaskBit(kEventMouseUp));
    connect(m_canvas.get(), &platform::CMetaDraw::MouseMove, this,
            [this](int button, int shift, int x, int y) { OnCanvasMouseMove(button, shift, x, y); });
    connect(m_canvas.get(), &platform::CMetaDraw::MouseUp, this,
            [this](int button, int shift, int x, int y) { OnCanvasMouseUp(button, shift, x, y); });
    resize(240, 180);
}

DlgRadarView::~DlgRadarView()
{
    delete m_view; // before the canvas it shows
    m_view = nullptr;
}

QString DlgRadarView::hideRequest()
{
    return toRequest(requests::RadarClicked{QStringLiteral("HideRadar"), {}, {}});
}

QString DlgRadarView::relocationRequest(int left, int top)
{
    return toRequest(requests::RadarClicked{QStringLiteral("Relocation"), double(left), double(top)});
}

int DlgRadarView::addHollowRectangle(int width, int height)
{
    const int handle = m_canvas->AddObject(kTypeRectangle, 0, 0, width, height);
    if (handle != 0)
        m_canvas->SetFillStyle(kFillHollow);
    return handle;
}

int DlgRadarView::Refresh(platform::CMetaDraw &card)
{
    platform::guarded(kPlaceRefresh, [&] {
        card.SetOutputOptions(card.GetOutputOptions() | kOutputIntoBytes);
        QByteArray bytes;
        bytes.reserve(1000);
        // The canvas saves what is current: the whole drawing must be, not
        // the selection a click left current. The card window's current
        // object is its own again afterwards.
        const int current = card.GetCurrentHandle();
        card.SetCurrentHandle(kWholeDrawing);
        const bool saved = card.SaveObjects(bytes, kSaveAll, kFormatDrawing);
        card.SetCurrentHandle(current);
        if (!saved)
            return;
        m_viewport = 0;
        m_outline = 0;
        {
            platform::CanvasBatch batch(*m_canvas);
            if (!m_canvas->LoadObjects(bytes, 0, kFormatDrawing))
                return;
            m_canvas->PutProperty32(kFitAllObjects);
            m_canvas->PutProperty37(true);
            // A zoom that is not above 0 would make every size below
            // infinite; the card is then taken at its natural size.
            const float z = card.GetZoom() > 0 ? card.GetZoom() : 1.0f;
            m_cardZoom = z;
            const int w = int(card.GetViewWidth() / z);
            const int h = int(card.GetViewHeight() / z);
            const int left = int(card.GetScrollX() / z);
            const int top = int(card.GetScrollY() / z);
            m_outline = addHollowRectangle(w, h);
            if (m_outline != 0) {
                m_canvas->SetObjectBounds(left, top, left + w, top + h);
                m_canvas->SetLineColor(kOutlineColour);
            }
            // The radar fits all its objects into its window, the viewport
            // among them: left at the drawing's origin it would stretch the
            // fit from there to the card, and a card far from the origin
            // (as every card is) would shrink to a speck. It starts on the
            // visible area, so a release before any move also stays there.
            m_viewport = addHollowRectangle(w, h);
            if (m_viewport != 0)
                m_canvas->SetObjectBounds(left, top, left + w, top + h);
        }
        m_canvas->SetEventMask(eventMaskBit(kEventMouseMove) | eventMaskBit(kEventMouseUp));
        m_canvas->Refresh();
    });
    return 0;
}

// Makes the viewport rectangle current and gives its bounds; false when the
// radar shows no viewport.
bool DlgRadarView::selectViewport(int &l, int &t, int &r, int &b)
{
    if (m_viewport == 0)
        return false;
    m_canvas->SetCurrentHandle(m_viewport);
    return m_canvas->GetCurrentHandle() == m_viewport && m_canvas->GetObjectBounds(l, t, r, b);
}

// The viewport follows the mouse, centred on it, button down or not.
void DlgRadarView::OnCanvasMouseMove(int, int, int x, int y)
{
    platform::guarded(kPlaceMouse, [&] {
        int l = 0, t = 0, r = 0, b = 0;
        if (!selectViewport(l, t, r, b))
            return;
        const int width = r - l;
        const int height = b - t;
        const int left = m_canvas->ToDrawingX(x) - width / 2;
        const int top = m_canvas->ToDrawingY(y) - height / 2;
        m_canvas->SetObjectBounds(left, top, left + width, top + height);
    });
}

void DlgRadarView::OnCanvasMouseUp(int button, int, int, int)
{
    platform::guarded(kPlaceMouse, [&] {
        if (button == kRightButton) {
            m_send(hideRequest());
            // The radar lives in a popup: hiding that is what a right click
            // promises.
            if (window() != this)
                window()->hide();
            return;
        }
        int l = 0, t = 0, r = 0, b = 0;
        if (!selectViewport(l, t, r, b))
            return;
        m_send(relocationRequest(int(l * m_cardZoom), int(t * m_cardZoom)));
    });
}

void DlgRadarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}
