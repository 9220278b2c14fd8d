#pragma once
// Short notices and plain message boxes for every window. A notice shows
// through UiServices (the program's notice window, DlgTempMessage) and is
// also appended to "ToTray.xml" for a tray companion (its newest
// kMaxTrayRecords records are kept); while the main window
// is minimised notices are dropped, so as not to disturb.
//
// The records of notices shown in a row are gathered and saved together
// kTrayFlushMs after the first of them (and when the notifier goes): each
// save rewrites the whole file, so one save per notice would cost a full
// rewrite and sync for every line a busy run shows.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class MessageNotifier
{
public:
    static constexpr qsizetype kMaxTrayRecords = 200;
    static constexpr qint64 kMaxTrayBytes = 4 << 20; // a larger file starts anew
    static constexpr int kTrayFlushMs = 2000;

    MessageNotifier();
    ~MessageNotifier();
    MessageNotifier(const MessageNotifier &) = delete;
    MessageNotifier &operator=(const MessageNotifier &) = delete;

    // The window whose state decides whether notices show; not owned.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // The tray record file; empty (the default) writes none.
    void setTrayFile(const QString &path) { m_trayFile = path; }

    // Shows a transient notice for `ms` milliseconds and gives the focus back
    // to `focus` when one is given. `detail`, `kind` and `reserved` are taken
    // and not used. True also when the notice was dropped (minimised).
    bool ShowMessage(const QString &text, const QString &detail = QString(), int kind = 0, int ms = 1000,
                     int reserved = 0, QWidget *focus = nullptr);
    // Closes the current notice window, if any.
    void CloseMessage();
    // Closes the notice showing `text` (its work has ended); any other
    // notice stays.
    void closeNotice(const QString &text);
    // A modal box with `text`, then a second with `detail` when it is not
    // empty.
    bool ShowMessageBoxes(const QString &text, const QString &detail = QString());
    // One modal box with `text` and, below it, `detail` (why, which file).
    bool showMessageWithDetail(const QString &text, const QString &detail);
    // Appends one tray record by the atomic save's rule, dropping the oldest
    // records past kMaxTrayRecords, together with any records still waiting.
    // False when it could not be saved (also when the name holds something
    // else than a regular file, never written).
    bool AppendToTrayFile(const QString &text, const QString &title, int icon, int timeout);
    // Saves the records of the notices shown since the last save, if any.
    // False when they could not be saved (they are dropped then: the tray
    // file is a courtesy to another program, never worth a retry loop).
    bool flushTrayRecords();
    // How many times the tray file was saved.
    int trayWrites() const { return m_trayWrites; }

    // The record: <ShowMessage><Message><Text>..</Text><Title>..</Title>
    // <Icon>n</Icon><TimeOut>n</TimeOut></Message></ShowMessage>, texts with
    // "&", "<" and ">" escaped as XML wants, so any notice text keeps the
    // file readable.
    static QString trayRecord(const QString &text, const QString &title, int icon, int timeout);
    // `content` from its kMaxTrayRecords-th newest record on. O(size).
    static QByteArray keepNewestTrayRecords(QByteArray content);

private:
    void queueTrayRecord(const QString &text, const QString &title, int icon, int timeout);

    QPointer<QWidget> m_mainWindow;
    QString m_trayFile;
    QByteArray m_pendingTray; // records not yet saved, oldest first
    QTimer m_trayFlush;
    int m_trayWrites = 0;
};
