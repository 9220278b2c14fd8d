#pragma once
// The installer's copy of the program files from the distribution folder
// into the install folder, in name order. Each file is read whole and saved
// atomically, so a stop half-way leaves every file copied so far whole and
// no file half written.
#include <QString>
#include <QStringList>

namespace installcopy {

// Files larger than this are not part of a distribution of ours.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
// The distribution's folder of read-only bundled files (pages, tips,
// starter files), copied whole; more files than this in it are not ours.
inline constexpr char kResourceFolder[] = "resources";
constexpr int kMaxResourceFiles = 10000;

// Texts the learner sees when a copy stops; the file follows as the detail.
QString ReadFailure();
QString WriteFailure();

// Copies every file of `distribution` that installrules::IsCopiedFile
// takes into `installFolder` (both ending in "/"), then every regular file
// under its "resources" folder, keeping the sub-folders; keeping the files'
// permission bits without write access for others. Symbolic links,
// devices and folders of the distribution are not copied. An existing
// learner's file is replaced only when the learner says Yes to its
// question. Stops with a box naming the file at the first file that cannot
// be read or written, and gives false; false too when the learner cancels
// the progress box. `copied` (when given) gets the names
// written (relative to the install folder), in order.
bool CopyProgramFiles(const QString &distribution, const QString &installFolder, QStringList *copied = nullptr);

} // namespace installcopy
