/*
 * Paints a flat push button whose look follows hover, press, focus and disabled state. Mouse,
 * focus and window events feed one flag, m_mouseOver, and a change of it schedules a repaint.
 * paintEvent takes one snapshot of the state and draws background, border, icon and caption from
 * it; the icon step narrows the caption's rectangle, so it has to come before the text. State
 * colours are kept in m_colors, filled from the palette, while border and disabled caption read
 * the palette directly.
 */
#include "platform/widgets/CHoverButton.h"

#include "platform/system/Guard.h"

#include <algorithm>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

using platform::COLORREF;
using platform::fromQColor;
using platform::toQColor;

namespace {
constexpr int kPlacePaint = 1771;
constexpr int kMaxTipWidth = 400; // pixels, as the tool windows' tips were laid out

// The Windows edge of DrawEdge/Draw3dRect: one pixel, `topLeft` along the top
// and left, `bottomRight` along the bottom and right.
void draw3dRect(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to the other colour. In a rectangle 10 wide the top strip covers x 0 to 8 and the
    // right strip x 9.
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

// Measuring and drawing have to use the same flags, or the caption would wrap differently from the
// box measured for it.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic;
// A QFont is sized either in pixels or in points, so each kind has a lower limit of its own.
constexpr int kSmallestCaptionPixels = 8;
constexpr qreal kSmallestCaptionPoints = 6.0;
} // namespace

CHoverButton::CHoverButton(QWidget *parent)
    : CHoverButton(QString(), parent)
{
}

CHoverButton::CHoverButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves arrive only while a button is held, and trackMouse would miss the
    // rest.
    setMouseTracking(true);
    resetColors();
}

CHoverButton::~CHoverButton() = default;

COLORREF CHoverButton::systemColor(SystemColor which) const
{
    const QPalette &p = palette();
    switch (which) {
    case SystemColor::Face: return fromQColor(p.color(QPalette::Button));
    case SystemColor::Text: return fromQColor(p.color(QPalette::ButtonText));
    case SystemColor::Shadow: return fromQColor(p.color(QPalette::Dark));
    case SystemColor::Highlight: return fromQColor(p.color(QPalette::Light));
    }
    return 0;
}

void CHoverButton::resetColors()
{
    const COLORREF face = systemColor(SystemColor::Face);
    const COLORREF text = systemColor(SystemColor::Text);
    // Even entries are backgrounds and odd ones text colours. Each pass writes i and i + 1, so
    // kColorCount has to be even.
    for (int i = 0; i < kColorCount; i += 2) {
        m_colors[i] = face;
        m_colors[i + 1] = text;
    }
}

void CHoverButton::SetCheckMode(bool on)
{
    setCheckable(on);
    update();
}

// A bad index changes nothing. Passing false for repaint lets a caller set several colours and
// update once.
int CHoverButton::SetColor(int index, COLORREF colour, bool repaint)
{
    if (index < 0 || index >= kColorCount)
        return kColorBadIndex;
    m_colors[index] = colour;
    if (repaint)
        update();
    return kColorOk;
}

// Moves the three channels by the same amount, cut to what the channel nearest its limit allows,
// so the differences between them stay. For 200, 240, 100 an amount of 30 is cut to 15 and gives
// 215, 255, 115; -120 is cut to -100 and gives 100, 140, 0. A cut amount still returns kColorOk.
int CHoverButton::OffsetColor(int index, int amount, bool repaint)
{
    if (index < 0 || index >= kColorCount)
        return kColorBadIndex;
    if (amount < -255 || amount > 255)
        return kColorBadAmount;
    const COLORREF colour = m_colors[index];
    // A COLORREF holds red in its lowest byte, then green, then blue.
    const int channels[3] = {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff)};
    int shift = amount;
    for (const int c : channels)
        shift = amount > 0 ? std::min(shift, 255 - c) : std::max(shift, -c);
    m_colors[index] = COLORREF(channels[0] + shift) | (COLORREF(channels[1] + shift) << 8)
                      | (COLORREF(channels[2] + shift) << 16);
    if (repaint)
        update();
    return kColorOk;
}

COLORREF CHoverButton::GetColor(int index) const
{
    return index >= 0 && index < kColorCount ? m_colors[index] : 0;
}

void CHoverButton::SetTooltipText(const QString &text, bool activate)
{
    // A null string leaves the current tip alone; an empty one replaces it, and event() then shows
    // none.
    if (text.isNull())
        return;
    m_tipText = text;
    m_tipActive = activate;
    if (!activate)
        QToolTip::hideText();
}

QString CHoverButton::tipTextForDisplay() const
{
    // Long tips wrap at the tip width instead of running across the screen.
    if (QFontMetrics(QToolTip::font()).horizontalAdvance(m_tipText) <= kMaxTipWidth)
        return m_tipText;
    // The tip becomes rich text here, so it is escaped first and its line ends turned into breaks
    // afterwards; the other way round the breaks would be escaped too. It is also the last
    // argument filled in, so a %1 within it stays as it is.
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(kMaxTipWidth)
        .arg(m_tipText.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

void CHoverButton::freeIcons()
{
    m_icons[0] = QPixmap();
    m_icons[1] = QPixmap();
}

int CHoverButton::SetIconResources(const QString &first, const QString &second)
{
    const QPixmap one(first);
    const QPixmap two = second.isEmpty() ? QPixmap() : QPixmap(second);
    // A second icon that was named but cannot be loaded clears both, rather than leaving the first
    // alone. An unreadable first icon is caught in SetIcon.
    if (!second.isEmpty() && two.isNull()) {
        freeIcons();
        update();
        return kIconUnreadable;
    }
    return SetIcon(one, two);
}

int CHoverButton::SetIcon(const QPixmap &first, const QPixmap &second)
{
    // The old pair goes even if the new first icon is null, so after a failure the button draws no
    // icon.
    freeIcons();
    if (first.isNull()) {
        update();
        return kIconUnreadable;
    }
    m_icons[0] = first;
    m_icons[1] = second;
    update();
    return kIconOk;
}

int CHoverButton::SetIcon(const QPixmap &first, SecondIcon)
{
    if (first.isNull())
        return SetIcon(first);
    QPixmap grey = QPixmap::fromImage(GreyCopy(first.toImage()));
    // DrawIcon sizes a pixmap in device independent pixels, so both icons need the same ratio to
    // appear equally large.
    grey.setDevicePixelRatio(first.devicePixelRatio());
    return SetIcon(first, grey);
}

QImage CHoverButton::GreyCopy(const QImage &image)
{
    // This format holds one QRgb per pixel with colours not multiplied by alpha, so partly
    // transparent pixels can be weighted as they are.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // Black would come out as black again, so it is skipped.
            if (r == 0 && g == 0 && b == 0)
                continue;
            // For 200, 100, 50 the sum is 59.8 + 58.7 + 5.7 = 124.2, cut to 124.
            const int level = int(0.299 * r + 0.587 * g + 0.114 * b);
            row[x] = qRgba(level, level, level, qAlpha(p));
        }
    }
    return out;
}

int CHoverButton::SetCheck(bool checked, bool repaint)
{
    if (!isCheckable())
        return 0;
    setChecked(checked);
    if (repaint)
        update();
    return 0;
}

// --- hover tracking

void CHoverButton::setMouseOver(bool over)
{
    // Mouse moves come here in a stream; without this test each would repaint the button.
    if (m_mouseOver == over)
        return;
    m_mouseOver = over;
    update();
}

// Pressing elsewhere and sliding in does not light the button; a button the
// mouse is already over stays lit while it is pressed.
void CHoverButton::trackMouse(bool inside, bool leftDown)
{
    // Sliding out with the left button held clears m_mouseOver, and sliding back in does not set
    // it again until that button is up.
    if (leftDown && !m_mouseOver)
        return;
    setMouseOver(inside);
}

void CHoverButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    trackMouse(true, QGuiApplication::mouseButtons() & Qt::LeftButton);
}

void CHoverButton::mouseMoveEvent(QMouseEvent *event)
{
    QPushButton::mouseMoveEvent(event);
    // While a button is held, moves keep coming from outside the widget, so the position has to be
    // tested.
    trackMouse(rect().contains(event->position().toPoint()), event->buttons() & Qt::LeftButton);
}

void CHoverButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    setMouseOver(false);
}

void CHoverButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    setMouseOver(false);
}

void CHoverButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Mouse moves no longer reach a disabled button, so the flag is cleared here.
        if (!isEnabled())
            setMouseOver(false);
        break;
    // Colours given through SetColor or OffsetColor do not survive this; the caller has to set
    // them again.
    case QEvent::PaletteChange:
        // The desktop's colours changed: every state colour goes back to them.
        resetColors();
        update();
        break;
    default:
        break;
    }
}

bool CHoverButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        setMouseOver(false);
        break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        if (m_tipActive && !m_tipText.isEmpty())
            QToolTip::showText(help->globalPos(), tipTextForDisplay(), this, rect());
        else
            QToolTip::hideText();
        // Returning without the base call keeps QWidget from handling the tip with its own toolTip
        // text.
        return true;
    }
    default:
        break;
    }
    return QPushButton::event(event);
}

// --- drawing

CHoverButton::DrawState CHoverButton::currentState() const
{
    DrawState s;
    s.rect = rect();
    // A checked button counts as pressed even when nobody holds it down.
    s.pressed = isCheckable() ? (isDown() || isChecked()) : isDown();
    s.focused = hasFocus();
    s.disabled = !isEnabled();
    s.over = m_mouseOver;
    return s;
}

void CHoverButton::paintEvent(QPaintEvent *)
{
    platform::guarded(kPlacePaint, [&] {
        QPainter painter(this);
        const DrawState state = currentState();
        DrawBackground(painter, state);
        DrawBorder(painter, state);
        QRect captionRect = state.rect;
        if (!m_icons[0].isNull())
            DrawIcon(painter, state, captionRect);
        if (!text().isEmpty())
            DrawText(painter, state, captionRect);
    });
}

void CHoverButton::DrawBackground(QPainter &painter, const DrawState &state)
{
    // Hover and press share one colour and win over focus. DrawText chooses its colour by the same
    // order, so the two stay a pair.
    const int index = state.over || state.pressed ? kBackHover : state.focused ? kBackFocus : kBackNormal;
    painter.fillRect(state.rect, toQColor(m_colors[index]));
}

void CHoverButton::DrawBorder(QPainter &painter, const DrawState &state)
{
    const QColor shadow = toQColor(systemColor(SystemColor::Shadow));
    const QColor highlight = toQColor(systemColor(SystemColor::Highlight));
    // Shadow at the top left looks sunken, the reverse raised. With neither press nor hover no
    // border is drawn, even with the focus.
    if (state.pressed)
        draw3dRect(painter, state.rect, shadow, highlight);
    else if (state.over)
        draw3dRect(painter, state.rect, highlight, shadow);
}

void CHoverButton::DrawIcon(QPainter &painter, const DrawState &state, QRect &captionRect)
{
    // On a checkable button hover alone does not light the icon, so the second icon marks the
    // unchecked state. Without a second icon the first serves in every state.
    const bool lit = isCheckable() ? state.pressed : (state.over || state.pressed);
    const QPixmap &icon = lit || m_icons[1].isNull() ? m_icons[0] : m_icons[1];
    // A pixmap 32 pixels wide with a ratio of 2 takes up 16 here.
    const QSize size = icon.deviceIndependentSize().toSize();
    QPoint at;
    if (!text().isEmpty()) {
        at.setX(state.rect.left() + kImageOrigin.x());
        // The caption keeps the icon's margin from the right edge as well,
        // and one pixel more for the raised copy a disabled caption draws.
        captionRect.setLeft(captionRect.left() + size.width() + kImageOrigin.x());
        // Were the margin 4, a 16 wide icon in a rectangle from 0 to 99 would leave the caption 20
        // to 94.
        captionRect.setRight(captionRect.right() - kImageOrigin.x() - 1);
    } else {
        at.setX(state.rect.left() + (state.rect.width() - size.width()) / 2);
    }
    at.setY(state.rect.top() + (state.rect.height() - size.height()) / 2);
    // DrawText makes the same test, so icon and caption shift together; on a checkable button
    // neither moves.
    if (state.pressed && !isCheckable())
        at += kPressedOffset;
    if (state.disabled) {
        QStyleOption option;
        option.initFrom(this);
        painter.drawPixmap(at, style()->generatedIconPixmap(QIcon::Disabled, icon, &option));
    } else {
        painter.drawPixmap(at, icon);
    }
}

void CHoverButton::DrawText(QPainter &painter, const DrawState &state, QRect captionRect)
{
    if (state.pressed && !isCheckable())
        captionRect.translate(kPressedOffset);
    // A word longer than the room beside the icon would be cut at the
    // button's edge: the caption gets smaller until it fits, down to a size
    // that still reads.
    QFont captionFont = font();
    painter.setFont(captionFont);
    QRect measured = painter.boundingRect(captionRect, kTextFlags, text());
    // Wrapping takes care of several words, so it is a single long one that exceeds the width.
    // Eight steps at most take 12 points down to 8; a 9 point font stops at 6 after six steps, and
    // a 12 pixel one at 8 after four.
    for (int step = 0; step < 8 && measured.width() > captionRect.width(); ++step) {
        if (captionFont.pixelSize() > 0) {
            if (captionFont.pixelSize() <= kSmallestCaptionPixels)
                break;
            captionFont.setPixelSize(captionFont.pixelSize() - 1);
        } else {
            if (captionFont.pointSizeF() <= kSmallestCaptionPoints)
                break;
            captionFont.setPointSizeF(captionFont.pointSizeF() - 0.5);
        }
        painter.setFont(captionFont);
        measured = painter.boundingRect(captionRect, kTextFlags, text());
    }
    // The flags align the text to the top, so only the measured size is kept and the box is
    // centred in both directions.
    QRect centred(QPoint(0, 0), measured.size());
    centred.moveCenter(captionRect.center());
    if (state.disabled) {
        painter.setPen(toQColor(systemColor(SystemColor::Highlight)));
        // The light copy goes one pixel down and right and has to be drawn first, so that the dark
        // one lies over it and the caption looks engraved.
        painter.drawText(centred.translated(1, 1), kTextFlags, text());
        painter.setPen(toQColor(systemColor(SystemColor::Shadow)));
        painter.drawText(centred, kTextFlags, text());
        return;
    }
    const int index = state.over || state.pressed ? kTextHover : state.focused ? kTextFocus : kTextNormal;
    painter.setPen(toQColor(m_colors[index]));
    painter.drawText(centred, kTextFlags, text());
}
