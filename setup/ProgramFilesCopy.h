#pragma once
// The installer's copy of the program files from the distribution folder
// into the install folder, in name order. Each file is read whole and saved
// atomically, so a stop half-way leaves every file copied so far whole and
// no file half written.
#include <QString>
#include <QStringList>

#include <functional>

namespace installcopy {

// Files larger than this are not part of a distribution of ours.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
// Files are copied through memory in pieces of this size.
constexpr qint64 kCopyChunkBytes = 1024 * 1024;
// The distribution's folder of read-only bundled files (pages, tips,
// starter files), copied whole; more files than this in it are not ours.
inline constexpr char kResourceFolder[] = "resources";
constexpr int kMaxResourceFiles = 10000;

// Texts the learner sees when a copy stops; the file follows as the detail.
QString readFailure();
QString writeFailure();

// The moments of a file's copy, for a caller that follows it: its record
// saved with the bytes it is to get, and the file written whole.
enum class CopyStep { Recorded, Copied };
using CopyObserver = std::function<void(const QString &name, CopyStep step)>;

// Copies every file of `distribution` that installrules::isCopiedFile
// takes into `installFolder` (both ending in "/", the install folder
// resolved), then every regular file under its "resources" folder, keeping
// the sub-folders; keeping the files' permission bits without write access
// for others. Symbolic links, devices and folders of the distribution are
// not copied. The install folder must pass installrules::installFolderRefusal
// (new, empty or an earlier install of ours), else a box says why and
// nothing is copied. A file the earlier install made and nobody changed is
// replaced, and so is a file that holds the shipped bytes already; any
// other existing file the learner may have changed is replaced only when
// the learner says Yes to its question. Every file and folder made is
// recorded in the folder's InstallManifest, which is saved before the first
// file and before each file is written, so a stop at any moment (a kill
// included) leaves every file made known to the next install and to the
// uninstaller. Stops with a box naming the file at the first file that
// cannot be read or written, and gives false; false too when the learner
// cancels the progress box. `copied` (when given) gets the names written
// (relative to the install folder), in order; `observe` (when given) is
// told of each file's steps.
bool CopyProgramFiles(const QString &distribution, const QString &installFolder, QStringList *copied = nullptr,
                      const CopyObserver &observe = {});

} // namespace installcopy
