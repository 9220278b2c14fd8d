#pragma once
// Named messages between the user's running programs, in place of the
// registered window messages of the desktop they were made for. Each program
// that listens has a local socket in a folder only its user can enter; a
// broadcast writes one line, the message's name, to every socket there and
// never waits for an answer. The receiver takes lines only from peers of its
// own user and delivers each known name by a queued call on the UI thread,
// so a message also arrives while a modal dialog runs its own loop.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace platform {

class ProgramMessages : public QObject
{
    Q_OBJECT
public:
    explicit ProgramMessages(QObject *parent = nullptr);
    ~ProgramMessages() override;

    // The user-private folder of the sockets: "quillarbor" under
    // $XDG_RUNTIME_DIR, or "quillarbor-<uid>" under the temporary folder when
    // that is unset. Made 0700 when missing; empty, with `error` set, when it
    // is a link, not a folder, another user's, or open to others.
    static QString messageFolder(QString *error = nullptr);

    // Starts listening as `program` (a socket named after it and the process
    // id). False, with `error` set, when the folder or the socket fails.
    bool listen(const QString &program, QString *error = nullptr);
    QString socketPath() const;

    // The handler of `name`; names without one are ignored when they arrive.
    void setHandler(const QString &name, std::function<void()> handler);
    // The handler of `name` sent with a text (sendAndWait); the text is
    // empty when the message came without one.
    void setTextHandler(const QString &name, std::function<void(const QString &text)> handler);

    // Sends `name` as one line to every listener in the folder, this
    // program's own included, and removes sockets nobody listens on any more.
    // Gives the number of listeners reached.
    static int broadcast(const QString &name);

    // The sockets of the programs listening as `program`, oldest name first.
    static QStringList socketsOf(const QString &program);

    // Sends `name` (with `text`, when not empty) to the one program
    // listening on `socketPath` and waits until its handler has run there:
    // the receiver answers each message it has a handler for once the
    // handler returns, on its UI thread, so an answer also says that the
    // program is alive. False when nobody listens, the message is too long
    // for a line, or no answer came within `waitMs`.
    static bool sendAndWait(const QString &socketPath, const QString &name, const QString &text, int waitMs);

    // The peer rule: only programs of the receiving user may speak.
    static bool peerAllowed(uid_t peerUid, uid_t ownUid) { return peerUid == ownUid; }

private:
    void onNewConnection();
    void deliver(const QString &line, QLocalSocket *from);

    std::unique_ptr<QLocalServer> m_server;
    QHash<QString, std::function<void(const QString &)>> m_handlers;
};

} // namespace platform
