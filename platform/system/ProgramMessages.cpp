#include "platform/system/ProgramMessages.h"

#include "platform/system/AppPaths.h"
#include "platform/system/MessageLineReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <csignal>
#include <limits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSocketSuffix[] = ".sock";
// A program name longer than this is given as a hash in the socket's name,
// so that the name is short whatever the program passes.
constexpr int kMaxPlainStem = 10;
// The receiver's answers, given on receipt.
const QByteArray kAccepted = QByteArrayLiteral("accepted\n");
const QByteArray kRefused = QByteArrayLiteral("refused\n");
// The sender's side of an exchange that wants an answer.
const QString kAwaitConfirmation = QStringLiteral("AwaitConfirmation");
const QString kConfirmed = QStringLiteral("Confirmed");
constexpr auto kTextEncoding = QByteArray::Base64UrlEncoding;

QString fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return {};
}

QString systemError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

bool fillAddress(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

int openFolder(const QByteArray &folder)
{
    return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The address of `name` in `folder`: its path when that fits in an address,
// else the same file reached through `folderFd`, the process's descriptor
// of the folder, whose path is short whatever the folder is called.
bool addressIn(const QByteArray &folder, int folderFd, const QByteArray &name, sockaddr_un &address)
{
    if (fillAddress(folder + '/' + name, address))
        return true;
    return folderFd >= 0
           && fillAddress(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folderFd) + '/' + name, address);
}

// A stream socket connected to `path`; -1 with errno set when not.
int connectPath(const QByteArray &path, bool nonBlocking)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        errno = EINVAL;
        return -1;
    }
    const QByteArray folder = path.left(slash);
    sockaddr_un address;
    int folderFd = -1;
    if (!fillAddress(path, address)) {
        folderFd = openFolder(folder.isEmpty() ? QByteArrayLiteral("/") : folder);
        if (folderFd < 0)
            return -1;
        if (!addressIn(folder, folderFd, path.mid(slash + 1), address)) {
            ::close(folderFd);
            errno = ENAMETOOLONG;
            return -1;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    int result = fd < 0 ? -1 : ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const int e = errno;
    if (folderFd >= 0)
        ::close(folderFd);
    if (result != 0 && fd >= 0) {
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// One line to one socket, without waiting: Dead only when nobody listens
// there any more, so the caller may remove it.
enum class SendResult { Sent, Dead, Skipped };

SendResult sendLine(const QByteArray &path, const QByteArray &line)
{
    const int fd = connectPath(path, true);
    if (fd < 0)
        return errno == ECONNREFUSED ? SendResult::Dead : SendResult::Skipped;
    const SendResult result = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size()
                                  ? SendResult::Sent
                                  : SendResult::Skipped;
    ::close(fd);
    return result;
}

// True when `path` is a socket of this user: lstat, so a link is never taken
// for what it points at.
bool isOwnSocket(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

// Removes `path` when it is a socket of ours nobody listens on. A program
// renames its socket into place only once it listens, so a socket under its
// final name that refuses a connection belongs to a copy that has gone.
bool removeWhenDead(const QByteArray &path)
{
    if (!isOwnSocket(path))
        return false;
    const int fd = connectPath(path, true);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ECONNREFUSED && isOwnSocket(path) && ::unlink(path.constData()) == 0;
}

QStringList socketEntries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kSocketSuffix)},
                                  QDir::System | QDir::Files | QDir::NoSymLinks, QDir::Name);
}

// What `program` is called in socket names.
QString socketStem(const QString &program)
{
    if (program.size() <= kMaxPlainStem)
        return program;
    return u'Q' + QString::fromLatin1(
                      QCryptographicHash::hash(program.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) or `waitMs` have
// passed; a signal meanwhile does not end the wait.
bool waitFor(int fd, short events, int waitMs)
{
    pollfd one{fd, events, 0};
    int result;
    do
        result = ::poll(&one, 1, waitMs);
    while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace

// One connection's state on the receiving side.
struct ProgramMessages::Connection
{
    QPointer<QLocalSocket> socket;
    MessageLineReader reader;
    // The sender asked to confirm its request before anything is done.
    bool awaiting = false;
    bool pending = false;
    QString pendingName;
    QString pendingText;
};

ProgramMessages::ProgramMessages(QObject *parent)
    : QObject(parent)
{
}

ProgramMessages::~ProgramMessages()
{
    if (m_server)
        m_server->close();
    if (m_folderFd >= 0) {
        // Only the socket this program made: the file still standing under
        // its name is the one it renamed there.
        struct stat info;
        if (::fstatat(m_folderFd, m_socketName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISSOCK(info.st_mode) && info.st_dev == m_socketDevice && info.st_ino == m_socketInode)
            ::unlinkat(m_folderFd, m_socketName.constData(), 0);
        ::close(m_folderFd);
    }
}

QString ProgramMessages::messageFolder(QString *error)
{
    QString folder = AppPaths::privateRuntimeFolder(QStringLiteral("quillarbor"), error);
    if (folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void ProgramMessages::removeDeadSockets()
{
    const QString folder = messageFolder();
    if (folder.isEmpty())
        return;
    for (const QString &entry : socketEntries(folder))
        removeWhenDead(QFile::encodeName(folder + QLatin1Char('/') + entry));
    // A socket still under its making name belongs to a copy that ended
    // between making it and naming it, once that process is gone.
    static const QRegularExpression making(QStringLiteral("^\\.[^/]+\\.([0-9]+)\\.sock\\.new$"));
    const QStringList hidden =
        QDir(folder).entryList({QStringLiteral(".*.sock.new")}, QDir::System | QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : hidden) {
        const QRegularExpressionMatch m = making.match(entry);
        bool ok = false;
        const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + entry);
        if (ok && pid > 0 && (pid > std::numeric_limits<pid_t>::max() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)))
            removeWhenDead(path);
    }
}

bool ProgramMessages::listen(const QString &program, QString *error)
{
    const QString folder = messageFolder(error);
    if (folder.isEmpty())
        return false;
    removeDeadSockets();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    const int folderFd = openFolder(nativeFolder);
    if (folderFd < 0) {
        fail(error, QStringLiteral("The folder %1 cannot be opened: %2").arg(folder, systemError(errno)));
        return false;
    }
    const QByteArray name = QFile::encodeName(socketStem(program) + QLatin1Char('.')
                                              + QString::number(QCoreApplication::applicationPid())
                                              + QLatin1String(kSocketSuffix));
    // Made under a name no sender looks at and renamed into place once it
    // listens, so that nobody takes it for a dead one meanwhile.
    const QByteArray making = '.' + name + ".new";
    const auto failHere = [&](const QString &what, int fd) {
        const int e = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(folderFd, making.constData(), 0);
        ::close(folderFd);
        fail(error, QStringLiteral("%1 in %2: %3").arg(what, folder, systemError(e)));
        return false;
    };
    struct stat info;
    // A socket our own process id left after a crash.
    if (::fstatat(folderFd, making.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode))
        ::unlinkat(folderFd, making.constData(), 0);
    sockaddr_un address;
    if (!addressIn(nativeFolder, folderFd, making, address)) {
        errno = ENAMETOOLONG;
        return failHere(QStringLiteral("No socket address can be made"), -1);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failHere(QStringLiteral("No socket can be made"), -1);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return failHere(QStringLiteral("The socket cannot be made"), fd);
    ::fchmodat(folderFd, making.constData(), 0600, 0);
    if (::listen(fd, SOMAXCONN) != 0)
        return failHere(QStringLiteral("The socket cannot listen"), fd);
    if (::renameat(folderFd, making.constData(), folderFd, name.constData()) != 0)
        return failHere(QStringLiteral("The socket cannot be named"), fd);
    if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(info.st_mode)) {
        errno = ENOENT;
        return failHere(QStringLiteral("The socket went"), fd);
    }
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(qintptr(fd))) {
        if (error)
            *error = server->errorString();
        ::unlinkat(folderFd, name.constData(), 0);
        ::close(folderFd);
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &ProgramMessages::onNewConnection);
    m_server = std::move(server);
    m_folderFd = folderFd;
    m_socketName = name;
    m_socketPath = folder + QLatin1Char('/') + QFile::decodeName(name);
    m_socketDevice = info.st_dev;
    m_socketInode = info.st_ino;
    return true;
}

QString ProgramMessages::socketPath() const
{
    return m_server ? m_socketPath : QString();
}

void ProgramMessages::setHandler(const QString &name, std::function<void()> handler)
{
    m_handlers.insert(name, [handler = std::move(handler)](const QString &) {
        if (handler)
            handler();
    });
}

void ProgramMessages::setTextHandler(const QString &name, std::function<void(const QString &)> handler)
{
    m_handlers.insert(name, std::move(handler));
}

QStringList ProgramMessages::socketsOf(const QString &program)
{
    const QString folder = messageFolder();
    if (folder.isEmpty())
        return {};
    // "<stem>.<process id>.sock": the process id alone between the dots.
    const QRegularExpression own(QStringLiteral("^%1\\.[0-9]+%2$")
                                     .arg(QRegularExpression::escape(socketStem(program)),
                                          QRegularExpression::escape(QLatin1String(kSocketSuffix))));
    QStringList out;
    for (const QString &entry : socketEntries(folder)) {
        const QString path = folder + QLatin1Char('/') + entry;
        if (own.match(entry).hasMatch() && isOwnSocket(QFile::encodeName(path)))
            out << path;
    }
    return out;
}

int ProgramMessages::connectTo(const QString &socketPath)
{
    return connectPath(QFile::encodeName(socketPath), false);
}

ProgramMessages::Answer ProgramMessages::sendAndWait(const QString &socketPath, const QString &name,
                                                     const QString &text, int waitMs)
{
    QByteArray line = name.toLatin1();
    if (!text.isEmpty())
        line += ':' + text.toUtf8().toBase64(kTextEncoding);
    line += '\n';
    if (line.size() > MessageLineReader::kMaxLineBytes + 1)
        return Answer::None;
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] { return int(std::max<qint64>(0, waitMs - waited.elapsed())); };
    const int fd = connectPath(QFile::encodeName(socketPath), true);
    if (fd < 0)
        return Answer::None;
    const auto sendAll = [fd, &left](const QByteArray &bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN && left() > 0 && waitFor(fd, POLLOUT, left()))
                continue;
            return false;
        }
        return true;
    };
    Answer answer = Answer::None;
    if (sendAll(kAwaitConfirmation.toLatin1() + '\n' + line)) {
        QByteArray reply;
        while (!reply.contains('\n') && reply.size() < kAccepted.size() && left() > 0 && waitFor(fd, POLLIN, left())) {
            char bytes[16];
            const ssize_t n = ::recv(fd, bytes, size_t(kAccepted.size() - reply.size()), 0);
            if (n <= 0) {
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                break;
            }
            reply.append(bytes, n);
        }
        if (reply == kRefused)
            answer = Answer::Refused;
        // Confirmed only once the receiver accepted in time: a sender that
        // gave up says nothing more, and the receiver drops the request.
        else if (reply == kAccepted && sendAll(kConfirmed.toLatin1() + '\n'))
            answer = Answer::Accepted;
    }
    ::close(fd);
    return answer;
}

int ProgramMessages::broadcast(const QString &name)
{
    const QString folder = messageFolder();
    if (folder.isEmpty())
        return 0;
    const QByteArray line = name.toLatin1() + '\n';
    int reached = 0;
    for (const QString &entry : socketEntries(folder)) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + entry);
        if (!isOwnSocket(path))
            continue;
        switch (sendLine(path, line)) {
        case SendResult::Sent:
            ++reached;
            break;
        case SendResult::Dead:
            removeWhenDead(path);
            break;
        case SendResult::Skipped:
            break;
        }
    }
    return reached;
}

void ProgramMessages::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        ucred peer{};
        socklen_t length = sizeof peer;
        const int fd = int(socket->socketDescriptor());
        if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
            || !peerAllowed(peer.uid, ::getuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        const auto readAvailable = [this, socket, connection] {
            const QStringList names = connection->reader.feed(socket->read(MessageLineReader::kMaxLineBytes * 4));
            for (const QString &name : names)
                deliver(name, *connection);
            if (connection->reader.exhausted()) {
                socket->abort();
                socket->deleteLater();
            } else if (socket->bytesAvailable() > 0)
                QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, this, readAvailable);
        // What came before the end is read first: a confirmation the sender
        // wrote just before it closed still counts. A request never
        // confirmed goes with the connection.
        connect(socket, &QLocalSocket::disconnected, this, [socket, connection, readAvailable] {
            if (!connection->reader.exhausted() && socket->bytesAvailable() > 0)
                readAvailable();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            readAvailable();
    }
}

void ProgramMessages::deliver(const QString &line, Connection &connection)
{
    const qsizetype colon = line.indexOf(u':');
    const QString name = colon < 0 ? line : line.left(colon);
    if (name == kAwaitConfirmation) {
        connection.awaiting = true;
        return;
    }
    if (name == kConfirmed) {
        if (connection.pending) {
            connection.pending = false;
            queueHandler(connection.pendingName, connection.pendingText);
        }
        return;
    }
    const bool known = m_handlers.contains(name);
    const QString text =
        colon < 0 ? QString()
                  : QString::fromUtf8(QByteArray::fromBase64(line.mid(colon + 1).toLatin1(), kTextEncoding));
    if (!connection.awaiting) {
        if (known)
            queueHandler(name, text);
        return;
    }
    // Answered on receipt, whatever the work will do: one request an
    // exchange, acted on once the sender confirms.
    const bool take = known && !connection.pending && connection.pendingName.isEmpty();
    if (take) {
        connection.pending = true;
        connection.pendingName = name;
        connection.pendingText = text;
    }
    if (connection.socket && connection.socket->state() == QLocalSocket::ConnectedState)
        connection.socket->write(take ? kAccepted : kRefused);
}

void ProgramMessages::queueHandler(const QString &name, const QString &text)
{
    // Queued, so the handler runs from the event loop that is running now
    // (a modal dialog's too), never inside the socket's own notification.
    QMetaObject::invokeMethod(
        this,
        [this, name, text] {
            const auto it = m_handlers.constFind(name);
            if (it != m_handlers.constEnd() && *it)
                (*it)(text);
        },
        Qt::QueuedConnection);
}

} // namespace platform
