/*
 * Looks at the name with lstat, which reports a link itself, and unlinks it only if that check
 * passes for the effective user.
 */
#include "setup/OwnFiles.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace ownfiles {

bool isOwnRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool removeOwnFile(const QString &path)
{
    return isOwnRegularFile(path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

} // namespace ownfiles
