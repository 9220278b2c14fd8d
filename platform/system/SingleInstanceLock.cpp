#include "platform/system/SingleInstanceLock.h"

#include "platform/system/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser;

// True when `path` is a real folder of this user; lstat, so a link is seen
// as the link.
bool isOwnFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

QString SingleInstanceLock::lockFolder()
{
    // Qt makes the runtime folder itself private, or warns and falls back.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    const QString folder = runtime + QStringLiteral("/quillarbor-locks");
    if (!QFileInfo(folder).isSymLink() && !QFileInfo::exists(folder))
        QDir().mkdir(folder, kPrivate);
    if (!isOwnFolder(folder))
        return QString();
    QFile::setPermissions(folder, kPrivate);
    return folder + u'/';
}

bool SingleInstanceLock::acquire(const QString &name)
{
    if (m_lock.isLocked())
        return true;
    const QString folder = lockFolder();
    return !folder.isEmpty() && m_lock.tryLock(folder + name);
}

QString SingleInstanceLock::folderKey(const QString &folder)
{
    const ResolvedPath what = resolvePath(QFileInfo(folder).absoluteFilePath());
    if (!what.valid || !what.exists || !what.isFolder)
        return QString();
    return QStringLiteral("folder-%1-%2").arg(what.device).arg(what.inode);
}

} // namespace platform
