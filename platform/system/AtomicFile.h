#pragma once
// The one safe save of the program: the bytes go to a temporary file in the
// target's folder, are flushed and fsync'ed, and then replace the target by an
// atomic rename. A crash or a full disk at any point leaves the old file whole.
//
// The target is resolved once, by its folder and its name in that folder:
// - a symbolic link there is replaced by the new regular file (the link
//   itself; whatever it points at is never opened for writing);
// - a target that is not a regular file (a device, a FIFO, a folder, or a link
//   to one of these) is never written, and the save fails with a reason.
#include <QByteArray>
#include <QString>
#include <QStringList>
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

// Adds `bytes` at the end of the file at `path` under the same rule, by
// saving the former content and `bytes` as a new file. `trim` (when given)
// gets the joined content and returns what is kept, so a log can drop its
// oldest records. A former content above `maxBytes` is not read: the file
// then starts anew. False with `error` set when the save fails.
bool appendAtomically(const QString &path, const QByteArray &bytes, qint64 maxBytes,
                      const std::function<QByteArray(QByteArray)> &trim = {}, QString *error = nullptr);

// Removes the temporary files that interrupted saves of `names` left in
// `folder`: ".<name>.saving-XXXXXX" with six letters or digits, regular files only, and
// none a running save holds. A "*" in a name stands for any file name part
// ("*.qlx"). Returns the file names removed.
QStringList removeLeftoverTemporaries(const QString &folder, const QStringList &names);

// The file name that `name` is the unfinished save of (".<base>.saving-XXXXXX"
// with six letters or digits), or an empty string when it is none.
QString temporaryBaseOf(const QString &name);

} // namespace platform
