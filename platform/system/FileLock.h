#pragma once
// Locks a file for exclusive use while it is open in the program. The lock is
// held on a hidden companion file (".name.lock" beside it), so that an atomic
// save, which replaces the file itself, keeps the lock. A second lock of the
// same file fails, in this process and in any other; a crash releases it.
#include <QString>

namespace platform {

class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    // Takes the lock for `path`. False, with `error` set, when another holder
    // has it or the lock file cannot be made.
    bool tryLock(const QString &path, QString *error = nullptr);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // After a failed tryLock: true when another holder has the lock, false
    // when the lock file itself could not be made or used.
    bool lastFailureWasBusy() const { return m_busy; }
    QString lockedPath() const { return m_path; }

    static QString lockFileFor(const QString &path);

private:
    int m_fd = -1;
    bool m_busy = false;
    QString m_path;
    QString m_lockFile;
};

} // namespace platform
