#pragma once
// The exclusive lock of an open chapter file, keyed on what the file is, not
// on how its path is spelled: a symbolic link, a second spelling or a hard
// link to an open chapter cannot open it a second time, in this process or in
// another of the same user.
//
// Two locks make one: one on the canonical path (for a new file: the
// canonical folder and the name), held beside the file so that other users
// see it too, or in the user's runtime lock folder
// (platform::SingleInstanceLock::lockFolder) when the chapter's folder
// cannot be written; and one on the file's device and inode, in that same
// folder, which catches hard links. Without any private folder a chapter in
// a folder that cannot be written is not opened, and one elsewhere holds
// only its name lock. An atomic save gives the file a new
// inode, so the saver re-keys the second lock after every save (rekey).
#include "platform/system/FileLock.h"

#include <QString>

class ChapterLock
{
public:
    ChapterLock() = default;
    ChapterLock(ChapterLock &&) noexcept = default;
    ChapterLock &operator=(ChapterLock &&) noexcept = default;

    // Locks the file at `path` (which need not exist yet). False, with
    // `error` set, when another holder has it or no lock can be made.
    bool Lock(const QString &path, QString *error = nullptr);
    void Unlock();
    bool IsLocked() const { return m_nameLock.isLocked(); }
    // The path every write goes to: the file itself, links resolved.
    const QString &CanonicalPath() const { return m_canonical; }
    // Takes the inode lock of the file now at CanonicalPath (after a save
    // replaced it) and lets the old one go. False when the new one is held
    // elsewhere (the old one is then kept).
    bool rekey(QString *error = nullptr);

    // The canonical form of `path`: links and "." or ".." resolved; for a
    // file that does not exist, its folder's canonical form and its name.
    static QString canonicalOf(const QString &path);
    // Whether the name lock's file is there beside the chapter at `path`.
    // Asked before Lock, it tells of a holder that never let go (killed or
    // crashed), or of one that holds the chapter now.
    static bool lockFileBeside(const QString &path);

private:
    platform::FileLock m_nameLock;
    platform::FileLock m_inodeLock;
    QString m_canonical;
};
