#pragma once
// DlgPickZoom: the zoom picker of the popup "fPickerCardZoom". A trackbar of
// 1 to 200 per cent asks for its zoom when it is let go ("Zoom"); "1:1" asks
// for 100. The trackbar never goes below 1 per cent: a zoom of 0 would make
// the card invisible and break every division by the zoom.
#include "editor/PickerRequests.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QSlider;

class DlgPickZoom : public QWidget
{
    Q_OBJECT
public:
    // The canvas zoom of the current card window (1.0 is 100 per cent), or
    // nothing when no card window is current.
    using ZoomSource = std::function<std::optional<double>()>;

    static constexpr int kButtonWidth = 40; // room left of the trackbar for "1:1"

    DlgPickZoom(RequestSender send, ZoomSource activeCardZoom, QWidget *parent = nullptr);
    ~DlgPickZoom() override;

    // With a current card window the trackbar shows its zoom in whole per
    // cent; true when there was one.
    bool SyncFromActiveCard();

    int Position() const;
    QSlider &trackbar() { return *m_trackbar; }
    QPushButton &oneToOneButton() { return *m_oneToOne; }

    void OnTrackReleased();
    void OnOneToOne();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();

    RequestSender m_send;
    ZoomSource m_activeCardZoom;
    QSlider *m_trackbar = nullptr;
    QPushButton *m_oneToOne = nullptr;
};
