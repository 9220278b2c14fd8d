/*
 * Makes a label behave as a hyperlink. The first show, or the owner earlier, calls Attach, which
 * pairs text with target, sizes the control and sets its tooltip. Pointer events and clicks change
 * the hover and visited flags, and updateLook turns these into colour and underline, so it has to
 * follow each change of them. A click opens the target, and a result of 32 or less leads to a beep
 * and a message box.
 */
#include "setup/CLinkStatic.h"

#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "setup/LinkTarget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>

namespace {

struct ErrorEntry
{
    int code;
    const char *text;
};

// The shell's result codes and what they tell the learner.
constexpr ErrorEntry kErrors[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

} // namespace

CLinkStatic::CLinkStatic(QWidget *parent) : CLinkStatic(QString(), parent) {}

CLinkStatic::CLinkStatic(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // A static control keeps its top-left corner unless told otherwise.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    updateLook();
}

// The target is filled from the text first, then an empty text from the target; if both are empty
// they stay so.
void CLinkStatic::Attach()
{
    m_attached = true;
    if (m_target.isEmpty())
        m_target = text();
    if (text().isEmpty())
        setText(m_target);
    // Replaces a mode set earlier, so SetUnderline has to come after Attach to last.
    m_underline = -1;
    updateLook();
    SizeToText();
    setToolTip(m_target);
}

void CLinkStatic::showEvent(QShowEvent *event)
{
    // A control can be shown many times, and the flag limits the set-up to once.
    if (!m_attached)
        Attach();
    QLabel::showEvent(event);
}

// Before Attach only the target is stored, as Attach does the sizing and the tooltip itself.
void CLinkStatic::SetUrl(const QString &target)
{
    m_target = target;
    if (m_attached) {
        SizeToText();
        setToolTip(m_target);
    }
}

void CLinkStatic::SetUnderline(int mode)
{
    if (mode == m_underline)
        return;
    m_underline = mode;
    updateLook();
}

// Hovering outranks visited, so a visited link also turns red under the pointer.
QColor CLinkStatic::CurrentColor() const
{
    return QColor::fromRgba(m_hovering ? kHoverColor : m_visited ? kVisitedColor : kLinkColor);
}

void CLinkStatic::updateLook()
{
    QFont f = font();
    f.setUnderline(m_underline == 1 || (m_underline == -1 && m_hovering));
    setFont(f);
    // A greyed link keeps the desktop's greyed text, so it reads as off.
    QPalette p = palette();
    // Active and Inactive get the same colour, so the link looks alike whether or not its window
    // has the focus.
    p.setColor(QPalette::Active, QPalette::WindowText, CurrentColor());
    p.setColor(QPalette::Inactive, QPalette::WindowText, CurrentColor());
    p.setColor(QPalette::Disabled, QPalette::WindowText, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    setPalette(p);
}

// With an old left edge of 10 and width of 100, a new width of 60 gives a left edge of 10 + 50 -
// 30 = 30 when centred, 10 + 100 - 60 = 50 when right-aligned, and 10 otherwise. Bottom alignment
// is not treated apart and keeps the top.
QRect CLinkStatic::anchoredGeometry(const QRect &old, const QSize &size, Qt::Alignment alignment)
{
    int left = old.x();
    if (alignment & Qt::AlignHCenter)
        left = old.x() + old.width() / 2 - size.width() / 2;
    else if (alignment & Qt::AlignRight)
        left = old.x() + old.width() - size.width();
    int top = old.y();
    if (alignment & Qt::AlignVCenter)
        top = old.y() + old.height() / 2 - size.height() / 2;
    return QRect(QPoint(left, top), size);
}

void CLinkStatic::SizeToText()
{
    if (!m_autoSize)
        return;
    // Measured as underlined whatever the present state, so the size does not depend on hovering.
    QFont underlined = font();
    underlined.setUnderline(true);
    const QSize textSize = QFontMetrics(underlined).size(Qt::TextShowMnemonic, text());
    // What frame and contents margins take up, added back so that the text itself gets its full
    // size.
    const QSize borders = size() - contentsRect().size();
    setGeometry(anchoredGeometry(geometry(), textSize + borders, alignment()));
}

int CLinkStatic::OpenUrl(const QString &target) { return linktarget::Open(target); }

// The unknown-error text stands unless a table row matches: code 4 gives "Unknown Error (4)
// occurred."
QString CLinkStatic::ErrorText(int code)
{
    QString entry = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    for (const ErrorEntry &e : kErrors)
        if (e.code == code)
            entry = QString::fromLatin1(e.text);
    return QStringLiteral("Unable to open hyperlink:\n\n") + entry;
}

void CLinkStatic::ReportError(int code)
{
    platform::ui().messageBox(ErrorText(code), QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void CLinkStatic::Click()
{
    // Needed because Click is public and can be called directly, without a mouse event.
    if (!isEnabled())
        return;
    // Hovering outranks visited in CurrentColor, so without this the link would stay red after the
    // click until the pointer left.
    m_hovering = false;
    const int result = OpenUrl(m_target.isEmpty() ? text() : m_target);
    // Set from this attempt alone: a failure turns a link visited before back to unvisited.
    m_visited = result > 32;
    // Comes before the error report, so the new colour is set before the box is asked for.
    updateLook();
    if (!m_visited) {
        QApplication::beep();
        ReportError(result);
    }
}

void CLinkStatic::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    updateLook();
    QLabel::enterEvent(event);
}

void CLinkStatic::leaveEvent(QEvent *event)
{
    m_hovering = false;
    updateLook();
    QLabel::leaveEvent(event);
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent *event)
{
    platform::guarded(0, [&] {
        // Qt sends the release to the widget that was pressed even if the pointer has moved off,
        // so the rectangle test lets the user drag away to cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Click();
    });
}
