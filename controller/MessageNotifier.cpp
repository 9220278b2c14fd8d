#include "controller/MessageNotifier.h"

#include "controller/DlgTempMessage.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"


namespace {

QString xmlText(const QString &text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

} // namespace

MessageNotifier::MessageNotifier() = default;

MessageNotifier::~MessageNotifier() { CloseMessage(); }

bool MessageNotifier::ShowMessage(const QString &text, const QString &, int, int ms, int, QWidget *focus)
{
    bool shown = false;
    platform::guarded(301, [&] {
        if (m_mainWindow && m_mainWindow->isMinimized()) {
            shown = true;
            return;
        }
        AppendToTrayFile(text, QStringLiteral("Message"), 1, 3);
        platform::ui().notice(text, ms);
        if (focus)
            focus->setFocus();
        shown = true;
    });
    return shown;
}

void MessageNotifier::CloseMessage() { DlgTempMessage::closeCurrent(); }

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
    return QStringLiteral("<ShowMessage><Message><Text>%1</Text><Title>%2</Title><Icon>%3</Icon>"
                          "<TimeOut>%4</TimeOut></Message></ShowMessage>")
        .arg(xmlText(text), xmlText(title), QString::number(icon), QString::number(timeout));
}

bool MessageNotifier::AppendToTrayFile(const QString &text, const QString &title, int icon, int timeout)
{
    if (m_trayFile.isEmpty())
        return true;
    bool ok = true;
    platform::guarded(301, [&] {
        const QByteArray record = trayRecord(text, title, icon, timeout).toUtf8();
        ok = platform::appendAtomically(m_trayFile, record, kMaxTrayBytes, keepNewestTrayRecords);
    });
    return ok;
}

QByteArray MessageNotifier::keepNewestTrayRecords(QByteArray content)
{
    static const QByteArray kRecordStart("<ShowMessage>");
    qsizetype records = content.count(kRecordStart);
    qsizetype from = 0;
    while (records > kMaxTrayRecords) {
        const qsizetype next = content.indexOf(kRecordStart, from + 1);
        if (next < 0)
            break;
        from = next;
        --records;
    }
    // Whatever stood before the first record kept (a damaged start) goes too.
    const qsizetype first = content.indexOf(kRecordStart, from);
    return first > 0 ? content.mid(first) : content;
}
