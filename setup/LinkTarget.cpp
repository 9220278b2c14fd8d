#include "setup/LinkTarget.h"

#include "platform/system/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace linktarget {

QString Unquoted(const QString &target)
{
    QString t = target.trimmed();
    if (t.startsWith(u'"'))
        t.remove(0, 1);
    if (t.endsWith(u'"'))
        t.chop(1);
    return t;
}

int Open(const QString &target)
{
    const QString t = Unquoted(target);
    QUrl url = platform::Shell::urlFor(t);
    if (url.isEmpty())
        return kFileNotFound;
    if (url.isLocalFile()) {
        const QFileInfo info(url.toLocalFile());
        if (!info.exists())
            return info.dir().exists() ? kFileNotFound : kPathNotFound;
        // The same test the program's other links go through.
        if (platform::Shell::isProgramFile(info.filePath()))
            return kAccessDenied;
        // A relative name means the current folder, as it did on Windows;
        // the opener gets the whole path.
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    return platform::Shell::instance().openUrl(url) ? kOpened : kNoAssociation;
}

} // namespace linktarget
