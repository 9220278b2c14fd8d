#include "controller/DlgTempMessage.h"

#include "platform/system/Clock.h"
#include "platform/system/Guard.h"
#include "platform/system/RichTextMeasure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTextEdit>

namespace {

QPointer<DlgTempMessage> g_current;
DlgTempMessage::WorkFinder g_workFinder;

// The text control is laid out on a large fixed area, so that the measured
// extent of the text, not the window, decides the size.
constexpr int kLayoutArea = 1000;
constexpr int kExtraHeight = 20;

} // namespace

DlgTempMessage::DlgTempMessage(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_edit = new QTextEdit(this);
    m_edit->setReadOnly(true);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setTextInteractionFlags(Qt::NoTextInteraction);
    m_edit->setGeometry(0, 0, kLayoutArea, kLayoutArea);
    m_edit->viewport()->installEventFilter(this);
    m_countdown.setObjectName(QStringLiteral("countdown"));
    m_countdown.setInterval(kTickMs);
    connect(&m_countdown, &QTimer::timeout, this, [this] { platform::guarded(513, [this] { OnTimer(); }); });
}

DlgTempMessage::~DlgTempMessage() = default;

void DlgTempMessage::ShowTempText(const QString &text, int ms)
{
    m_given = text;
    platform::guarded(518, [&] {
        m_visible = true;
        m_edit->setPlainText(text);
        int w = 0;
        int h = 0;
        platform::MeasureRichEditText(w, h, m_edit);
        resize(std::max(w, 1), h + kExtraHeight);
        placeBesideWork();
        raise();
        m_duration = ms;
        m_startedMs = platform::SteadyClock::instance().nowMs();
        m_countdown.start();
    });
}

// The frame of the modal dialog the learner is answering, when one is open.
QRect DlgTempMessage::openModalFrame() const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == this || !modal->isVisible())
        return QRect();
    return modal->frameGeometry();
}

bool DlgTempMessage::covers(const QRect &modal) const { return !modal.isEmpty() && frameGeometry().intersects(modal); }

// Beside the card's work, so the notice is read where the learner looks
// without hiding what it is about; without a card, in the status corner of
// the owner window's card area. Never over an open modal dialog.
void DlgTempMessage::placeBesideWork()
{
    QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    NoticeSurroundings around;
    around.screen = screen ? screen->availableGeometry() : QRect();
    around.window = anchor ? anchor->frameGeometry() : QRect();
    if (anchor)
        if (const QMdiArea *cards = anchor->findChild<QMdiArea *>(); cards && cards->isVisible())
            around.documents = QRect(cards->mapToGlobal(QPoint(0, 0)), cards->size());
    if (g_workFinder) {
        const WorkOnScreen work = g_workFinder();
        around.work = work.view;
        around.covered = work.objects;
    }
    around.modal = openModalFrame();
    m_placedBesideModal = around.modal;
    move(placeNotice(around, size()).topLeft());
}

// A modal dialog opened or moved since the notice was placed: the notice
// moves off it, and stays hidden while no place on the screen is free of it.
void DlgTempMessage::keepOffModalDialog()
{
    const QRect modal = openModalFrame();
    if (modal != m_placedBesideModal)
        placeBesideWork();
    const bool over = covers(modal);
    if (over && isVisible())
        hide();
    else if (!over && !isVisible())
        show();
}

QString DlgTempMessage::Text() const { return m_edit->toPlainText(); }

void DlgTempMessage::OnTimer()
{
    if (platform::SteadyClock::instance().nowMs() - m_startedMs <= m_duration) {
        keepOffModalDialog();
        return;
    }
    m_countdown.stop();
    m_visible = false;
    hide();
}

bool DlgTempMessage::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the text ends the notice on the next tick.
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonPress)
        m_duration = 0;
    return QWidget::eventFilter(watched, event);
}

void DlgTempMessage::closeEvent(QCloseEvent *event)
{
    m_visible = false;
    m_countdown.stop();
    QWidget::closeEvent(event);
}

DlgTempMessage *DlgTempMessage::Present(const QString &text, int ms, QWidget *owner)
{
    closeCurrent();
    auto *window = new DlgTempMessage(owner);
    g_current = window;
    window->ShowTempText(text, ms);
    if (!window->covers(window->openModalFrame())) {
        window->show();
        window->repaint();
    }
    return window;
}

void DlgTempMessage::closeCurrent()
{
    platform::guarded(302, [] { delete g_current.data(); });
}

DlgTempMessage *DlgTempMessage::Current() { return g_current.data(); }

void DlgTempMessage::setWorkFinder(WorkFinder finder) { g_workFinder = std::move(finder); }
