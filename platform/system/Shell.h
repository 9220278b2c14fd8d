#pragma once
// Documents, folders and web addresses open with the desktop's opener;
// programs start with an argument list. A shell command line is never built,
// so nothing in a path or an argument can run as a command. Tests install a
// RecordingShell so that nothing is really opened.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class Shell
{
public:
    virtual ~Shell();

    // Hands `url` to the desktop's opener; false when it refused.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts `program` with `arguments`, not waiting for it; false when it
    // could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingFolder = QString()) = 0;

    // The services in force: the desktop's unless a test installed others.
    static Shell &instance();
    // Installs `shell` (not owned; nullptr restores the desktop's).
    static void setInstance(Shell *shell);

    // True for web and mail addresses ("http:", "https:", "ftp:", "mailto:",
    // "www."), in any case.
    static bool isAddress(const QString &target);
    // The URL to open for an address or a stored path. Addresses written the
    // Windows way ("http:\\host\page") get forward slashes, and "www." gets
    // "http://" in front. A stored path is local; "\" in it counts as "/"
    // unless the path exists as written. Empty for an empty target.
    static QUrl urlFor(const QString &target);
    // A stored path with "\" read as "/", unless it exists as written.
    static QString localPath(const QString &storedPath);
    // True for a local file that the opener would run rather than show: a
    // desktop entry, a Windows program or script (by name), or any file with
    // the executable bit. A symbolic link is judged by its target (and by
    // its own name as well).
    static bool isProgramFile(const QString &localPath);
};

} // namespace platform
