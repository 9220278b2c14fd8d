#pragma once
// Short notices and plain message boxes for every window. A notice shows
// through UiServices (the program's notice window, DlgTempMessage) and is
// also appended to "ToTray.xml" for a tray companion; while the main window
// is minimised notices are dropped, so as not to disturb.
#include <QPointer>
#include <QString>
#include <QWidget>

class MessageNotifier
{
public:
    MessageNotifier();
    ~MessageNotifier();
    MessageNotifier(const MessageNotifier &) = delete;
    MessageNotifier &operator=(const MessageNotifier &) = delete;

    // The window whose state decides whether notices show; not owned.
    void SetMainWindow(QWidget *window) { m_mainWindow = window; }
    // The tray record file; empty (the default) writes none.
    void SetTrayFile(const QString &path) { m_trayFile = path; }

    // Shows a transient notice for `ms` milliseconds and gives the focus back
    // to `focus` when one is given. `detail`, `kind` and `reserved` are taken
    // and not used. True also when the notice was dropped (minimised).
    bool ShowMessage(const QString &text, const QString &detail = QString(), int kind = 0, int ms = 1000,
                     int reserved = 0, QWidget *focus = nullptr);
    // Closes the current notice window, if any.
    void CloseMessage();
    // A modal box with `text`, then a second with `detail` when it is not
    // empty.
    bool ShowMessageBoxes(const QString &text, const QString &detail = QString());
    // One modal box with `text` and, below it, `detail` (why, which file).
    bool ShowMessageWithDetail(const QString &text, const QString &detail);
    // Appends one tray record. True unless writing failed; a file that cannot
    // be opened is passed over silently (true).
    bool AppendToTrayFile(const QString &text, const QString &title, int icon, int timeout);

    // The record: <ShowMessage><Message><Text>..</Text><Title>..</Title>
    // <Icon>n</Icon><TimeOut>n</TimeOut></Message></ShowMessage>, texts with
    // "&", "<" and ">" escaped as XML wants, so any notice text keeps the
    // file readable.
    static QString TrayRecord(const QString &text, const QString &title, int icon, int timeout);

private:
    QPointer<QWidget> m_mainWindow;
    QString m_trayFile;
};
