#include "platform/system/ProgramMessages.h"

#include "platform/system/MessageLineReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSocketSuffix[] = ".sock";
// The receiver's answer to a message it handled.
const QByteArray kAnswer = QByteArrayLiteral("done\n");
constexpr auto kTextEncoding = QByteArray::Base64UrlEncoding;

QString fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return {};
}

bool fillAddress(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// One line to one socket, without waiting: false only when nobody listens
// there any more, so the caller may remove it.
enum class SendResult { Sent, Dead, Skipped };

SendResult sendLine(const QByteArray &path, const QByteArray &line)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return SendResult::Skipped;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return SendResult::Skipped;
    SendResult result = SendResult::Skipped;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 || errno == EINPROGRESS) {
        result = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size() ? SendResult::Sent
                                                                                                 : SendResult::Skipped;
    } else if (errno == ECONNREFUSED) {
        result = SendResult::Dead;
    }
    ::close(fd);
    return result;
}

} // namespace

ProgramMessages::ProgramMessages(QObject *parent)
    : QObject(parent)
{
}

ProgramMessages::~ProgramMessages()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString ProgramMessages::messageFolder(QString *error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty()
                               ? QDir::tempPath() + QStringLiteral("/quillarbor-%1").arg(::getuid())
                               : QFile::decodeName(runtime) + QStringLiteral("/quillarbor");
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("The folder %1 cannot be made: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return fail(error, QStringLiteral("The folder %1 cannot be read.").arg(folder));
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        return fail(error, QStringLiteral("%1 is not a folder of its own.").arg(folder));
    if (info.st_uid != ::getuid())
        return fail(error, QStringLiteral("The folder %1 belongs to another user.").arg(folder));
    if ((info.st_mode & 077) != 0)
        return fail(error, QStringLiteral("The folder %1 is open to other users.").arg(folder));
    return folder;
}

bool ProgramMessages::listen(const QString &program, QString *error)
{
    const QString folder = messageFolder(error);
    if (folder.isEmpty())
        return false;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = folder + QLatin1Char('/') + program + QLatin1Char('.')
                         + QString::number(QCoreApplication::applicationPid()) + QLatin1String(kSocketSuffix);
    QLocalServer::removeServer(path); // a socket our own process id left after a crash
    if (!server->listen(path)) {
        if (error)
            *error = server->errorString();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &ProgramMessages::onNewConnection);
    m_server = std::move(server);
    return true;
}

QString ProgramMessages::socketPath() const
{
    return m_server ? m_server->fullServerName() : QString();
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
    // "<program>.<process id>.sock": the process id alone between the dots.
    const QRegularExpression own(QStringLiteral("^%1\\.[0-9]+%2$")
                                     .arg(QRegularExpression::escape(program),
                                          QRegularExpression::escape(QLatin1String(kSocketSuffix))));
    QStringList out;
    const QStringList entries = QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &entry : entries) {
        struct stat info;
        const QString path = folder + QLatin1Char('/') + entry;
        if (own.match(entry).hasMatch() && ::lstat(QFile::encodeName(path).constData(), &info) == 0
            && S_ISSOCK(info.st_mode))
            out << path;
    }
    return out;
}

bool ProgramMessages::sendAndWait(const QString &socketPath, const QString &name, const QString &text, int waitMs)
{
    QByteArray line = name.toLatin1();
    if (!text.isEmpty())
        line += ':' + text.toUtf8().toBase64(kTextEncoding);
    line += '\n';
    if (line.size() > MessageLineReader::kMaxLineBytes + 1)
        return false;
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] { return int(std::max<qint64>(0, waitMs - waited.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(line);
    if (!socket.waitForBytesWritten(left()))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (left() == 0 || !socket.waitForReadyRead(left()))
            return false;
        answer += socket.read(kAnswer.size() - answer.size());
        if (answer.size() >= kAnswer.size())
            break;
    }
    return answer == kAnswer;
}

int ProgramMessages::broadcast(const QString &name)
{
    const QString folder = messageFolder();
    if (folder.isEmpty())
        return 0;
    const QByteArray line = name.toLatin1() + '\n';
    int reached = 0;
    const QStringList sockets = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kSocketSuffix)},
                                                       QDir::System | QDir::Files | QDir::NoSymLinks);
    for (const QString &entry : sockets) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + entry);
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        switch (sendLine(path, line)) {
        case SendResult::Sent:
            ++reached;
            break;
        case SendResult::Dead:
            ::unlink(path.constData());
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
        auto reader = std::make_shared<MessageLineReader>();
        const auto readAvailable = [this, socket, reader] {
            const QStringList names = reader->feed(socket->read(MessageLineReader::kMaxLineBytes * 4));
            for (const QString &name : names)
                deliver(name, socket);
            if (reader->exhausted()) {
                socket->abort();
                socket->deleteLater();
            } else if (socket->bytesAvailable() > 0)
                QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, this, readAvailable);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readAvailable();
    }
}

void ProgramMessages::deliver(const QString &line, QLocalSocket *from)
{
    const qsizetype colon = line.indexOf(u':');
    const QString name = colon < 0 ? line : line.left(colon);
    if (!m_handlers.contains(name))
        return;
    const QString text =
        colon < 0 ? QString()
                  : QString::fromUtf8(QByteArray::fromBase64(line.mid(colon + 1).toLatin1(), kTextEncoding));
    // Queued, so the handler runs from the event loop that is running now
    // (a modal dialog's too), never inside the socket's own notification.
    // The answer follows the handler: a sender that waits for it knows the
    // program took the message in.
    QMetaObject::invokeMethod(
        this,
        [this, name, text, from = QPointer<QLocalSocket>(from)] {
            const auto it = m_handlers.constFind(name);
            if (it != m_handlers.constEnd() && *it)
                (*it)(text);
            if (from && from->state() == QLocalSocket::ConnectedState)
                from->write(kAnswer);
        },
        Qt::QueuedConnection);
}

} // namespace platform
