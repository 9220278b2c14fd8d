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
    // `released` runs after the trackbar took its final position.
    explicit PickerTrackbar(std::function<void()> released, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_released;
};
