#pragma once
// What the installer's and the uninstaller's clean-ups may remove: only what
// this user's install made, a regular file of the user's own. A link of that
// name (which leads somewhere else) or another user's file stays as it is.
#include <QString>

namespace ownfiles {

// True for a regular file of this user's at `path`, its own name no link.
bool isOwnRegularFile(const QString &path);
// Removes `path` when it is such a file; true when it was removed.
bool removeOwnFile(const QString &path);

} // namespace ownfiles
