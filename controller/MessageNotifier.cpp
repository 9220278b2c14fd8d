#include "controller/MessageNotifier.h"

#include "controller/DlgTempMessage.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QFile>
#include <QFileInfo>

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

void MessageNotifier::CloseMessage() { DlgTempMessage::CloseCurrent(); }

bool MessageNotifier::ShowMessageBoxes(const QString &text, const QString &detail)
{
    return platform::guarded(303, [&] {
        platform::ui().message(text);
        if (!detail.isEmpty())
            platform::ui().message(detail);
    });
}

bool MessageNotifier::ShowMessageWithDetail(const QString &text, const QString &detail)
{
    return platform::guarded(303, [&] { platform::ui().messageWithDetail(text, detail); });
}

QString MessageNotifier::TrayRecord(const QString &text, const QString &title, int icon, int timeout)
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
        // Never block on a pipe or write through a folder of that name.
        const QFileInfo info(m_trayFile);
        if (info.exists() && !info.isFile())
            return;
        QFile file(m_trayFile);
        // An append-only record for another program: it is never rewritten,
        // so the atomic replace of our own files does not apply.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray record = TrayRecord(text, title, icon, timeout).toUtf8();
        ok = file.write(record) == record.size();
    });
    return ok;
}
