#include "tools/ExportFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString cannotWrite(const QString &path, int error)
{
    return QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemError(error));
}

bool plainName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

QByteArray encoded(const QString &name) { return QFile::encodeName(name); }

// An old file moved aside in the private folder, under a name no new file
// of the set can have (new names never start with a dot and a hash).
QByteArray asideName(const QByteArray &name) { return ".#" + name; }

bool writeAll(int fd, const QByteArray &bytes, int &error)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

constexpr char kStagingPrefix[] = ".quillarbor-export-";

// Removes the private folders that earlier exports into `folder` left when
// they were killed: a folder of our name, the learner's own and private,
// holding regular files alone. Anything else found there (a link, a
// folder, another user's file) leaves that folder as it is.
void removeLeftovers(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    std::vector<QByteArray> found;
    while (const dirent *entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, kStagingPrefix, sizeof kStagingPrefix - 1) == 0)
            found.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const QByteArray &name : found) {
        const int staging = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (staging < 0)
            continue;
        if (::fstat(staging, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            ::close(staging);
            continue;
        }
        const int inner = ::dup(staging);
        DIR *files = inner >= 0 ? ::fdopendir(inner) : nullptr;
        std::vector<QByteArray> names;
        bool ours = files != nullptr;
        while (ours && files) {
            const dirent *entry = ::readdir(files);
            if (!entry)
                break;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            struct stat file {};
            ours = ::fstatat(staging, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode)
                && file.st_uid == ::geteuid();
            names.emplace_back(entry->d_name);
        }
        if (files)
            ::closedir(files);
        else if (inner >= 0)
            ::close(inner);
        if (ours) {
            for (const QByteArray &file : names)
                ::unlinkat(staging, file.constData(), 0);
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
        }
        ::close(staging);
    }
}

// How one file was put in place, so that it can go back.
enum class Move { New, Exchanged, MovedAside };

} // namespace

ExportFiles::ExportFiles(const QString &folder) : m_folder(folder) {}

ExportFiles::~ExportFiles() { removeStaging(); }

QStringList ExportFiles::existing(const QString &folder, const QStringList &names)
{
    QStringList found;
    const QByteArray dir = encoded(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return found;
    for (const QString &name : names) {
        struct stat st {};
        if (plainName(name) && ::fstatat(fd, encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            found << name;
    }
    ::close(fd);
    return found;
}

bool ExportFiles::open(QString *error)
{
    if (m_opened) {
        if (!m_openError.isEmpty() && error)
            *error = m_openError;
        return m_openError.isEmpty();
    }
    m_opened = true;
    const QString shown = m_folder.isEmpty() ? QStringLiteral(".") : m_folder;
    m_folderFd = ::open(encoded(shown).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        m_openError = QStringLiteral("The folder \"%1\" cannot be used: %2").arg(shown, systemError(errno));
    } else {
        removeLeftovers(m_folderFd);
        // A fresh folder of our own, private until its files are put in place.
        for (int attempt = 0; attempt < 100 && m_stagingName.isEmpty(); ++attempt) {
            const QByteArray name =
                kStagingPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            if (::mkdirat(m_folderFd, name.constData(), 0700) == 0)
                m_stagingName = name;
            else if (errno != EEXIST) {
                m_openError = QStringLiteral("The folder \"%1\" cannot be written: %2").arg(shown, systemError(errno));
                break;
            }
        }
        if (!m_stagingName.isEmpty()) {
            m_stagingFd = ::openat(m_folderFd, m_stagingName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (m_stagingFd < 0)
                m_openError = QStringLiteral("The folder \"%1\" cannot be written: %2").arg(shown, systemError(errno));
        } else if (m_openError.isEmpty()) {
            m_openError = QStringLiteral("The folder \"%1\" cannot be written: no free name.").arg(shown);
        }
    }
    if (!m_openError.isEmpty() && error)
        *error = m_openError;
    return m_openError.isEmpty();
}

bool ExportFiles::add(const QString &name, const QByteArray &bytes, QString *error)
{
    const QString path = m_folder + name;
    if (!plainName(name)) {
        if (error)
            *error = cannotWrite(path, EINVAL);
        return false;
    }
    if (!open(error))
        return false;
    const QByteArray file = encoded(name);
    ::unlinkat(m_stagingFd, file.constData(), 0); // a name added twice keeps the last bytes
    m_names.removeAll(name);
    const int fd = ::openat(m_stagingFd, file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = cannotWrite(path, errno);
        return false;
    }
    int failure = 0;
    const bool written = writeAll(fd, bytes, failure);
    if (::close(fd) != 0 && written)
        failure = errno;
    if (!written || failure != 0) {
        ::unlinkat(m_stagingFd, file.constData(), 0);
        if (error)
            *error = cannotWrite(path, failure);
        return false;
    }
    m_names << name;
    return true;
}

bool ExportFiles::replacesAny() const { return !existing(m_folder, m_names).isEmpty(); }

bool ExportFiles::commit(QString *failedName, QString *error)
{
    const auto fail = [&](const QString &name, const QString &why) {
        if (failedName)
            *failedName = name;
        if (error)
            *error = why;
        return false;
    };
    if (m_names.isEmpty())
        return true;
    if (!open(error))
        return fail(m_names.first(), m_openError);
    // Every new file on the disk before any takes an old one's place.
    if (::syncfs(m_stagingFd) != 0)
        return fail(m_names.first(), cannotWrite(m_folder + m_names.first(), errno));
    // Only files and links are replaced: a folder, a device or a pipe of
    // the export's name is the learner's, and nothing of the set goes in.
    for (const QString &name : m_names) {
        struct stat st {};
        if (::fstatat(m_folderFd, encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)
            && !S_ISLNK(st.st_mode))
            return fail(name, QStringLiteral("\"%1\" is no ordinary file and is not replaced.").arg(m_folder + name));
    }
    std::vector<Move> done;
    QString failed;
    int failure = 0;
    for (const QString &name : m_names) {
        const QByteArray file = encoded(name);
        if (::renameat2(m_stagingFd, file.constData(), m_folderFd, file.constData(), RENAME_NOREPLACE) == 0) {
            done.push_back(Move::New);
            continue;
        }
        if (errno == EEXIST
            && ::renameat2(m_stagingFd, file.constData(), m_folderFd, file.constData(), RENAME_EXCHANGE) == 0) {
            done.push_back(Move::Exchanged);
            continue;
        }
        // A file system without the exchange: the old file goes aside into
        // the private folder first, then the new one takes its name.
        if (errno == EINVAL || errno == ENOSYS) {
            struct stat st {};
            if (::fstatat(m_folderFd, file.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
                if (::renameat(m_stagingFd, file.constData(), m_folderFd, file.constData()) == 0) {
                    done.push_back(Move::New);
                    continue;
                }
                failure = errno;
                failed = name;
                break;
            }
            const QByteArray aside = asideName(file);
            if (::renameat(m_folderFd, file.constData(), m_stagingFd, aside.constData()) == 0) {
                if (::renameat(m_stagingFd, file.constData(), m_folderFd, file.constData()) == 0) {
                    done.push_back(Move::MovedAside);
                    continue;
                }
                failure = errno;
                ::renameat(m_stagingFd, aside.constData(), m_folderFd, file.constData());
                failed = name;
                break;
            }
        }
        failure = errno;
        failed = name;
        break;
    }
    if (!failed.isEmpty()) {
        // Back as it was: each new file returns to the private folder and
        // each old one to its name.
        for (std::size_t i = done.size(); i-- > 0;) {
            const QByteArray file = encoded(m_names[int(i)]);
            switch (done[i]) {
            case Move::New:
                ::renameat(m_folderFd, file.constData(), m_stagingFd, file.constData());
                break;
            case Move::Exchanged:
                ::renameat2(m_stagingFd, file.constData(), m_folderFd, file.constData(), RENAME_EXCHANGE);
                break;
            case Move::MovedAside:
                ::renameat(m_folderFd, file.constData(), m_stagingFd, file.constData());
                ::renameat(m_stagingFd, asideName(file).constData(), m_folderFd, file.constData());
                break;
            }
        }
        ::fsync(m_folderFd);
        return fail(failed, QStringLiteral("\"%1\" cannot be replaced: %2").arg(m_folder + failed, systemError(failure)));
    }
    // What the private folder holds now are the old files replaced.
    for (std::size_t i = 0; i < done.size(); ++i)
        if (done[i] != Move::New)
            m_leftOver << (done[i] == Move::Exchanged ? encoded(m_names[int(i)]) : asideName(encoded(m_names[int(i)])));
    m_names.clear();
    const bool durable = ::fsync(m_folderFd) == 0 || errno == EINVAL;
    removeStaging();
    if (!durable)
        return fail(QString(), cannotWrite(m_folder, errno));
    return true;
}

void ExportFiles::removeStaging()
{
    if (m_stagingFd >= 0) {
        // Only the names this set made there: the new files never moved and
        // the old ones they replaced.
        for (const QString &name : m_names)
            ::unlinkat(m_stagingFd, encoded(name).constData(), 0);
        for (const QByteArray &name : m_leftOver)
            ::unlinkat(m_stagingFd, name.constData(), 0);
        m_names.clear();
        m_leftOver.clear();
        ::close(m_stagingFd);
        m_stagingFd = -1;
    }
    if (m_folderFd >= 0) {
        if (!m_stagingName.isEmpty())
            ::unlinkat(m_folderFd, m_stagingName.constData(), AT_REMOVEDIR);
        ::close(m_folderFd);
        m_folderFd = -1;
    }
    m_stagingName.clear();
}
