/*
 * Shows one tip at a time and remembers where to go on. The first exec() or setVisible(true) runs
 * initDialog(), which decides whether to show at all, picks the tip after the stored one and loads
 * the file, so the tips folder and the forced flag must be set before that. The step buttons go
 * through showTip() and GetTip(), which corrects the index kept in m_current. Closing writes the
 * check box and m_current back through Store(), at most once per dialog.
 */
#include "setup/DlgTipOfTheDay.h"

#include "platform/system/AppPaths.h"
#include "platform/system/Guard.h"
#include "setup/CHtmlStatic.h"
#include "setup/CSymbolButton.h"
#include "setup/TipSettings.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <qdrawutil.h>

#include <climits>

namespace {

const QString kDidYouKnow = QStringLiteral("Did you know...");
const QString kWelcome = QStringLiteral("Welcome");
const QString kTipsMissing = QStringLiteral("Tips file missing:\r\n\r\n%1");

// The dialog's layout in pixels: a shaded strip with the bulb at the left,
// the header and the tip to its right, the buttons below.
constexpr QRect kSide(12, 12, 56, 180);
constexpr QRect kBulb(24, 22, 32, 40);
// The areas meet edge to edge: the strip ends at x 68, where header and tip begin, and strip and
// tip both end at y 192. paintEvent() derives its frame from them.
constexpr QRect kHeader(68, 12, 360, 52);
constexpr QRect kTip(68, 64, 360, 128);

QString markupEscaped(QString text)
{
    // The ampersand goes first; done second, it would also turn a fresh "&lt;" into "&amp;lt;".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    return text;
}

// Our light bulb, drawn at the size of its place so that it stays sharp on
// any screen.
void drawBulb(QPainter &painter, const QRect &place)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = place.width();
    // Sizes follow the width of the place. At 32 by 40 the glass is 25.6 across, and the base
    // takes the other 14.4 of height, starting 1.92 higher so that the two overlap.
    const QRectF glass(place.x() + w * 0.1, place.y(), w * 0.8, w * 0.8);
    QRadialGradient shine(glass.center() - QPointF(w * 0.12, w * 0.12), w * 0.5);
    shine.setColorAt(0, QColor(255, 255, 220));
    shine.setColorAt(1, QColor(250, 210, 40));
    painter.setPen(QPen(QColor(120, 90, 0), 1));
    painter.setBrush(shine);
    painter.drawEllipse(glass);
    const QRectF base(place.x() + w * 0.32, glass.bottom() - w * 0.06, w * 0.36, place.height() - glass.height());
    painter.setBrush(QColor(150, 150, 150));
    painter.setPen(QPen(QColor(70, 70, 70), 1));
    painter.drawRoundedRect(base, 2, 2);
    for (int i = 1; i < 3; ++i) {
        const qreal y = base.top() + base.height() * i / 3.0;
        painter.drawLine(QPointF(base.left(), y), QPointF(base.right(), y));
    }
    painter.restore();
}

} // namespace

DlgTipOfTheDay::DlgTipOfTheDay(const QString &tipsFileName, TipSettings &settings, QWidget *parent)
    : QDialog(parent), m_fileName(tipsFileName), m_folder(platform::AppPaths::resourceFolder() + u"tips/"_qs),
      m_settings(settings), m_showAtStartup(settings.ShowTipsAtStartup())
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setFixedSize(440, 250);

    const auto place = [this](QWidget *w, const char *id, const QRect &r) {
        w->setObjectName(QLatin1String(id));
        w->setGeometry(r);
    };
    m_side = new QWidget(this);
    place(m_side, "1000", kSide);
    m_bulb = new QWidget(this);
    place(m_bulb, "1001", kBulb);
    // Only their places matter: the strip and the bulb are painted.
    m_side->hide();
    m_bulb->hide();
    m_header = new CHtmlStatic(this);
    place(m_header, "1010", kHeader);
    m_tip = new CHtmlStatic(this);
    place(m_tip, "1008", kTip);
    m_startup = new QCheckBox(QStringLiteral("&Show tips at startup"), this);
    place(m_startup, "1007", QRect(12, 208, 200, 24));
    m_previous = new CSymbolButton(this);
    place(m_previous, "1009", QRect(224, 204, 56, 32));
    m_next = new CSymbolButton(this);
    place(m_next, "334", QRect(284, 204, 56, 32));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    place(m_close, "1", QRect(348, 204, 80, 32));
    m_previous->setToolTip(QStringLiteral("<<"));
    m_next->setToolTip(QStringLiteral(">>"));
    m_close->setDefault(true);

    connect(m_next, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnNext(); }); });
    connect(m_previous, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnPrevious(); }); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

// The check box that Store() reads still exists here, because child widgets are deleted after this
// body has run.
DlgTipOfTheDay::~DlgTipOfTheDay()
{
    // Closed without done() (its parent went first): still remember the tip.
    Store();
}

QString DlgTipOfTheDay::tipsPath() const
{
    return m_folder + (m_fileName.isEmpty() ? QStringLiteral("Tips.txt") : m_fileName);
}

int DlgTipOfTheDay::exec()
{
    // Decided before QDialog::exec(), so that a dialog that isn't to be shown never waits unseen
    // in the modal loop.
    initDialog();
    if (!m_show)
        return QDialog::Rejected;
    return QDialog::exec();
}

void DlgTipOfTheDay::setVisible(bool visible)
{
    if (visible) {
        initDialog();
        if (!m_show)
            return;
    }
    QDialog::setVisible(visible);
}

void DlgTipOfTheDay::initDialog()
{
    // exec() gets here twice, directly and through setVisible(). A second run would find the
    // first-time flag set and skip the welcome.
    if (m_initialised)
        return;
    m_initialised = true;
    m_previous->SetSymbol(16, QStringLiteral("Wingdings"), 239);
    m_next->SetSymbol(16, QStringLiteral("Wingdings"), 240);

    m_show = m_showAtStartup || m_forcedShow;
    if (!m_show)
        return;
    m_startup->setChecked(m_showAtStartup);

    const int stored = m_settings.TipNumber();
    m_current = stored;
    // A stored 0 means either that nothing was shown yet or that the welcome came last; the
    // first-time flag tells them apart. So 0 stays 0 at the first showing and becomes 1 later,
    // while a stored 4 becomes 5. INT_MAX is kept, since adding 1 would overflow.
    if (stored > 0 || m_settings.IsNotFirstTimeOpen() != 0)
        m_current = stored == INT_MAX ? stored : stored + 1;
    m_settings.setIsNotFirstTimeOpen(1);

    HtmlFont tipFont = CHtmlStatic::htmlFontOf(font());
    // The height can be negative, so the 2 is added away from zero: -12 becomes -14, and 12
    // becomes 14.
    tipFont.height = tipFont.height < 0 ? tipFont.height - 2 : tipFont.height + 2;
    if (m_tips.Load(tipsPath())) {
        m_last = CountTips();
        const bool allowWelcome = m_current == 0;
        // GetTip() may change m_current: with ten entries, a stored 9 has become 10 and wraps to
        // 1. The header below is chosen from the corrected value.
        GetTip(m_current, m_tipText, allowWelcome);
    } else {
        const QFontMetrics metrics(CHtmlStatic::qFontOf(tipFont, font()));
        const QString path = metrics.elidedText(tipsPath(), Qt::ElideMiddle, m_tip->width() - 4);
        // Escaped after shortening, so that the width is measured on the characters the learner
        // sees.
        m_tipText = kTipsMissing.arg(markupEscaped(path));
        // The shortened path names no file the learner could look for: the
        // whole of it is a tool tip away.
        m_tip->setToolTip(tipsPath());
        m_next->setEnabled(false);
        m_previous->setEnabled(false);
    }

    m_header->SetMargins(10, 10);
    SetHeader(m_current > 0);
    m_tip->SetMargins(10, 20);
    m_tip->setOwnFont(tipFont);
    m_tip->SetHtmlText(m_tipText);
}

bool DlgTipOfTheDay::GetTip(int &index, QString &text, bool allowWelcome) const
{
    if (!allowWelcome && index <= 0)
        index = 1;
    if (index < 0 || index >= m_tips.Count())
        index = 1; // past the end: round again from the first tip after the welcome
    text = m_tips.Tip(index);
    return !text.isEmpty();
}

void DlgTipOfTheDay::SetHeader(bool didYouKnow)
{
    const QColor shadow = palette().color(QPalette::Dark);
    const QString markup = QStringLiteral("<br><b><font size=\"+8\" face=\"Times New Roman\">%1</font></b><br>"
                                          "<font color=\"%2,%3,%4\"><hr size=1></font>")
                               .arg(didYouKnow ? kDidYouKnow : kWelcome)
                               .arg(shadow.red())
                               .arg(shadow.green())
                               .arg(shadow.blue());
    m_header->SetHtmlText(markup);
}

void DlgTipOfTheDay::showTip(int index, bool allowWelcome)
{
    QString text;
    if (!GetTip(index, text, allowWelcome))
        return; // an empty tip leaves the one shown
    // GetTip() has corrected index by now, so Store() will write the tip really shown.
    m_current = index;
    m_tipText = text;
    m_tip->SetHtmlText(text);
}

void DlgTipOfTheDay::OnNext()
{
    if (m_current == 0)
        SetHeader(true);
    int index = m_current + 1;
    // Past the end, 0 goes to showTip(), which turns it into 1 as the welcome isn't allowed: with
    // m_last 9 the order is 8, 9, 1.
    if (index > m_last)
        index = 0;
    showTip(index, false);
}

void DlgTipOfTheDay::OnPrevious()
{
    if (m_current == 0)
        SetHeader(true);
    // The welcome and tip 1 both step back to the last tip.
    const int index = m_current < 2 ? m_last : m_current - 1;
    showTip(index, false);
}

void DlgTipOfTheDay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The frame lies 2 pixels outside the areas, from (10, 10) to (429, 193); right() and bottom()
    // name the last pixel inside.
    const QRect edge(QPoint(kSide.left() - 2, kHeader.top() - 2), QPoint(kHeader.right() + 2, kSide.bottom() + 2));
    qDrawWinPanel(&painter, edge, palette(), true);
    const QColor shadow = palette().color(QPalette::Dark);
    painter.fillRect(m_side->geometry(), shadow);
    drawBulb(painter, m_bulb->geometry());
}

// accept() and reject() both end here, so Close and Escape alike save the tip.
void DlgTipOfTheDay::done(int result)
{
    Store();
    QDialog::done(result);
}

void DlgTipOfTheDay::Store()
{
    // A showing that never became visible leaves the settings as they were.
    if (m_stored || !m_show)
        return;
    // Keeps the destructor from writing a second time after done().
    m_stored = true;
    m_showAtStartup = m_startup->isChecked();
    m_settings.setShowTipsAtStartup(m_showAtStartup);
    m_settings.setTipNumber(m_current);
}
