#pragma once
// A file of the program that it could not use (damaged, empty, foreign) is
// kept beside itself as "<name>.damaged" before anything writes over it, so
// the learner loses nothing of it. One rule for every such file.
#include <QString>

namespace platform {

enum class KeepDamaged { Copy, Move };

// Keeps the regular file at `path` as `path` + ".damaged", replacing an
// older copy of that name: Copy leaves the file in place (its next save
// replaces it), Move takes it out of the way. Gives the kept file's path,
// or an empty text when nothing was kept (no regular file, or the folder
// cannot be written).
QString keepDamagedFile(const QString &path, KeepDamaged how);

} // namespace platform
