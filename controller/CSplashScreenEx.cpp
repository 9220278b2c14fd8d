/*
 * Shows a bitmap with text over it as a frameless start-up window. Create comes first, because
 * SetBitmap reads the stored style and owner to place the window, and Show and Hide read the style
 * to choose fading. The setters store what paintEvent later draws and then ask for a redraw.
 */
#include "controller/CSplashScreenEx.h"

#include "platform/system/WindowAnimation.h"
#include "platform/system/WorkCount.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <vector>

namespace {
constexpr int kFadeInMs = 500;
constexpr int kFadeOutMs = 200;
} // namespace

CSplashScreenEx::CSplashScreenEx()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Makes the close() calls in Hide() delete the object; the timeout's plain hide() does not.
    setAttribute(Qt::WA_DeleteOnClose);
    m_timeout.setSingleShot(true);
    // After the timeout the window only hides; Hide() still destroys it.
    connect(&m_timeout, &QTimer::timeout, this, [this] { hide(); });
}

CSplashScreenEx::~CSplashScreenEx() = default;

bool CSplashScreenEx::Create(QWidget *parent, const QString *text, int timeoutMs, int style)
{
    m_owner = parent;
    m_text = text ? *text : QString();
    m_timeoutMs = timeoutMs;
    m_style = style;
    setObjectName(QStringLiteral("SplashScreenExClass"));
    resize(0, 0);
    return true;
}

QRegion CSplashScreenEx::regionFromBitmap(const QImage &bitmap, QRgb transparent)
{
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    // RGB32 pixels carry 0xff in the alpha byte, so the key needs it too or no pixel would compare
    // equal.
    const QRgb key = transparent | 0xff000000u;
    std::vector<QRect> runs;
    // Rows top to bottom and runs left to right: the y-x order setRects needs.
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        platform::WorkCount::add(std::uint64_t(image.width()));
        int x = 0;
        while (x < image.width()) {
            // In a row K K A B K, with K the key colour, this loop stops at 2 and the next at 4,
            // giving one run at x 2 of width 2. For the last K both stop at 5, so no empty run is
            // added.
            while (x < image.width() && row[x] == key)
                ++x;
            const int start = x;
            while (x < image.width() && row[x] != key)
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    // One hand-over of all runs: a union per run costs Qt the rectangles
    // it already holds, counted so, and is quadratic on a noisy bitmap.
    QRegion region;
    platform::WorkCount::add(runs.size());
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

bool CSplashScreenEx::SetBitmap(const QImage &bitmap, int red, int green, int blue)
{
    if (bitmap.isNull())
        return false;
    m_bitmap = bitmap;
    // Has to precede the centring, which uses width() and height() as the bitmap's size.
    resize(bitmap.size());
    QPoint pos = this->pos();
    // Screen centring wins when both bits are set. A 400 by 300 bitmap on a 1920 by 1080 screen at
    // 0,0 lands at 760,390. With neither bit the window keeps its position.
    if (m_style & kCenterScreen) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect full = screen->geometry();
            pos = full.topLeft() + QPoint((full.width() - width()) / 2, (full.height() - height()) / 2);
        }
    } else if ((m_style & kCenterParent) && m_owner) {
        const QRect owner = m_owner->frameGeometry();
        pos = owner.topLeft() + QPoint((owner.width() - width()) / 2, (owner.height() - height()) / 2);
    }
    move(pos);
    // One negative component is enough to turn shaping off; a mask from an earlier bitmap is then
    // removed.
    if (red >= 0 && green >= 0 && blue >= 0)
        setMask(regionFromBitmap(bitmap, qRgb(red, green, blue)));
    else
        clearMask();
    return true;
}

void CSplashScreenEx::SetTextFont(const QString &face, int tenthsOfPoint, int style)
{
    m_font = QFont(face);
    // Qt wants a size above zero; 95 gives 9.5 points.
    m_font.setPointSizeF(tenthsOfPoint / 10.0);
    m_font.setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    m_font.setItalic(style & 2);
    m_font.setUnderline(style & 4);
    update();
}

void CSplashScreenEx::SetTextRect(const QRect &rect)
{
    m_textRect = rect;
    update();
}

void CSplashScreenEx::SetTextColor(const QColor &colour)
{
    m_textColour = colour;
    update();
}

void CSplashScreenEx::SetText(const QString &text)
{
    m_text = text;
    // Drawn at once, as start-up goes on without returning to the event loop.
    repaint();
}

void CSplashScreenEx::SetTextFormat(int format)
{
    m_format = format;
    update();
}

void CSplashScreenEx::Show()
{
    if (m_style & kFadeIn)
        platform::AnimateShowHide(1, this, kFadeInMs);
    else
        show();
    // With a timeout of 0 or less no timer starts, so the window does not hide by itself.
    if (m_timeoutMs > 0)
        m_timeout.start(m_timeoutMs);
}

void CSplashScreenEx::Hide()
{
    // During a fade-out the window lives on for a while, and a second click or call in that time
    // must not start another fade and close.
    if (m_hiding)
        return;
    m_hiding = true;
    m_timeout.stop();
    // A window that the timeout has already hidden has nothing to fade and closes at once.
    if ((m_style & kFadeOut) && isVisible()) {
        platform::AnimateShowHide(2, this, kFadeOutMs);
        // The 200 ms of the fade plus 50 ms of slack. As `this` is the context object, the call is
        // dropped if the window is destroyed sooner.
        QTimer::singleShot(kFadeOutMs + 50, this, [this] { close(); });
    } else {
        close();
    }
}

void CSplashScreenEx::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
    p.setFont(m_font);
    p.setPen(m_textColour);
    int flags = 0;
    flags |= (m_format & kFormatCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (m_format & kFormatVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    // The single-line bit overrides word break. The default format, 1 + 4 + 16, centres both ways
    // and wraps.
    if ((m_format & kFormatWordBreak) && !(m_format & kFormatSingleLine))
        flags |= Qt::TextWordWrap;
    p.drawText(m_textRect, flags, m_text);
}

bool CSplashScreenEx::hideOnInput(QEvent *event)
{
    if (!(m_style & kHideOnClick))
        return false;
    event->accept();
    Hide();
    return true;
}

void CSplashScreenEx::mousePressEvent(QMouseEvent *event)
{
    if (!hideOnInput(event))
        QWidget::mousePressEvent(event);
}

void CSplashScreenEx::keyPressEvent(QKeyEvent *event)
{
    if (!hideOnInput(event))
        QWidget::keyPressEvent(event);
}
