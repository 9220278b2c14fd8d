#pragma once
// Named messages between the user's running programs, in place of the
// registered window messages of the desktop they were made for. Each program
// that listens has a local socket in a folder only its user can enter; a
// broadcast writes one line, the message's name, to every socket there and
// never waits for an answer. The receiver takes lines only from peers of its
// own user and delivers each known name by a queued call on the UI thread,
// so a message also arrives while a modal dialog runs its own loop.
//
// Socket names are short ("<program or its hash>.<pid>.sock") and a folder
// whose path leaves no room for them in a socket address is reached through
// the process's descriptor of it, so messages work whatever the runtime
// folder is called.
//
// A request that wants an answer (sendAndWait) is one exchange: the sender
// says "AwaitConfirmation", then the request; the receiver answers it at
// once, on receipt, "accepted" or "refused"; the sender then says
// "Confirmed", and only then does the receiver queue the work. A sender that
// gave up waiting closes without confirming, so a receiver that was stopped
// and resumed never acts on a request whose sender said it changed nothing.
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

    // The user-private folder of the sockets: "quillarbor" in the runtime
    // folder (AppPaths::runtimeFolder), without the trailing "/". Made 0700
    // when missing; empty, with `error` set, when it is a link, not a
    // folder, another user's, or open to others.
    static QString messageFolder(QString *error = nullptr);

    // Starts listening as `program` (a socket named after it and the process
    // id), after removing the sockets of copies that no longer run. False,
    // with `error` set, when the folder or the socket fails.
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

    enum class Answer {
        Accepted, // the receiver took the request and will act on it
        Refused,  // the receiver has no handler for it: nothing happens there
        None      // nobody listens, the request is too long, or no answer came in time: nothing happens there
    };
    // Sends `name` (with `text`, when not empty) to the one program
    // listening on `socketPath` and waits up to `waitMs` for its answer,
    // which it gives on receipt, not when the work is done; then confirms
    // an acceptance, and the receiver acts.
    static Answer sendAndWait(const QString &socketPath, const QString &name, const QString &text, int waitMs);

    // A connected, blocking stream socket to `socketPath`, however long
    // that path is; -1 when nobody listens there. The caller closes it.
    static int connectTo(const QString &socketPath);

    // The peer rule: only programs of the receiving user may speak.
    static bool peerAllowed(uid_t peerUid, uid_t ownUid) { return peerUid == ownUid; }

private:
    struct Connection;
    // Removes the sockets in the folder nobody listens on any more: only
    // sockets, only this user's, never a link.
    static void removeDeadSockets();
    void onNewConnection();
    void deliver(const QString &line, Connection &connection);
    void queueHandler(const QString &name, const QString &text);

    std::unique_ptr<QLocalServer> m_server;
    // The folder of the socket, held open: the socket's address goes
    // through it when the folder's path is long, and the file is removed
    // through it.
    int m_folderFd = -1;
    QString m_socketPath;
    QByteArray m_socketName;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    QHash<QString, std::function<void(const QString &)>> m_handlers;
};

} // namespace platform
