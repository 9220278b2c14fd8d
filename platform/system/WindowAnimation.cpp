/*
 * Shows or hides a window by animating its windowOpacity, or switches it at once where it cannot
 * fade. The fade runs from the event loop after AnimateShowHide() has returned, so a window fading
 * out is still visible to the caller.
 */
#include "platform/system/WindowAnimation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace platform {

namespace {

bool canFade(const QWidget *window, int ms)
{
    return ms > 0 && window->isWindow() && QGuiApplication::platformName() != QLatin1String("offscreen")
           && QGuiApplication::platformName() != QLatin1String("minimal");
}

void fade(QWidget *window, qreal from, qreal to, int ms, bool hideAtEnd)
{
    // The window is the animation's parent, so destroying it in mid-fade ends the animation too.
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (hideAtEnd) {
        QPointer<QWidget> guard(window);
        QObject::connect(animation, &QPropertyAnimation::finished, window, [guard] {
            if (guard) {
                guard->hide();
                guard->setWindowOpacity(1.0); // the next show starts opaque
            }
        });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void AnimateShowHide(int mode, QWidget *window, int ms)
{
    if (!window || (mode != 1 && mode != 2))
        return;
    if (!canFade(window, ms)) {
        window->setVisible(mode == 1);
        return;
    }
    if (mode == 1) {
        // Made transparent before show(), or the window would flash opaque before the first step.
        window->setWindowOpacity(0.0);
        window->show();
        fade(window, 0.0, 1.0, ms, false);
    } else {
        // Starts from the present opacity: a window at 0.6 fades from 0.6, without a jump to 1.
        fade(window, window->windowOpacity(), 0.0, ms, true);
    }
}

} // namespace platform
