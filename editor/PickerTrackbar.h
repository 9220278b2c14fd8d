#pragma once
// PickerTrackbar: the horizontal trackbar of the zoom and idea width
// pickers. It reports "released" when the mouse lets it go, as the popups'
// trackbars always did, and after a key moved it, so that it can be worked
// from the keyboard too. Dragging alone reports nothing.
#include <QSlider>

#include <functional>

class PickerTrackbar : public QSlider
{
public:
    // The positions a picker's trackbar runs over, its ticks and page step,
    // and where it starts.
    struct Scale
    {
        int minimum, maximum, tickStep, pageStep, start;
    };

    // `released` runs after the trackbar took its final position.
    PickerTrackbar(const Scale &scale, std::function<void()> released, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_released;
};
