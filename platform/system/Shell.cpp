#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

class DesktopShell final : public Shell
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder) override
    {
        return QProcess::startDetached(program, arguments, workingFolder);
    }
};

DesktopShell g_desktop;
Shell *g_shell = nullptr;

const char *const kAddressPrefixes[] = {"http:", "https:", "ftp:", "mailto:", "www."};

// Files the desktop would run when asked to open them, and Windows program
// types that an installed compatibility layer would run.
const char *const kProgramSuffixes[] = {"desktop", "exe", "com", "bat", "cmd", "scr", "pif", "msi", "vbs",
                                        "vbe", "js", "jse", "wsf", "wsh", "lnk", "sh", "run", "appimage", "jar"};

bool hasProgramName(const QFileInfo &info)
{
    const QString suffix = info.suffix();
    for (const char *s : kProgramSuffixes)
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

Shell::~Shell() = default;

Shell &Shell::instance() { return g_shell ? *g_shell : g_desktop; }

void Shell::setInstance(Shell *shell) { g_shell = shell; }

bool Shell::isAddress(const QString &target)
{
    const QString t = target.trimmed();
    for (const char *prefix : kAddressPrefixes)
        if (t.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString Shell::localPath(const QString &storedPath)
{
    if (storedPath.isEmpty() || QFileInfo::exists(storedPath))
        return storedPath;
    QString path = storedPath;
    path.replace(u'\\', u'/');
    return path;
}

QUrl Shell::urlFor(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return QUrl();
    if (isAddress(t)) {
        QString address = t;
        if (!address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
            address.replace(u'\\', u'/');
        if (address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            address.prepend(QStringLiteral("http://"));
        return QUrl(address, QUrl::TolerantMode);
    }
    if (t.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(t, QUrl::TolerantMode);
    return QUrl::fromLocalFile(localPath(target));
}

bool Shell::isProgramFile(const QString &localPath)
{
    const QFileInfo named(localPath);
    // The opener acts on what a link points at, so the target decides; the
    // name as given counts too, since a desktop may go by it.
    const QString resolved = named.isSymLink() ? named.canonicalFilePath() : named.filePath();
    const QFileInfo target(resolved.isEmpty() ? localPath : resolved);
    if (target.isDir())
        return false;
    if (hasProgramName(named) || hasProgramName(target))
        return true;
    // Shells run an executable file whatever its first bytes (a file
    // without "#!" is run as a shell script), so the bit alone makes it one.
    return target.isFile() && target.isExecutable();
}

} // namespace platform
