/*
 * Shows marked-up text and opens the links in it. The setters store text, colours, margins and
 * font and ask for a repaint; the paint handler lays the text out afresh, draws the pieces and
 * rules, and keeps the link areas. The mouse handlers look positions up in those areas, so links
 * react only once a paint has placed them. A left-button release on a link goes to OpenLink, which
 * runs a registered command or hands the target to linktarget::Open.
 */
#include "setup/CHtmlStatic.h"

#include "platform/system/Guard.h"
#include "setup/CHtmlColor.h"
#include "setup/LinkTarget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

// Measures with the fonts the widget paints with. One font's metrics are
// kept, as consecutive words of a run share their font.
class QtMeasurer final : public HtmlTextMeasurer
{
public:
    explicit QtMeasurer(const QFont &base) : m_base(base) {}

    HtmlFontMetrics Metrics(const HtmlFont &font) override
    {
        const QFontMetrics &fm = metricsOf(font);
        return {fm.height(), fm.ascent(), fm.descent()};
    }
    int Width(const HtmlFont &font, const QString &text) override { return metricsOf(font).horizontalAdvance(text); }

private:
    // The reference given back holds only until a call with a different font replaces the metrics.
    const QFontMetrics &metricsOf(const HtmlFont &font)
    {
        // The empty optional is tested first, since before the first call m_font is only a default
        // value that no metrics belong to.
        if (!m_metrics || !(m_font == font)) {
            m_font = font;
            m_metrics.emplace(CHtmlStatic::qFontOf(font, m_base));
        }
        return *m_metrics;
    }

    // Supplies what an HtmlFont leaves open, such as the family when its face is empty.
    QFont m_base;
    HtmlFont m_font;
    std::optional<QFontMetrics> m_metrics;
};

} // namespace

CHtmlStatic::CHtmlStatic(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true); // the hand shows over links without a button held
    Reset();
}

CHtmlStatic::~CHtmlStatic() = default;

// Margins, own font and registered commands are left alone. The links are dropped at once because
// the next paint comes later, and a click before it must not open a link of the old text.
void CHtmlStatic::Reset()
{
    m_bkColor = platform::fromQColor(palette().color(QPalette::Base));
    m_textColor = platform::fromQColor(palette().color(QPalette::Text));
    m_links.clear();
    setOverLink(false);
}

void CHtmlStatic::SetHtmlText(const QString &text)
{
    // Resetting discards colours set earlier, so SetBkColor and SetTextColor belong after this
    // call.
    Reset();
    m_text = text;
    update();
}

platform::COLORREF CHtmlStatic::SetBkColor(platform::COLORREF color)
{
    // update() only schedules a paint, so the new colour is in place by the time it runs.
    update();
    return std::exchange(m_bkColor, color);
}

platform::COLORREF CHtmlStatic::SetBkColor(const QString &color) { return SetBkColor(CHtmlColor(color).GetColor()); }

platform::COLORREF CHtmlStatic::SetTextColor(platform::COLORREF color)
{
    update();
    return std::exchange(m_textColor, color);
}

platform::COLORREF CHtmlStatic::SetTextColor(const QString &color)
{
    return SetTextColor(CHtmlColor(color).GetColor());
}

void CHtmlStatic::SetMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
    update();
}

void CHtmlStatic::setOwnFont(const HtmlFont &font)
{
    m_ownFont = font;
    m_ownFontSet = true;
    update();
}

HtmlFont CHtmlStatic::startFont() const { return m_ownFontSet ? m_ownFont : htmlFontOf(font()); }

HtmlFont CHtmlStatic::htmlFontOf(const QFont &font)
{
    HtmlFont f;
    f.face = font.family();
    // Sizes are pinned to 96 DPI, so a point is 4/3 of a pixel everywhere.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    // 12 points become 12 * 96 / 72 = 16 pixels, stored as -16. The floor of 1 keeps the height
    // from being 0, which qFontOf reads as no size given.
    f.height = -std::max(1, pixels);
    f.weight = font.bold() ? 700 : 400;
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

// Starts from a copy of `base`, so an empty face keeps its family and a height of 0 its size. The
// sign of the height is dropped: -16 and 16 both give 16 pixels.
QFont CHtmlStatic::qFontOf(const HtmlFont &font, const QFont &base)
{
    QFont f(base);
    if (!font.face.isEmpty())
        f.setFamily(font.face);
    // A height of 0 means "the usual size" in a font description.
    if (font.height != 0)
        f.setPixelSize(std::max(1, std::abs(font.height)));
    f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

HtmlLayout CHtmlStatic::Layout() const
{
    HtmlLayoutParams params;
    params.client = rect();
    params.leftMargin = m_leftMargin;
    params.rightMargin = m_rightMargin;
    params.font = startFont();
    params.textColor = m_textColor;
    params.bkColor = m_bkColor;
    // The same base font is used by paintEvent, so the widths measured here are those of the text
    // drawn.
    QtMeasurer measurer(font());
    return layOutHtml(m_text, params, measurer);
}

void CHtmlStatic::paintEvent(QPaintEvent *)
{
    platform::guarded(0, [&] {
        QPainter painter(this);
        painter.fillRect(rect(), platform::toQColor(m_bkColor));
        HtmlLayout layout = Layout();
        for (const HtmlTextPiece &piece : layout.pieces) {
            const QFont f = qFontOf(piece.font, font());
            const QFontMetrics fm(f);
            const QRect cell(piece.pos, QSize(piece.width, piece.height));
            // The whole widget is already filled with m_bkColor, so only pieces with another
            // background need a fill.
            if (piece.bkColor != m_bkColor)
                painter.fillRect(cell, platform::toQColor(piece.bkColor));
            painter.setFont(f);
            painter.setPen(platform::toQColor(piece.textColor));
            // drawText takes the baseline, while pos is the top of the cell: with a top of 10 and
            // an ascent of 12 the text is drawn at 22.
            painter.drawText(QPoint(piece.pos.x(), piece.pos.y() + fm.ascent()), piece.text);
        }
        for (const HtmlRule &rule : layout.rules)
            painter.fillRect(rule.rect, platform::toQColor(rule.color));
        // Built afresh on every paint: the areas are those of what is shown.
        m_links = std::move(layout.links);
    });
}

// The pointer leads into m_links and is valid only until the next paint or Reset. Where areas
// overlap, the first in the list wins.
const HtmlLinkArea *CHtmlStatic::linkAt(const QPoint &pos) const
{
    for (const HtmlLinkArea &link : m_links)
        if (link.rect.contains(pos))
            return &link;
    return nullptr;
}

void CHtmlStatic::setOverLink(bool over)
{
    // Mouse moves arrive in streams, so nothing is done unless the state changes.
    if (over == m_overLink)
        return;
    m_overLink = over;
    if (over) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
        update();
    }
}

void CHtmlStatic::mouseMoveEvent(QMouseEvent *event)
{
    setOverLink(linkAt(event->position().toPoint()) != nullptr);
    QWidget::mouseMoveEvent(event);
}

void CHtmlStatic::leaveEvent(QEvent *event)
{
    setOverLink(false);
    QWidget::leaveEvent(event);
}

void CHtmlStatic::mouseReleaseEvent(QMouseEvent *event)
{
    platform::guarded(0, [&] {
        if (event->button() != Qt::LeftButton)
            return;
        if (const HtmlLinkArea *link = linkAt(event->position().toPoint())) {
            const QString target = link->target; // opening may repaint and rebuild the list
            OpenLink(target);
        }
    });
}

// Registering a name again, in any case, replaces its earlier command.
void CHtmlStatic::setAppCommand(const QString &name, std::function<void()> command)
{
    m_appCommands.insert(name.toLower(), std::move(command));
}

bool CHtmlStatic::OpenLink(const QString &target)
{
    const QString t = linktarget::Unquoted(target);
    if (t.startsWith(QStringLiteral("APP:"), Qt::CaseInsensitive)) {
        // mid(4) drops "APP:", so "APP:Next" looks up "next", matching the lower-case keys.
        const auto it = m_appCommands.constFind(t.mid(4).toLower());
        // The end test must come first, as the end iterator cannot be dereferenced. An empty
        // function counts as unregistered, since calling it would throw.
        if (it == m_appCommands.constEnd() || !*it)
            return false;
        (*it)();
        return true;
    }
    // Results up to 32 are failures, answered with a beep and false.
    if (linktarget::Open(t) > 32)
        return true;
    QApplication::beep();
    return false;
}
