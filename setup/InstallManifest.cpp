/*
 * Records which folders and files an install put in place, each file with its size and SHA-256,
 * and checks files on disk against that record. Finished entries sit in m_entries, found by path
 * through m_index, while m_pending holds files about to be written, sorted by path. A file goes
 * from pending to finished through AddFile, directly or by way of settlePending. toBytes writes
 * both groups as text lines, which Parse reads back strictly. The folder arguments are joined to
 * names without a separator, so they must end in a slash.
 */
#include "setup/InstallManifest.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/PathIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Files are hashed in pieces of this size, so the memory DigestOf needs does not grow with the
// file.
constexpr qint64 kChunk = 1024 * 1024;

// Only lower case passes, since that is what DigestOf produces and digests are compared byte for
// byte.
bool hexDigest(const QByteArray &digest)
{
    if (digest.size() != 64)
        return false;
    for (const char c : digest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The constant false lets parseLine return the call directly; callers that give a Status put
// Status::Damaged after it with a comma. A null `error` just loses the reason.
bool damaged(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// One line after the first; false with the reason when it is not one of ours.
bool parseLine(const QByteArray &line, InstallManifest::Entry &entry, QString *error)
{
    if (line.startsWith("D ")) {
        entry.folder = true;
        entry.path = QString::fromUtf8(line.mid(2));
    } else if (line.startsWith("F ") || line.startsWith("N ")) {
        // In "F 120 <digest> bin/x" the blank after the size is at 5, so the size is the three
        // characters from 2, the digest runs from 6 to 69, a blank stands at 70 and the path
        // starts at 71.
        const qsizetype sizeEnd = line.indexOf(' ', 2);
        if (sizeEnd < 0)
            return damaged(error, QStringLiteral("a file line has no digest"));
        bool ok = false;
        entry.size = line.mid(2, sizeEnd - 2).toLongLong(&ok);
        // One spelling of each size, the writer's.
        if (!ok || entry.size < 0 || QByteArray::number(entry.size) != line.mid(2, sizeEnd - 2))
            return damaged(error, QStringLiteral("a file size is not a number"));
        entry.digest = line.mid(sizeEnd + 1, 64);
        // The length test must come before the index into the line; its last 2 stands for the
        // blank and at least one character of path.
        if (!hexDigest(entry.digest) || line.size() < sizeEnd + 1 + 64 + 2 || line[sizeEnd + 1 + 64] != ' ')
            return damaged(error, QStringLiteral("a file digest is not one"));
        entry.path = QString::fromUtf8(line.mid(sizeEnd + 1 + 64 + 1));
    } else {
        return damaged(error, QStringLiteral("a line is neither a folder nor a file"));
    }
    // Bytes that are not valid UTF-8 decode to replacement characters, which encode differently
    // from the end of the line, so such a path is refused instead of being recorded under another
    // name.
    if (!InstallManifest::isRecordablePath(entry.path) || entry.path.toUtf8() != line.right(entry.path.toUtf8().size()))
        return damaged(error, QStringLiteral("a path is not one inside the install folder"));
    return true;
}

} // namespace

QString InstallManifest::FileName() { return QStringLiteral("Quillarbor-install.manifest"); }

QString InstallManifest::formatLine() { return QStringLiteral("QUILLARBOR-INSTALL-MANIFEST 1"); }

// Accepts relative paths such as "bin/tool" and refuses "/bin", "bin/", "a//b" and "../x", so that
// joining one to the install folder does not climb out of it by name.
bool InstallManifest::isRecordablePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.endsWith(u'/'))
        return false;
    // Each entry is one line of the manifest, and a line feed inside a path would split it in two.
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    for (const QString &part : path.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

// `out` is emptied first, so it holds no old entries whatever the result. Missing leaves `error`
// untouched; Damaged gives a reason.
InstallManifest::Status InstallManifest::Load(const QString &installFolder, InstallManifest &out, QString *error)
{
    out.m_entries.clear();
    out.m_index.clear();
    out.m_pending.clear();
    const QByteArray path = QFile::encodeName(installFolder + FileName());
    struct stat st {};
    // lstat looks at a link itself and not at its target, so a linked manifest fails the plain
    // file test below.
    if (::lstat(path.constData(), &st) != 0)
        return Status::Missing;
    if (!S_ISREG(st.st_mode))
        return damaged(error, QStringLiteral("it is not a plain file")), Status::Damaged;
    if (st.st_size > kMaxBytes)
        return damaged(error, QStringLiteral("it is larger than any install writes")), Status::Damaged;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return damaged(error, file.errorString()), Status::Damaged;
    // Asking for one byte over the limit reveals a file that has grown past it since its size was
    // checked.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxBytes)
        return damaged(error, QStringLiteral("it could not be read whole")), Status::Damaged;
    return Parse(bytes, out, error);
}

// After Damaged, `out` may still hold the entries read before the bad line, so use it only when
// the result is Read.
InstallManifest::Status InstallManifest::Parse(const QByteArray &bytes, InstallManifest &out, QString *error)
{
    out.m_entries.clear();
    out.m_index.clear();
    out.m_pending.clear();
    if (bytes.size() > kMaxBytes)
        return damaged(error, QStringLiteral("it is larger than any install writes")), Status::Damaged;
    if (!bytes.endsWith('\n'))
        return damaged(error, QStringLiteral("it ends in the middle of a line")), Status::Damaged;
    // The last line feed is cut off first, as split would otherwise give an empty final line that
    // parseLine refuses.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    if (lines.first() != formatLine().toUtf8())
        return damaged(error, QStringLiteral("its first line is not \"%1\"").arg(formatLine())), Status::Damaged;
    if (lines.size() - 1 > kMaxEntries)
        return damaged(error, QStringLiteral("it lists more entries than any install makes")), Status::Damaged;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        Entry entry;
        if (!parseLine(lines[i], entry, error))
            return Status::Damaged;
        // Pending paths must rise strictly: after "b", both a second "b" and an "a" are refused.
        // They are not put in `seen`, because a file being replaced may have an F line as well as
        // an N line.
        const bool pending = lines[i].startsWith('N');
        // The writer's one spelling: the pending files last, in path order.
        if (pending && !out.m_pending.isEmpty() && !(out.m_pending.lastKey() < entry.path))
            return damaged(error, QStringLiteral("a path is listed twice")), Status::Damaged;
        if (!pending && !out.m_pending.isEmpty())
            return damaged(error, QStringLiteral("a file about to be written is not listed last")), Status::Damaged;
        if (pending) {
            out.m_pending.insert(entry.path, entry);
            continue;
        }
        // add would quietly overwrite the earlier entry, so a repeat has to be caught before it.
        if (seen.contains(entry.path))
            return damaged(error, QStringLiteral("a path is listed twice")), Status::Damaged;
        seen.insert(entry.path);
        out.add(std::move(entry));
    }
    // Checked once all lines are in: a pending path may repeat a finished file but not a folder.
    for (const Entry &p : out.m_pending)
        if (const Entry *done = out.Find(p.path); done && done->folder)
            return damaged(error, QStringLiteral("a folder is listed as a file")), Status::Damaged;
    return Status::Read;
}

bool InstallManifest::Save(const QString &installFolder, QString *error) const
{
    const QByteArray bytes = toBytes();
    // The same limits as in Parse, tested before anything is written, so that a record too big to
    // load does not replace a readable one.
    if (int(m_entries.size() + m_pending.size()) > kMaxEntries || bytes.size() > kMaxBytes)
        return damaged(error, QStringLiteral("the record of the install is larger than its reader takes"));
    return platform::saveAtomically(installFolder + FileName(), bytes, error);
}

// Finished entries come out in the order they were added, then the pending ones in the map's path
// order, which is the order Parse insists on.
QByteArray InstallManifest::toBytes() const
{
    QByteArray bytes = formatLine().toUtf8() + '\n';
    for (const Entry &e : m_entries) {
        if (e.folder)
            bytes += "D " + e.path.toUtf8() + '\n';
        else
            bytes += "F " + QByteArray::number(e.size) + ' ' + e.digest + ' ' + e.path.toUtf8() + '\n';
    }
    for (const Entry &e : m_pending)
        bytes += "N " + QByteArray::number(e.size) + ' ' + e.digest + ' ' + e.path.toUtf8() + '\n';
    return bytes;
}

void InstallManifest::add(Entry entry)
{
    // A known path is replaced in its old position, which keeps one entry to a path and leaves the
    // index right.
    if (const auto at = m_index.constFind(entry.path); at != m_index.cend()) {
        m_entries[*at] = std::move(entry);
        return;
    }
    // Runs before the push, while the size is still the new entry's position and its path has not
    // been moved away.
    m_index.insert(entry.path, m_entries.size());
    m_entries.push_back(std::move(entry));
}

void InstallManifest::addFolder(const QString &path) { add({true, path, 0, QByteArray()}); }

// Replaces any earlier entry for the path and ends its pending state.
void InstallManifest::AddFile(const QString &path, qint64 size, const QByteArray &digest)
{
    add({false, path, size, digest});
    m_pending.remove(path);
}

// A finished entry for the same path stays, so old and new contents are both known until AddFile.
void InstallManifest::addPending(const QString &path, qint64 size, const QByteArray &digest)
{
    m_pending.insert(path, {false, path, size, digest});
}

// `drop` is asked about pending and finished entries separately, so for a path in both it must
// answer the same each time.
void InstallManifest::forgetWhere(const std::function<bool(const QString &path)> &drop)
{
    for (auto it = m_pending.begin(); it != m_pending.end();)
        it = drop(it.key()) ? m_pending.erase(it) : std::next(it);
    std::erase_if(m_entries, [&](const Entry &e) { return drop(e.path); });
    // Erasing shifts the entries that follow, so the stored positions are rebuilt from scratch.
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].path, i);
}

const InstallManifest::Entry *InstallManifest::findPending(const QString &path) const
{
    const auto at = m_pending.constFind(path);
    return at == m_pending.cend() ? nullptr : &*at;
}

// True when the file on disk matches either its finished or its pending entry. If a 120-byte file
// was to be replaced by a 130-byte one, either content counts, whether or not the write took
// place.
bool InstallManifest::isInstallersFile(const QString &root, const QString &path) const
{
    const Entry *done = Find(path);
    const Entry *next = findPending(path);
    // Spares reading and hashing a file the record does not list as one.
    if ((!done || done->folder) && !next)
        return false;
    qint64 size = 0;
    QByteArray digest;
    if (!DigestOf(root + path, size, digest))
        return false;
    const auto holds = [&](const Entry *e) { return e && !e->folder && e->size == size && e->digest == digest; };
    return holds(done) || holds(next);
}

void InstallManifest::settlePending(const QString &root)
{
    // The map is taken out first because AddFile removes from m_pending, which must not change
    // under the loop. Files that do not match on disk are dropped from pending, and an earlier
    // finished entry for them stays as it was.
    const QMap<QString, Entry> pending = std::exchange(m_pending, {});
    for (const Entry &p : pending)
        if (Unchanged(root + p.path, p))
            AddFile(p.path, p.size, p.digest);
}

// The pointer leads into m_entries, so don't keep it across add or forgetWhere.
const InstallManifest::Entry *InstallManifest::Find(const QString &path) const
{
    const auto at = m_index.constFind(path);
    return at == m_index.cend() ? nullptr : &m_entries[*at];
}

bool InstallManifest::DigestOf(const QString &path, qint64 &size, QByteArray &digest)
{
    // Never blocks on a FIFO, never reads through a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Tests the opened file itself, so a path swapped in the meantime cannot change what is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    size = 0;
    while (ok) {
        const ssize_t got = ::read(fd, chunk.data(), size_t(kChunk));
        if (got < 0) {
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            hash.addData(QByteArrayView(chunk.constData(), got));
            size += got;
        }
    }
    ::close(fd);
    // On failure the digest is left alone while `size` may hold a partial count, so use neither.
    if (ok)
        digest = hash.result().toHex();
    return ok;
}

// A folder entry, or a file that is gone or unreadable, counts as changed.
bool InstallManifest::Unchanged(const QString &path, const Entry &entry)
{
    qint64 size = 0;
    QByteArray digest;
    return !entry.folder && DigestOf(path, size, digest) && size == entry.size && digest == entry.digest;
}

void InstallManifest::removeLeftoverSaves(const QString &root) const
{
    // The folders the record knows, each with the names saved into it.
    QHash<QString, QSet<QString>> savedIn;
    // Keys are folder prefixes with their slash: "bin/tool" puts "tool" under "bin/", and a
    // top-level file goes under the empty key, as the manifest does here.
    savedIn[QString()].insert(FileName());
    const auto note = [&](const QString &path) {
        const qsizetype slash = path.lastIndexOf(u'/');
        savedIn[slash < 0 ? QString() : path.left(slash + 1)].insert(path.mid(slash + 1));
    };
    for (const Entry &e : m_entries)
        if (!e.folder)
            note(e.path);
    for (const Entry &e : m_pending)
        note(e.path);
    for (auto folder = savedIn.cbegin(); folder != savedIn.cend(); ++folder) {
        const QString at = root + folder.key();
        // A recorded folder reached through a link is somewhere else.
        if (!folder.key().isEmpty() && platform::resolvePath(at).path != QDir::cleanPath(at))
            continue;
        const QStringList names = QDir(at).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString &name : names) {
            if (!folder.value().contains(platform::temporaryBaseOf(name)))
                continue;
            const QByteArray path = QFile::encodeName(at + name);
            const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat st {};
            // Only a plain file of the current user whose lock is free is removed. LOCK_NB passes
            // over a file locked elsewhere instead of waiting, and the lock is held until the
            // close after the unlink.
            const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                              && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (ours)
                ::unlink(path.constData());
            ::close(fd);
        }
    }
}
