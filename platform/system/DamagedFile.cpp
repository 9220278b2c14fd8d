#include "platform/system/DamagedFile.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

QString keepDamagedFile(const QString &path, KeepDamaged how)
{
    // Only the file itself: a link is not followed to keep its target, and
    // a pipe or a device has nothing to keep.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return {};
    const QString kept = path + QStringLiteral(".damaged");
    const QFileInfo old(kept);
    if (old.exists() || old.isSymLink()) {
        if (!old.isFile() || old.isSymLink() || !QFile::remove(kept))
            return {};
    }
    const bool done = how == KeepDamaged::Move ? QFile::rename(path, kept) : QFile::copy(path, kept);
    return done ? kept : QString();
}

} // namespace platform
