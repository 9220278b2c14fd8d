#pragma once
// The named mutex by which the installer and the uninstaller see whether
// the study program still runs: a lock file in the user's private runtime
// folder. The lock lasts while the holder lives, so a killed program frees
// it; a second holder, in this process or another, is refused.
#include "platform/system/FileLock.h"

#include <QString>

namespace platform {

class SingleInstanceLock
{
public:
    // The user-private folder (0700) "quillarbor-locks" in the runtime
    // folder (AppPaths::runtimeFolder) that holds the lock, made when
    // missing. Empty, with `error` set, when it cannot be had private: a
    // symbolic link or another user's folder stands there.
    static QString lockFolder(QString *error = nullptr);

    enum class Outcome {
        Taken,      // this holder has the lock
        Busy,       // another holder has it
        Unavailable // no lock can be had here: the folder or the lock file cannot be used
    };
    // Takes the lock called `name`. Taking it again while held gives Taken;
    // `error` says why for the other outcomes.
    Outcome tryAcquire(const QString &name, QString *error = nullptr);
    // tryAcquire, true when taken.
    bool acquire(const QString &name) { return tryAcquire(name) == Outcome::Taken; }

    // A name for what `folder` is, not how it is spelled: its device and
    // inode, the links on the way followed ("folder-<device>-<inode>"), so
    // every spelling of one folder gives one name. Empty when the folder
    // cannot be read.
    static QString folderKey(const QString &folder);
    void release() { m_lock.unlock(); }
    bool isHeld() const { return m_lock.isLocked(); }

private:
    FileLock m_lock;
};

} // namespace platform
