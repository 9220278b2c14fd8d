#pragma once
// What a path is, however it is spelled. Whatever deletes or replaces a
// folder (the installer, the uninstaller) asks here first: a link anywhere
// in the path, "." and ".." are resolved the way the kernel walks them, and
// the result is compared with the folders nobody may install into or remove
// by device and inode, never by spelling.
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct ResolvedPath
{
    bool valid = false;    // false: not absolute, or a link in it leads nowhere
    QString path;          // the path with every link, "." and ".." resolved; no "/" at its end but for "/"
    QString existing;      // the nearest part of `path` that exists (all of it when `exists`)
    QStringList remaining; // the components below `existing` that do not exist yet
    bool exists = false;
    bool isFolder = false; // `existing` is a folder
    quint64 device = 0;    // of `existing`
    quint64 inode = 0;
};

// Resolves an absolute `path`. Components that do not exist yet are kept
// as they are spelled (a ".." among them goes back one of them), below the
// nearest existing folder, which is fully resolved.
ResolvedPath resolvePath(const QString &path);

// True when both name the same place: the same device and inode when both
// exist, the same resolved path otherwise.
bool samePlace(const ResolvedPath &a, const ResolvedPath &b);

// The protected folder that `path` is or holds, as the learner would know
// it (its usual spelling): "/", the home folder and every folder above it
// (the home may itself be reached through a link), the system's own trees
// (/usr, /etc, /var and the like, with everything in them) and the XDG base
// folders themselves (a folder inside one, such as the default install
// folder, is fine) with every folder above them. Nothing for a folder that
// may be installed into or removed. A path that cannot be resolved is
// protected: it gives itself.
std::optional<QString> protectedFolderAt(const QString &path);

} // namespace platform
