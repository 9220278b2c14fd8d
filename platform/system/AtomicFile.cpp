#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

void syncFolder(const QString &path)
{
    // Makes the rename itself durable.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool saveAtomically(const QString &path,
                    const std::function<bool(const std::function<bool(const char *, qint64)> &)> &writer,
                    QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool failed = false;
    const auto write = [&](const char *data, qint64 size) {
        while (!failed && size > 0) {
            const qint64 n = file.write(data, size);
            if (n <= 0) {
                failed = true;
                break;
            }
            data += n;
            size -= n;
        }
        return !failed;
    };
    if (!writer(write) || failed) {
        if (error)
            *error = failed ? file.errorString() : QStringLiteral("The save was abandoned.");
        file.cancelWriting();
        return false;
    }
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    syncFolder(path);
    return true;
}

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveAtomically(
        path,
        [&](const std::function<bool(const char *, qint64)> &write) {
            return write(bytes.constData(), bytes.size());
        },
        error);
}

} // namespace platform
