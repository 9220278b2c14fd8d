#pragma once
// The one safe save of the program: the bytes go to a temporary file in the
// target's folder, are flushed and fsync'ed, and then replace the target by an
// atomic rename. A crash or a full disk at any point leaves the old file whole.
#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

// Writes `bytes` to `path` atomically. On failure returns false, leaves any
// existing file untouched and sets `error` (when given) to a readable reason.
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Same, for data that is written in pieces: `writer` gets the open temporary
// file's write function and returns false to abandon the save.
bool saveAtomically(const QString &path,
                    const std::function<bool(const std::function<bool(const char *, qint64)> &)> &writer,
                    QString *error = nullptr);

} // namespace platform
