#include "model/ChapterLock.h"

#include "platform/system/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's private folder for locks that cannot live beside the file: the
// session's runtime folder, or the program folder where a session has none.
QString runtimeLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime + u'/'
                                                                           : platform::AppPaths::programFolder();
    const QString folder = base + QStringLiteral("quillarbor-locks");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder + u'/';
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

bool ChapterLock::Lock(const QString &path, QString *error)
{
    Unlock();
    const QString canonical = canonicalOf(path);
    platform::FileLock nameLock;
    // Beside the file, where every user sees it; a folder the learner may
    // only read keeps it in the runtime folder instead.
    const QString nameKey = folderWritable(canonical)
        ? canonical
        : runtimeLockFolder() + QStringLiteral("name-") + hashed(canonical);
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
    const QString lockPath = runtimeLockFolder() + key;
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
