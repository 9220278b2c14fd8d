#include "model/ChapterLock.h"

#include "platform/system/SingleInstanceLock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's private folder for locks that cannot live beside the file: the
// one the single-instance locks use, under the program's one runtime folder
// policy, so a session folder that is a link, another user's or open to
// others is never used. Empty, with `error` set, when none can be had.
QString runtimeLockFolder(QString *error = nullptr)
{
    return platform::SingleInstanceLock::lockFolder(error);
}

QString hashed(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool folderWritable(const QString &canonical)
{
    return ::access(QFile::encodeName(QFileInfo(canonical).absolutePath()).constData(), W_OK) == 0;
}

// The inode lock's key; empty when the file does not exist.
QString inodeKey(const QString &canonical)
{
    struct stat st {};
    if (::stat(QFile::encodeName(canonical).constData(), &st) != 0)
        return QString();
    return QStringLiteral("inode-%1-%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

} // namespace

QString ChapterLock::canonicalOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

bool ChapterLock::lockFileBeside(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(platform::FileLock::lockFileFor(canonicalOf(path))).constData(), &st) == 0;
}

bool ChapterLock::Lock(const QString &path, QString *error)
{
    Unlock();
    const QString canonical = canonicalOf(path);
    platform::FileLock nameLock;
    // Beside the file, where every user sees it; a folder the learner may
    // only read keeps it in the runtime folder instead.
    QString nameKey = canonical;
    if (!folderWritable(canonical)) {
        const QString folder = runtimeLockFolder(error);
        if (folder.isEmpty())
            return false; // nowhere private to hold it: unlocked, it could open twice
        nameKey = folder + QStringLiteral("name-") + hashed(canonical);
    }
    if (!nameLock.tryLock(nameKey, error))
        return false;
    m_nameLock = std::move(nameLock);
    m_canonical = canonical;
    if (!rekey(error)) {
        Unlock();
        return false;
    }
    return true;
}

bool ChapterLock::rekey(QString *error)
{
    const QString key = inodeKey(m_canonical);
    if (key.isEmpty()) {
        m_inodeLock.unlock(); // a new file: the name lock is all there is
        return true;
    }
    const QString folder = runtimeLockFolder();
    if (folder.isEmpty()) {
        // Without a private folder only the name lock beside the file holds:
        // a hard link is then not caught, but the chapter still opens, as
        // the program itself still starts without one.
        m_inodeLock.unlock();
        return true;
    }
    const QString lockPath = folder + key;
    if (m_inodeLock.isLocked() && m_inodeLock.lockedPath() == lockPath)
        return true;
    platform::FileLock inodeLock;
    if (!inodeLock.tryLock(lockPath, error))
        return false;
    m_inodeLock = std::move(inodeLock);
    return true;
}

void ChapterLock::Unlock()
{
    m_inodeLock.unlock();
    m_nameLock.unlock();
    m_canonical.clear();
}
