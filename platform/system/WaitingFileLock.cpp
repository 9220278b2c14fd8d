#include "platform/system/WaitingFileLock.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kPollMs = 5;

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

WaitingFileLock::~WaitingFileLock() { unlock(); }

bool WaitingFileLock::lock(const QString &path, int timeoutMs, QString *error)
{
    unlock();
    const QByteArray native = QFile::encodeName(path);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // O_NONBLOCK so that a FIFO in the file's place cannot hold us up.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0)
            return failWith(error, QStringLiteral("%1 cannot be opened: %2").arg(path, systemReason()));
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return failWith(error, QStringLiteral("%1 is not a regular file.").arg(path));
        }
        bool locked = false;
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK
               && waited.elapsed() < timeoutMs)
            ::usleep(kPollMs * 1000);
        if (!locked) {
            ::close(fd);
            return failWith(error, QStringLiteral("%1 is busy.").arg(path));
        }
        // The file may have been removed or replaced while we waited; the
        // lock counts only on the file that the name gives now.
        struct stat named;
        if (::lstat(native.constData(), &named) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (waited.elapsed() >= timeoutMs)
            return failWith(error, QStringLiteral("%1 is busy.").arg(path));
    }
}

void WaitingFileLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing releases the flock
    m_fd = -1;
}

qint64 WaitingFileLock::size() const
{
    struct stat info;
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? qint64(info.st_size) : -1;
}

bool WaitingFileLock::append(const QByteArray &bytes, QString *error)
{
    if (m_fd < 0)
        return failWith(error, QStringLiteral("The file is not locked."));
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0)
        return failWith(error, systemReason());
    // One write, so the other side never sees half a record; a short write
    // is taken back.
    const ssize_t written = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    if (written != bytes.size()) {
        const QString reason = written < 0 ? systemReason() : QStringLiteral("The disk is full.");
        if (::ftruncate(m_fd, end) != 0) {
            // Nothing more to do: the reader sets a cut record aside.
        }
        return failWith(error, reason);
    }
    if (::fsync(m_fd) != 0)
        return failWith(error, systemReason());
    return true;
}

bool WaitingFileLock::readAll(QByteArray &bytes) const
{
    bytes.clear();
    const qint64 total = size();
    if (total < 0)
        return false;
    bytes.resize(total);
    qint64 done = 0;
    while (done < total) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(total - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return done == total;
}

bool WaitingFileLock::truncate()
{
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && ::fsync(m_fd) == 0;
}

} // namespace platform
