#include "platform/system/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kTemporaryLetters = 6;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A descriptor that closes itself.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// ".<name>.saving-XXXXXX": hidden, and of a shape no learner's own copy
// ("notes.chp.backup") has, so that a leftover can be told apart and removed.
const char kTemporaryMark[] = ".saving-";

QByteArray temporaryName(const QByteArray &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out = '.' + name + kTemporaryMark;
    for (int i = 0; i < kTemporaryLetters; ++i)
        out += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return out;
}

// The target as one folder descriptor and a name in it, checked once: what
// stands under the name now decides whether it may be replaced.
struct Target
{
    Fd folder;
    QByteArray name;
    mode_t mode = 0; // of a former regular file, kept by its replacement
};

bool resolve(const QString &path, Target &target, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    target.name = QFile::encodeName(info.fileName());
    if (target.name.isEmpty() || target.name == "." || target.name == "..")
        return fail(QStringLiteral("\"%1\" is not a file name.").arg(path));
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    target.folder.reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.folder.valid())
        return fail(QStringLiteral("The folder of \"%1\" cannot be used: %2").arg(path, systemError(errno)));

    struct stat here {};
    if (::fstatat(target.folder.get(), target.name.constData(), &here, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true; // a new file
        return fail(QStringLiteral("\"%1\" cannot be checked: %2").arg(path, systemError(errno)));
    }
    if (S_ISLNK(here.st_mode)) {
        // The link is replaced, never written through; but a link to a device
        // or a FIFO says the file was not ours to write.
        struct stat there {};
        if (::fstatat(target.folder.get(), target.name.constData(), &there, 0) == 0 && !S_ISREG(there.st_mode))
            return fail(QStringLiteral("\"%1\" leads to something that is not a regular file, so it is not written.")
                            .arg(path));
        return true;
    }
    if (!S_ISREG(here.st_mode))
        return fail(QStringLiteral("\"%1\" is not a regular file, so it is not written.").arg(path));
    target.mode = here.st_mode & 07777;
    return true;
}

} // namespace

// One file on its way: its target, and its bytes in a temporary file
// beside it, unnamed where the file system allows.
struct AtomicBatch::Pending
{
    QString path;
    Target target;
    Fd file;
    QByteArray temporary; // empty while the file has no name
    bool unnamed = false;

    ~Pending()
    {
        // Never committed: the bytes go, and with them any name they had.
        if (!temporary.isEmpty() && target.folder.valid())
            ::unlinkat(target.folder.get(), temporary.constData(), 0);
    }
};

namespace {

using Writer = std::function<bool(const std::function<bool(const char *, qint64)> &)>;

// The first step of every save: the target resolved and checked, and the
// new bytes written whole to a temporary file in its folder.
bool writeTemporary(const QString &path, const Writer &writer, AtomicBatch::Pending &pending, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    pending.path = path;
    Target &target = pending.target;
    if (!resolve(path, target, error))
        return false;
    const int dir = target.folder.get();

    // Where the file system allows, the new bytes go to a file without a name
    // until they are whole, so that a kill during the save leaves nothing
    // behind; elsewhere to a named temporary file beside the target.
    // 0666 lets the umask decide, as for any new file of the learner's.
    int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    pending.unnamed = fd >= 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        pending.temporary = temporaryName(target.name);
        fd = ::openat(dir, pending.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            pending.temporary.clear();
            if (errno != EEXIST)
                return fail(QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(errno)));
        }
    }
    if (fd < 0)
        return fail(QStringLiteral("\"%1\" cannot be written: no free temporary name.").arg(path));
    pending.file.reset(fd);
    // Held while the save runs, so that a start-up tidying the folder passes
    // this temporary file by; it ends with the descriptor.
    ::flock(fd, LOCK_EX | LOCK_NB);

    int writeError = 0;
    const auto write = [&](const char *data, qint64 size) {
        while (writeError == 0 && size > 0) {
            const ssize_t n = ::write(fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                writeError = n < 0 ? errno : ENOSPC;
                break;
            }
            data += n;
            size -= n;
        }
        return writeError == 0;
    };
    if (!writer(write) || writeError != 0)
        return fail(writeError != 0 ? QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(writeError))
                                    : QStringLiteral("The save was abandoned."));
    if (target.mode != 0)
        ::fchmod(fd, target.mode);
    return true;
}

// The bytes of a written temporary file on the disk.
bool syncTemporary(AtomicBatch::Pending &pending, QString *error)
{
    if (::fsync(pending.file.get()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(pending.path, systemError(errno));
    return false;
}

// A synced temporary file moved over its target in one step; the folder is
// synced after, by the caller.
bool replaceTarget(AtomicBatch::Pending &pending, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int dir = pending.target.folder.get();
    if (pending.unnamed) {
        // The whole file gets a temporary name, which the rename then moves
        // over the target in one step.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(pending.file.get());
        for (int attempt = 0; attempt < 100 && pending.temporary.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName(pending.target.name);
            if (::linkat(AT_FDCWD, self.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                pending.temporary = name;
            else if (errno != EEXIST)
                return fail(QStringLiteral("\"%1\" cannot be written: %2").arg(pending.path, systemError(errno)));
        }
        if (pending.temporary.isEmpty())
            return fail(QStringLiteral("\"%1\" cannot be written: no free temporary name.").arg(pending.path));
    }
    if (::renameat(dir, pending.temporary.constData(), dir, pending.target.name.constData()) != 0)
        return fail(QStringLiteral("\"%1\" cannot be replaced: %2").arg(pending.path, systemError(errno)));
    pending.temporary.clear(); // it is the target now
    return true;
}

// Makes the renames into a folder durable: 0, or the reason they may be
// lost. A file system that cannot sync a folder says so with EINVAL and
// keeps its names safe its own way.
int syncFolder(int folder)
{
    return ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
}

QString unwritten(const QString &path, int error)
{
    return QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(error));
}

bool renamedDurably(int folder, const QString &path, QString *error)
{
    const int failed = syncFolder(folder);
    if (failed != 0 && error)
        *error = unwritten(path, failed);
    return failed == 0;
}

} // namespace

bool saveAtomically(const QString &path, const Writer &writer, QString *error)
{
    AtomicBatch::Pending pending;
    return writeTemporary(path, writer, pending, error) && syncTemporary(pending, error)
        && replaceTarget(pending, error) && renamedDurably(pending.target.folder.get(), path, error);
}

AtomicBatch::AtomicBatch() = default;

AtomicBatch::~AtomicBatch()
{
    // What was not committed is dropped with its pending files.
    for (const RenamedFolder &folder : m_folders)
        ::close(folder.fd);
}

bool AtomicBatch::add(const QString &path, const QByteArray &bytes, QString *error)
{
    // Each pending file holds a descriptor: past this many, those held are
    // committed first, so a batch never runs out of descriptors.
    constexpr std::size_t kMostHeld = 128;
    if (m_pending.size() >= kMostHeld)
        commitHeld();
    auto pending = std::make_unique<Pending>();
    QString why;
    if (!writeTemporary(
            path, [&](const std::function<bool(const char *, qint64)> &write) { return write(bytes.constData(), bytes.size()); },
            *pending, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // The disk starts on it now; the one wait at the commit then finds most
    // of it written.
    ::sync_file_range(pending->file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    m_pending.push_back(std::move(pending));
    return true;
}

void AtomicBatch::commitHeld()
{
    std::vector<std::unique_ptr<Pending>> held;
    held.swap(m_pending);
    // Every file's bytes on the disk first, then the renames: a crash in
    // between leaves each target either whole and old or whole and new.
    // One file system sync per device holds all of them: each fsync of its
    // own would wait for the disk once per file. Where that sync is not to
    // be had or fails, each file is synced alone, as a single save is.
    std::vector<bool> ok(held.size(), true);
    std::vector<dev_t> synced;
    std::vector<bool> durable(held.size(), false);
    for (std::size_t i = 0; i < held.size(); ++i) {
        struct stat st {};
        if (::fstat(held[i]->file.get(), &st) != 0)
            continue;
        if (std::find(synced.begin(), synced.end(), st.st_dev) == synced.end()) {
            if (::syncfs(held[i]->file.get()) != 0)
                continue;
            synced.push_back(st.st_dev);
        }
        durable[i] = true;
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        QString why;
        if (!durable[i] && !syncTemporary(*held[i], &why)) {
            ok[i] = false;
            m_failures.push_back({held[i]->path, why});
        }
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        QString why;
        if (ok[i] && !replaceTarget(*held[i], &why)) {
            ok[i] = false;
            m_failures.push_back({held[i]->path, why});
        }
    }
    // Each folder synced once, for the renames into it; a file whose folder
    // cannot be kept open for that is synced here, alone.
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!ok[i])
            continue;
        const int dir = held[i]->target.folder.get();
        struct stat st {};
        const bool known = ::fstat(dir, &st) == 0;
        const auto same = [&](const RenamedFolder &f) { return f.device == st.st_dev && f.inode == st.st_ino; };
        const auto found = known ? std::find_if(m_folders.begin(), m_folders.end(), same) : m_folders.end();
        if (found != m_folders.end()) {
            found->paths << held[i]->path;
            continue;
        }
        const int kept = known ? ::fcntl(dir, F_DUPFD_CLOEXEC, 0) : -1;
        if (kept >= 0) {
            m_folders.push_back({st.st_dev, st.st_ino, kept, {held[i]->path}});
            continue;
        }
        QString why;
        if (!renamedDurably(dir, held[i]->path, &why))
            m_failures.push_back({held[i]->path, why});
    }
}

bool AtomicBatch::commit(std::vector<Failure> *failures)
{
    commitHeld();
    for (const RenamedFolder &folder : m_folders) {
        // One sync makes every rename into the folder durable; when it
        // fails, each file renamed there may be lost, and each is named.
        if (const int failed = syncFolder(folder.fd))
            for (const QString &lost : folder.paths)
                m_failures.push_back({lost, unwritten(lost, failed)});
        ::close(folder.fd);
    }
    m_folders.clear();
    const bool ok = m_failures.empty();
    if (failures)
        *failures = std::move(m_failures);
    m_failures.clear();
    return ok;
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

bool appendAtomically(const QString &path, const QByteArray &bytes, qint64 maxBytes,
                      const std::function<QByteArray(QByteArray)> &trim, QString *error)
{
    Target target;
    if (!resolve(path, target, error))
        return false;
    QByteArray content;
    // A link is not read through either: the file starts anew in its place.
    // O_NONBLOCK: the name may have become a FIFO since it was checked.
    Fd old(::openat(target.folder.get(), target.name.constData(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (old.valid() && ::fstat(old.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
        QFile file;
        if (file.open(old.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            content = file.read(maxBytes);
    }
    content += bytes;
    if (trim)
        content = trim(std::move(content));
    return saveAtomically(path, content, error);
}

QString temporaryBaseOf(const QString &name)
{
    const qsizetype mark = name.size() - kTemporaryLetters - qsizetype(sizeof kTemporaryMark - 1);
    if (!name.startsWith(u'.') || mark < 2 || !QStringView(name).sliced(mark).startsWith(QLatin1String(kTemporaryMark)))
        return QString();
    for (const QChar c : QStringView(name).sliced(name.size() - kTemporaryLetters))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return QString();
    return name.mid(1, mark - 1);
}

QStringList removeLeftoverTemporaries(const QString &folder, const QStringList &names)
{
    QStringList removed;
    const QByteArray encoded = QFile::encodeName(folder);
    Fd dir(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return removed;
    // The folder is listed once, however many names are asked for, through
    // the descriptor already open and keeping only names of a temporary's
    // shape: a start clears several names from a folder that may hold many
    // files. What is no regular file of this user's is passed over below.
    QStringList found;
    {
        const int listing = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
        DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!entries) {
            if (listing >= 0)
                ::close(listing);
            return removed;
        }
        constexpr std::size_t markChars = sizeof kTemporaryMark - 1;
        while (const dirent *entry = ::readdir(entries)) {
            const std::string_view name(entry->d_name);
            if (name.size() > 1 + markChars + kTemporaryLetters && name.front() == '.'
                && name.substr(name.size() - kTemporaryLetters - markChars, markChars) == kTemporaryMark)
                found << QFile::decodeName(entry->d_name);
        }
        ::closedir(entries);
    }
    found.sort(Qt::CaseInsensitive);
    QList<QRegularExpression> shapes;
    for (const QString &name : names) {
        QString pattern = QRegularExpression::escape(name);
        pattern.replace(QStringLiteral("\\*"), QStringLiteral("[^/]+"));
        shapes.append(QRegularExpression(QStringLiteral("^\\.%1%2[A-Za-z0-9]{%3}$")
                                             .arg(pattern, QRegularExpression::escape(QLatin1String(kTemporaryMark)))
                                             .arg(kTemporaryLetters)));
    }
    for (const QString &entry : found) {
        if (std::none_of(shapes.cbegin(), shapes.cend(),
                         [&](const QRegularExpression &shape) { return shape.match(entry).hasMatch(); }))
            continue;
        const QByteArray file = QFile::encodeName(entry);
        Fd fd(::openat(dir.get(), file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        // Only a regular file of the exact shape that this user made, and
        // none a save still holds locked (another instance writing it this
        // moment).
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::unlinkat(dir.get(), file.constData(), 0) == 0)
            removed << entry;
    }
    return removed;
}

} // namespace platform
