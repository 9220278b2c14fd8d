#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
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

bool saveAtomically(const QString &path,
                    const std::function<bool(const std::function<bool(const char *, qint64)> &)> &writer,
                    QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    Target target;
    if (!resolve(path, target, error))
        return false;
    const int dir = target.folder.get();

    // Where the file system allows, the new bytes go to a file without a name
    // until they are whole, so that a kill during the save leaves nothing
    // behind; elsewhere to a named temporary file beside the target.
    // 0666 lets the umask decide, as for any new file of the learner's.
    QByteArray temporary;
    int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(target.name);
        fd = ::openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(errno)));
    }
    if (fd < 0)
        return fail(QStringLiteral("\"%1\" cannot be written: no free temporary name.").arg(path));
    Fd file(fd);
    // Held while the save runs, so that a start-up tidying the folder passes
    // this temporary file by; it ends with the descriptor.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const auto abandon = [&](const QString &why) {
        if (!temporary.isEmpty())
            ::unlinkat(dir, temporary.constData(), 0);
        return fail(why);
    };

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
        return abandon(writeError != 0
                           ? QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(writeError))
                           : QStringLiteral("The save was abandoned."));
    if (target.mode != 0)
        ::fchmod(fd, target.mode);
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(errno)));
    if (unnamed) {
        // The whole file gets a temporary name, which the rename then moves
        // over the target in one step.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(target.name);
            if (::linkat(AT_FDCWD, self.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                temporary = name;
                break;
            }
            if (errno != EEXIST)
                return abandon(QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(errno)));
        }
        if (temporary.isEmpty())
            return abandon(QStringLiteral("\"%1\" cannot be written: no free temporary name.").arg(path));
    }
    if (::renameat(dir, temporary.constData(), dir, target.name.constData()) != 0)
        return abandon(QStringLiteral("\"%1\" cannot be replaced: %2").arg(path, systemError(errno)));
    ::fsync(dir); // makes the rename itself durable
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
    for (const QString &name : names) {
        QString pattern = QRegularExpression::escape(name);
        pattern.replace(QStringLiteral("\\*"), QStringLiteral("[^/]+"));
        const QRegularExpression shape(QStringLiteral("^\\.%1%2[A-Za-z0-9]{%3}$")
                                           .arg(pattern, QRegularExpression::escape(QLatin1String(kTemporaryMark)))
                                           .arg(kTemporaryLetters));
        const QStringList found = QDir(folder).entryList({u'.' + name + QLatin1String(kTemporaryMark) + QStringLiteral("??????")},
                                                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString &entry : found) {
            if (!shape.match(entry).hasMatch())
                continue;
            const QByteArray file = QFile::encodeName(entry);
            Fd fd(::openat(dir.get(), file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat st {};
            // Only a regular file of the exact shape, and none a save still
            // holds locked (another instance writing it this moment).
            if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)
                || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
                continue;
            if (::unlinkat(dir.get(), file.constData(), 0) == 0)
                removed << entry;
        }
    }
    return removed;
}

} // namespace platform
