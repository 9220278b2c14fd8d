#include "platform/system/FileLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileLock::~FileLock() { unlock(); }

FileLock::FileLock(FileLock &&other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_lockFile(std::move(other.m_lockFile))
{
    other.m_fd = -1;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_lockFile = std::move(other.m_lockFile);
        other.m_fd = -1;
    }
    return *this;
}

QString FileLock::lockFileFor(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + u'/' + u'.' + info.fileName() + QStringLiteral(".lock");
}

bool FileLock::tryLock(const QString &path, QString *error)
{
    unlock();
    m_busy = false;
    const QString lockFile = lockFileFor(path);
    const QByteArray name = QFile::encodeName(lockFile);
    // Open-file-description locks conflict between two opens in one process as
    // well as between processes, unlike classic POSIX record locks.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Never through a link, and O_NONBLOCK so that a FIFO in the lock
        // file's place cannot hold us up; only a regular file can be the lock.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0) {
            if (error)
                *error = errno == ELOOP ? QStringLiteral("The lock file is not a regular file.")
                                        : QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            if (error)
                *error = QStringLiteral("The lock file is not a regular file.");
            return false;
        }
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int e = errno;
            ::close(fd);
            m_busy = e == EAGAIN || e == EACCES;
            if (error)
                *error = (e == EAGAIN || e == EACCES) ? QStringLiteral("The file is in use.")
                                                      : QString::fromLocal8Bit(std::strerror(e));
            return false;
        }
        // The holder before us may have removed the lock file after we opened
        // it; then our lock is on a file nobody else sees, so start again.
        struct stat held {}, current {};
        if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &current) == 0
            && held.st_ino == current.st_ino && held.st_dev == current.st_dev) {
            m_fd = fd;
            m_path = path;
            m_lockFile = lockFile;
            return true;
        }
        ::close(fd);
    }
    m_busy = true;
    if (error)
        *error = QStringLiteral("The file is in use.");
    return false;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_lockFile).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_lockFile.clear();
}

} // namespace platform
