/*
 * Decides whether a path names a folder that must be left alone. resolvePath follows links as far
 * as the path exists and keeps the rest as names, so a folder still to be made can be judged too.
 * protectedFolderAt compares that result first with the home and base folders and their parents,
 * then walks up from it looking for a system tree. The lists are built anew at each call, so they
 * follow the current environment and links.
 */
#include "platform/system/PathIdentity.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// stat follows links, so two spellings of one folder give the same device and inode.
bool statOf(const QString &path, quint64 &device, quint64 &inode, bool *isFolder = nullptr)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    if (isFolder)
        *isFolder = S_ISDIR(st.st_mode);
    return true;
}

// The kernel's own reading of a path that exists: every link followed.
QString realPath(const QString &path)
{
    // With a null buffer realpath allocates the result, which must be released with free.
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString out = QFile::decodeName(resolved);
    std::free(resolved);
    return out;
}

QString joined(const QString &folder, const QString &name)
{
    return folder == u"/" ? u'/' + name : folder + u'/' + name;
}

QString parentOf(const QString &resolved)
{
    const qsizetype slash = resolved.lastIndexOf(u'/');
    // A slash at index 0 means the parent is the root: "/home" gives "/", and so does "/" itself.
    return slash <= 0 ? QStringLiteral("/") : resolved.left(slash);
}

struct Place
{
    ResolvedPath resolved;
    QString shown; // how the learner knows it
};

// A protected folder and, when `withParents`, every folder above it.
void addWithParents(std::vector<Place> &out, const QString &spelled, bool withParents)
{
    // A relative or empty entry, such as an unset XDG_RUNTIME_DIR, protects nothing.
    if (spelled.isEmpty() || !spelled.startsWith(u'/'))
        return;
    const QString clean = QDir::cleanPath(spelled);
    const ResolvedPath r = resolvePath(clean);
    if (r.valid)
        out.push_back({r, clean});
    if (!withParents)
        return;
    // Above the resolved folder, and above each folder of the spelling too:
    // a home that is a link has two sets of parents.
    for (QString spelledUp = clean;; spelledUp = parentOf(spelledUp)) {
        // If /home/u is a link to /data/u, the first round adds /data and /, and the next adds
        // /home with its own parent. Duplicates do no harm, as the list is only searched for a
        // match.
        const ResolvedPath step = resolvePath(spelledUp);
        if (step.valid)
            for (QString up = step.path; up != u"/";) {
                up = parentOf(up);
                out.push_back({resolvePath(up), up});
            }
        if (spelledUp == u"/")
            break;
        if (spelledUp != clean && step.valid)
            out.push_back({step, spelledUp});
    }
}

QString envOr(const char *name, const QString &fallback)
{
    // An unset, empty or relative value gives way to the fallback.
    const QString value = qEnvironmentVariable(name);
    return value.startsWith(u'/') ? value : fallback;
}

// Folders that may neither be installed into nor removed, nor hold such a
// folder.
std::vector<Place> protectedFolders()
{
    std::vector<Place> out;
    addWithParents(out, QStringLiteral("/"), false);
    // HOME can be set to another folder than the account's own, so both are protected.
    QStringList homes{QDir::homePath()};
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        homes << QFile::decodeName(pw->pw_dir);
    for (const QString &home : homes)
        addWithParents(out, home, true);
    const QString home = QDir::homePath();
    QStringList bases{envOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share")),
                      envOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config")),
                      envOr("XDG_CACHE_HOME", home + QStringLiteral("/.cache")),
                      envOr("XDG_STATE_HOME", home + QStringLiteral("/.local/state")),
                      qEnvironmentVariable("XDG_RUNTIME_DIR")};
    bases << envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(u':', Qt::SkipEmptyParts);
    bases << envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts);
    for (const QString &base : bases)
        addWithParents(out, base, true);
    return out;
}

// The system's own trees: nothing inside them is the learner's.
std::vector<Place> systemTrees()
{
    static const char *const kTrees[] = {"/bin", "/boot", "/dev",  "/etc", "/lib", "/lib32", "/lib64", "/libx32",
                                         "/opt", "/proc", "/run",  "/sbin", "/srv", "/sys",   "/usr",   "/var"};
    std::vector<Place> out;
    for (const char *tree : kTrees) {
        const QString spelled = QLatin1String(tree);
        // On systems where /bin is a link to /usr/bin, this entry resolves there. A tree that
        // cannot be resolved stays invalid, and equalPlace never matches it.
        out.push_back({resolvePath(spelled), spelled});
    }
    return out;
}

bool equalPlace(const ResolvedPath &a, const ResolvedPath &b)
{
    // Equal paths suffice even for places not made yet. Device and inode also catch one folder
    // reached under two paths, but count only when both exist: otherwise they describe the nearest
    // existing folder, which unrelated new paths can share.
    return a.valid && b.valid && (a.path == b.path || (a.exists && b.exists && a.device == b.device && a.inode == b.inode));
}

} // namespace

ResolvedPath resolvePath(const QString &path)
{
    ResolvedPath r;
    if (!path.startsWith(u'/'))
        return r;
    QString current = QStringLiteral("/"); // resolved, exists
    // Names below `current` that do not exist yet, in order.
    QStringList remaining;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // A missing name is simply dropped again. Otherwise the step goes up from the resolved
            // folder, as the kernel does: with /link pointing to /data/x, "/link/.." is /data.
            if (!remaining.isEmpty())
                remaining.removeLast();
            else
                current = parentOf(current);
            continue;
        }
        // Nothing can exist below a missing folder, so the disk is not asked again.
        if (!remaining.isEmpty()) {
            remaining << part;
            continue;
        }
        const QString candidate = joined(current, part);
        struct stat st {};
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0) {
            remaining << part;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            const QString target = realPath(candidate);
            if (target.isEmpty())
                return r; // a link to nowhere, or a loop: no telling what it will be
            current = target;
        } else {
            current = candidate;
        }
    }
    r.valid = true;
    r.existing = current;
    r.remaining = remaining;
    r.exists = remaining.isEmpty();
    r.path = current;
    for (const QString &part : remaining)
        r.path = joined(r.path, part);
    // Describes `current`, which is the path itself only when nothing remains.
    if (!statOf(current, r.device, r.inode, &r.isFolder))
        r.valid = false;
    return r;
}

bool samePlace(const ResolvedPath &a, const ResolvedPath &b) { return equalPlace(a, b); }

std::optional<QString> protectedFolderAt(const QString &path)
{
    const ResolvedPath r = resolvePath(path);
    // A path that cannot be resolved counts as protected, and is itself given as the reason.
    if (!r.valid)
        return path;
    // Only an exact match counts here, as the parents are already in the list: a home of /home/u
    // matches /home, but not /home/u/apps.
    for (const Place &p : protectedFolders())
        if (equalPlace(r, p.resolved))
            return p.shown;
    // Inside a system tree: the path itself or any folder above it is one.
    std::vector<ResolvedPath> chain{r};
    // The loop below starts above r.existing, so that folder is added here: for a new /usr/app it
    // is /usr, the very tree to be found.
    if (!r.exists)
        chain.push_back(resolvePath(r.existing));
    for (QString up = r.existing; up != u"/";) {
        up = parentOf(up);
        chain.push_back(resolvePath(up));
    }
    for (const Place &tree : systemTrees())
        for (const ResolvedPath &step : chain)
            if (equalPlace(step, tree.resolved))
                return tree.shown;
    // Neither a listed folder nor inside a system tree.
    return std::nullopt;
}

} // namespace platform
