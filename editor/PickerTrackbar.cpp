/*
 * A slider set up from a Scale that calls back once a move is finished: both release handlers let
 * QSlider act first, then run the callback if there is one.
 */
#include "editor/PickerTrackbar.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
bool movesTrackbar(int key)
{
    switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return true;
    default:
        return false;
    }
}
} // namespace

PickerTrackbar::PickerTrackbar(const Scale &scale, std::function<void()> released, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_released(std::move(released))
{
    setTickPosition(QSlider::TicksBelow);
    // The range must precede setValue, which would otherwise cut the start to QSlider's default 0
    // to 99.
    setRange(scale.minimum, scale.maximum);
    setTickInterval(scale.tickStep);
    setPageStep(scale.pageStep);
    setValue(scale.start);
}

void PickerTrackbar::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_released)
        m_released();
}

void PickerTrackbar::keyReleaseEvent(QKeyEvent *event)
{
    QSlider::keyReleaseEvent(event);
    // A held key sends repeated releases; skipping those gives one report, when the key is really
    // let go.
    if (!event->isAutoRepeat() && movesTrackbar(event->key()) && m_released)
        m_released();
}
