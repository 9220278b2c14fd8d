/*
 * Takes a named lock file in a private folder and reports whether it was taken, is held elsewhere
 * or cannot be had. The folder must be obtained first, and a failure there leaves its reason in
 * the caller's error.
 */
#include "platform/system/SingleInstanceLock.h"

#include "platform/system/AppPaths.h"
#include "platform/system/PathIdentity.h"

#include <QFileInfo>

namespace platform {

QString SingleInstanceLock::lockFolder(QString *error)
{
    return AppPaths::privateRuntimeFolder(QStringLiteral("quillarbor-locks"), error);
}

SingleInstanceLock::Outcome SingleInstanceLock::tryAcquire(const QString &name, QString *error)
{
    if (m_lock.isLocked())
        return Outcome::Taken;
    const QString folder = lockFolder(error);
    if (folder.isEmpty())
        return Outcome::Unavailable;
    QString why;
    if (m_lock.tryLock(folder + name, &why))
        return Outcome::Taken;
    if (error)
        *error = why;
    return m_lock.lastFailureWasBusy() ? Outcome::Busy : Outcome::Unavailable;
}

QString SingleInstanceLock::folderKey(const QString &folder)
{
    // The path is made absolute first, so a relative folder is resolved against the current
    // directory.
    const ResolvedPath what = resolvePath(QFileInfo(folder).absoluteFilePath());
    if (!what.valid || !what.exists || !what.isFolder)
        return QString();
    return QStringLiteral("folder-%1-%2").arg(what.device).arg(what.inode);
}

} // namespace platform
