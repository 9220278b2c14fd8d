/*
 * Offers a zoom of 1 to 200 per cent through a trackbar, with a button for exactly 100, and sends
 * the choice through a callback. In the other direction SyncFromActiveCard asks a second callback
 * for the current zoom and moves the trackbar to it. Either callback may be empty. The controls
 * have no layout; placeControls positions them at construction and on each resize.
 */
#include "editor/DlgPickZoom.h"

#include "editor/PickerTrackbar.h"
#include "platform/system/Guard.h"

#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

using platform::guarded;

namespace {
constexpr int kPlaceTrackReleased = 1762;
constexpr int kPlaceOneToOne = 1763;
constexpr int kOneToOne = 100;
constexpr int kTickStep = 50; // ticks at 50, 100 and 150
} // namespace

DlgPickZoom::DlgPickZoom(RequestSender send, ZoomSource activeCardZoom, QWidget *parent)
    : QWidget(parent)
    , m_send(std::move(send))
    , m_activeCardZoom(std::move(activeCardZoom))
{
    m_oneToOne = new QPushButton(QStringLiteral("1:1"), this);
    m_trackbar = new PickerTrackbar(
        {pickerrequests::kMinZoomPercent, pickerrequests::kMaxZoomPercent, kTickStep, 10, kOneToOne},
        [this] { OnTrackReleased(); }, this);
    connect(m_oneToOne, &QPushButton::clicked, this, [this] { OnOneToOne(); });
    resize(240, 32);
    placeControls();
}

DlgPickZoom::~DlgPickZoom() = default;

int DlgPickZoom::Position() const { return m_trackbar->value(); }

void DlgPickZoom::resizeEvent(QResizeEvent *)
{
    placeControls();
}

void DlgPickZoom::placeControls()
{
    m_oneToOne->setGeometry(0, 0, kButtonWidth, height());
    // At a width of 240 the trackbar gets 200; below 40 it gets 0, not a negative width.
    m_trackbar->setGeometry(kButtonWidth, 0, std::max(width() - kButtonWidth, 0), height());
}

void DlgPickZoom::OnTrackReleased()
{
    guarded(kPlaceTrackReleased, [&] {
        if (m_send)
            m_send(pickerrequests::Zoom(m_trackbar->value()));
    });
}

void DlgPickZoom::OnOneToOne()
{
    guarded(kPlaceOneToOne, [&] {
        if (m_send)
            m_send(pickerrequests::Zoom(kOneToOne));
        m_trackbar->setValue(kOneToOne);
    });
}

bool DlgPickZoom::SyncFromActiveCard()
{
    const std::optional<double> zoom = m_activeCardZoom ? m_activeCardZoom() : std::nullopt;
    if (!zoom)
        return false;
    // The trackbar's range keeps the position within 1 to 200.
    const double percent = std::clamp(*zoom * 100.0, 0.0, double(pickerrequests::kMaxZoomPercent));
    // 1.25 gives 125 and 3.0 gives 200; 0.004 gives 0.4, cut to 0, which the trackbar raises to 1.
    // Clamping before the cast keeps a huge zoom from overflowing the int.
    m_trackbar->setValue(int(percent));
    return true;
}
