#include "platform/system/AppPaths.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString withSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString ensureFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString applicationFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

QString failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return QString();
}

// Why `folder` may not hold our runtime files, or nothing when it may: a
// real folder (lstat, so a link is seen as the link), this user's, that
// nobody else may enter.
QString privateFolderFault(const QString &folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("The folder %1 cannot be read: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder of its own.").arg(folder);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("The folder %1 belongs to another user.").arg(folder);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("The folder %1 is open to other users.").arg(folder);
    return QString();
}

// Makes `folder` 0700 when missing and checks it: a folder that is another
// user's, a link, or open to others (who may have put their files in it) is
// refused, never repaired.
QString makePrivateFolder(const QString &folder, QString *error)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return failWith(error, QStringLiteral("The folder %1 cannot be made: %2")
                                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    const QString fault = privateFolderFault(folder);
    if (!fault.isEmpty())
        return failWith(error, fault);
    return withSlash(folder);
}

// The machine's name as a file name: a home folder shared between machines
// holds one runtime folder per machine, since a socket or a lock of one
// machine means nothing on another.
QString hostPart()
{
    QString host = QSysInfo::machineHostName().left(64);
    for (QChar &c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.')
            c = u'_';
    return host.isEmpty() ? QStringLiteral("local") : host;
}

} // namespace

QString AppPaths::runtimeFolder(QString *error)
{
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString sessionFault;
    if (!session.isEmpty() && QFileInfo(session).isAbsolute()) {
        sessionFault = privateFolderFault(session);
        if (sessionFault.isEmpty())
            return withSlash(session);
    }
    // The user's cache folder is inside the home folder, where no other user
    // can make a name first.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    QString fault;
    const QString own = makePrivateFolder(cache + QStringLiteral("/quillarbor-runtime-") + hostPart(), &fault);
    if (!own.isEmpty())
        return own;
    return failWith(error, sessionFault.isEmpty() ? fault : sessionFault + u' ' + fault);
}

QString AppPaths::privateRuntimeFolder(const QString &name, QString *error)
{
    const QString base = runtimeFolder(error);
    if (base.isEmpty())
        return QString();
    return makePrivateFolder(base + name, error);
}

QString AppPaths::homeDirKey() { return QStringLiteral("Software\\Tarnwickvale\\Quillarbor\\Settings"); }

QString AppPaths::homeDirValue() { return QStringLiteral("HomeDir"); }

QString AppPaths::programFolder()
{
    const QByteArray env = qgetenv("QUILLARBOR_HOME");
    if (!env.isEmpty())
        return ensureFolder(withSlash(QFile::decodeName(env)));
    if (const auto recorded = Registry::readString(Hive::LocalMachine, homeDirKey(), homeDirValue());
        recorded && !recorded->isEmpty()) {
        QString path = *recorded;
        path.replace(u'\\', u'/');
        if (QFileInfo(path).isAbsolute())
            return ensureFolder(withSlash(path));
    }
    return ensureFolder(defaultProgramFolder());
}

QString AppPaths::defaultProgramFolder()
{
    return withSlash(QDir::homePath() + QStringLiteral("/.local/share/Tarnwickvale/Quillarbor"));
}

QString AppPaths::tempFolder() { return ensureFolder(programFolder() + QStringLiteral("temp/")); }

QString AppPaths::resourceFolder()
{
    const QString app = applicationFolder();
    if (!app.isEmpty()) {
        const QString installed = app + QStringLiteral("/../share/quillarbor");
        if (QFileInfo(installed).isDir())
            return withSlash(installed);
        // A distribution, and what the installer made of it, keep them beside
        // the program.
        const QString beside = app + QStringLiteral("/resources");
        if (QFileInfo(beside).isDir())
            return withSlash(beside);
    }
    return withSlash(QStringLiteral(QB_SOURCE_DIR "/resources"));
}

QString AppPaths::exe(const QString &name)
{
    QString base = QFileInfo(name).fileName();
    if (base.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        base.chop(4);
    const QString app = applicationFolder();
    if (!app.isEmpty()) {
        const QString beside = app + u'/' + base;
        if (QFileInfo(beside).isExecutable())
            return beside;
        // In the build tree each program sits in its own folder.
        for (const char *sub : {"/../capture/", "/../player/", "/../"}) {
            const QString candidate = QDir::cleanPath(app + QLatin1String(sub) + base);
            if (QFileInfo(candidate).isExecutable() && QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    const QString onPath = QStandardPaths::findExecutable(base);
    return onPath.isEmpty() ? base : onPath;
}

bool AppPaths::copyResourceIfMissing(const QString &resource, const QString &target)
{
    const QFileInfo existing(target);
    if (existing.isSymLink()) {
        if (existing.exists())
            return existing.isFile();
        // A dangling link is dropped, so the copy below lands in the folder
        // itself and not wherever the link pointed.
        if (!QFile::remove(target))
            return false;
    } else if (existing.exists()) {
        return existing.isFile();
    }
    QFile source(resourceFolder() + resource);
    if (!QFileInfo(source.fileName()).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QDir().mkpath(existing.absolutePath());
    // The bundled file may be read-only where it is installed; the copy is
    // the learner's to change, so it gets the usual permissions of a new file.
    return saveAtomically(target, bytes);
}

} // namespace platform
