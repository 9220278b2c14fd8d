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
#include <memory>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace platform {

// Writes `bytes` to `path` atomically. On failure returns false, leaves any
// existing file untouched and sets `error` (when given) to a readable reason;
// only when the folder cannot be synced after the rename does the new file
// stand, and the save is still reported failed, as a crash may undo it.
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Same, for data that is written in pieces: `writer` gets the open temporary
// file's write function and returns false to abandon the save.
bool saveAtomically(const QString &path,
                    const std::function<bool(const std::function<bool(const char *, qint64)> &)> &writer,
                    QString *error = nullptr);

// Several files saved as saveAtomically saves one, with one wait for the
// disk instead of one per file: add() writes each file's bytes whole to its
// own temporary file beside its target; commit() then syncs every one of
// them, renames each over its target, and syncs each folder once. Each
// target is either its old file or its whole new one; what is dropped
// without a commit leaves neither a new file nor a temporary behind.
class AtomicBatch
{
public:
    struct Failure
    {
        QString path;
        QString reason;
    };
    struct Pending;

    AtomicBatch();
    ~AtomicBatch();
    AtomicBatch(const AtomicBatch &) = delete;
    AtomicBatch &operator=(const AtomicBatch &) = delete;

    // False with `error` set when the file cannot be written; nothing of it
    // stays, and the other files go on.
    bool add(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // Makes every added file durable under its name. False when one could
    // not be, each such file in `failures` (in the order added) and left
    // as it was.
    bool commit(std::vector<Failure> *failures = nullptr);

private:
    void commitHeld();

    std::vector<std::unique_ptr<Pending>> m_pending;
    std::vector<Failure> m_failures;
    // The folders files were renamed into, each to be synced once.
    struct RenamedFolder
    {
        dev_t device;
        ino_t inode;
        int fd;
        QStringList paths;
    };
    std::vector<RenamedFolder> m_folders;
};

// Adds `bytes` at the end of the file at `path` under the same rule, by
// saving the former content and `bytes` as a new file. `trim` (when given)
// gets the joined content and returns what is kept, so a log can drop its
// oldest records. A former content above `maxBytes` is not read: the file
// then starts anew. False with `error` set when the save fails.
bool appendAtomically(const QString &path, const QByteArray &bytes, qint64 maxBytes,
                      const std::function<QByteArray(QByteArray)> &trim = {}, QString *error = nullptr);

// Removes the temporary files that interrupted saves of `names` left in
// `folder`: ".<name>.saving-XXXXXX" with six letters or digits, regular files of
// this user's only, and none a running save holds. A "*" in a name stands for any file name part
// ("*.qlx"). Returns the file names removed.
QStringList removeLeftoverTemporaries(const QString &folder, const QStringList &names);

// The file name that `name` is the unfinished save of (".<base>.saving-XXXXXX"
// with six letters or digits), or an empty string when it is none.
QString temporaryBaseOf(const QString &name);

} // namespace platform
