#include "platform/system/AppPaths.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

} // namespace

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

QString AppPaths::ensureWritableCopy(const QString &relativePath)
{
    return ensureWritableCopy(relativePath, programFolder());
}

QString AppPaths::ensureWritableCopy(const QString &relativePath, const QString &folder)
{
    const QString target = folder + relativePath;
    copyResourceIfMissing(relativePath, target);
    return target;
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
