/*
 * Shows notices and message boxes through the UI services and keeps an XML record of notices for
 * another program. ShowMessage queues a record in m_pendingTray and starts a one-shot timer; when
 * it fires, flushTrayRecords appends the whole buffer to the tray file in one save.
 * AppendToTrayFile uses the same buffer but flushes at once. One trimming function serves both the
 * waiting buffer and the file.
 */
#include "controller/MessageNotifier.h"

#include "controller/DlgTempMessage.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <utility>


namespace {

QString xmlText(const QString &text)
{
    QString out = text;
    // Ampersands go first: replaced last, they would also escape those of the entities made for
    // the angle brackets.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

} // namespace

MessageNotifier::MessageNotifier()
{
    m_trayFlush.setSingleShot(true);
    m_trayFlush.setInterval(kTrayFlushMs);
    QObject::connect(&m_trayFlush, &QTimer::timeout, [this] { flushTrayRecords(); });
}

MessageNotifier::~MessageNotifier()
{
    // The timer goes with this object, so records still waiting would otherwise be lost.
    flushTrayRecords();
    CloseMessage();
}

bool MessageNotifier::ShowMessage(const QString &text, const QString &, int, int ms, int, QWidget *focus)
{
    bool shown = false;
    platform::guarded(301, [&] {
        // m_mainWindow is a QPointer and turns null when the window is destroyed; notices are then
        // shown, not dropped.
        if (m_mainWindow && m_mainWindow->isMinimized()) {
            shown = true;
            return;
        }
        queueTrayRecord(text, QStringLiteral("Message"), 1, 3);
        platform::ui().notice(text, ms);
        if (focus)
            focus->setFocus();
        shown = true;
    });
    return shown;
}

void MessageNotifier::CloseMessage() { DlgTempMessage::closeCurrent(); }

void MessageNotifier::closeNotice(const QString &text)
{
    platform::guarded(302, [&] { platform::ui().closeNotice(text); });
}

bool MessageNotifier::ShowMessageBoxes(const QString &text, const QString &detail)
{
    return platform::guarded(303, [&] {
        platform::ui().message(text);
        if (!detail.isEmpty())
            platform::ui().message(detail);
    });
}

bool MessageNotifier::showMessageWithDetail(const QString &text, const QString &detail)
{
    return platform::guarded(303, [&] { platform::ui().messageWithDetail(text, detail); });
}

QString MessageNotifier::trayRecord(const QString &text, const QString &title, int icon, int timeout)
{
    // This form of arg fills all places in one pass, so a notice text that holds "%2" keeps it and
    // does not take in the title.
    return QStringLiteral("<ShowMessage><Message><Text>%1</Text><Title>%2</Title><Icon>%3</Icon>"
                          "<TimeOut>%4</TimeOut></Message></ShowMessage>")
        .arg(xmlText(text), xmlText(title), QString::number(icon), QString::number(timeout));
}

void MessageNotifier::queueTrayRecord(const QString &text, const QString &title, int icon, int timeout)
{
    if (m_trayFile.isEmpty())
        return;
    // The cut by bytes below may begin inside a record; keepNewestTrayRecords then drops the
    // fragment up to the next record start.
    m_pendingTray += trayRecord(text, title, icon, timeout).toUtf8();
    // A run of notices faster than the reader needs is kept in memory
    // only as far as the file would keep it.
    if (m_pendingTray.size() > kMaxTrayBytes)
        m_pendingTray = keepNewestTrayRecords(m_pendingTray.right(kMaxTrayBytes));
    // A running timer is left alone: restarting it would let a steady run of notices put the save
    // off again and again.
    if (!m_trayFlush.isActive())
        m_trayFlush.start();
}

bool MessageNotifier::AppendToTrayFile(const QString &text, const QString &title, int icon, int timeout)
{
    if (m_trayFile.isEmpty())
        return true;
    // Records already waiting stand ahead of this one in the buffer, so the file keeps their
    // order.
    queueTrayRecord(text, title, icon, timeout);
    return flushTrayRecords();
}

bool MessageNotifier::flushTrayRecords()
{
    m_trayFlush.stop();
    if (m_trayFile.isEmpty() || m_pendingTray.isEmpty())
        return true;
    bool ok = true;
    platform::guarded(301, [&] {
        // The buffer is emptied before the write, so whatever the save returns, a second flush
        // does not write these records again.
        const QByteArray records = std::exchange(m_pendingTray, QByteArray());
        ++m_trayWrites;
        ok = platform::appendAtomically(m_trayFile, records, kMaxTrayBytes, keepNewestTrayRecords);
    });
    return ok;
}

QByteArray MessageNotifier::keepNewestTrayRecords(QByteArray content)
{
    static const QByteArray kRecordStart("<ShowMessage>");
    qsizetype records = content.count(kRecordStart);
    qsizetype from = 0;
    // Each pass moves `from` to the next record start. In content that begins with a record, 203
    // records take three passes and leave `from` at the fourth.
    while (records > kMaxTrayRecords) {
        const qsizetype next = content.indexOf(kRecordStart, from + 1);
        if (next < 0)
            break;
        from = next;
        --records;
    }
    // Whatever stood before the first record kept (a damaged start) goes too.
    const qsizetype first = content.indexOf(kRecordStart, from);
    // Without any record start `first` is -1, and the content comes back unchanged.
    return first > 0 ? content.mid(first) : content;
}
