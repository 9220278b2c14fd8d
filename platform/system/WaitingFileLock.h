#pragma once
// An exclusive lock on a file that two programs share as a queue (the card
// hand-over file). Unlike FileLock, which tries once on a companion file so
// that an atomic save keeps it, this one locks the file itself and waits a
// moment for the other program, which only ever holds it for one write or one
// claim.
#include <QByteArray>
#include <QString>

namespace platform {

class WaitingFileLock
{
public:
    WaitingFileLock() = default;
    ~WaitingFileLock();
    WaitingFileLock(const WaitingFileLock &) = delete;
    WaitingFileLock &operator=(const WaitingFileLock &) = delete;

    // Opens `path` (made 0600 when missing; never through a symbolic link,
    // never anything but a regular file) and waits up to `timeoutMs` for the
    // exclusive lock, then makes sure the descriptor still names `path`. False,
    // with `error` set, when any of that fails; nothing is then held.
    bool lock(const QString &path, int timeoutMs, QString *error = nullptr);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

    // The size of the locked file, -1 on failure.
    qint64 size() const;
    // Adds `bytes` at the end in one write and syncs them to the disk.
    bool append(const QByteArray &bytes, QString *error = nullptr);
    // The whole content, read from the start; false when it cannot be read.
    bool readAll(QByteArray &bytes) const;
    // Empties the file and syncs that.
    bool truncate();

private:
    int m_fd = -1;
};

} // namespace platform
