#pragma once
// Every test runs with HOME, XDG_* and QUILLARBOR_HOME pointed at one
// temporary folder made by the test main, so no test touches the real home.
#include <QString>

#include <functional>

namespace testenv {

// The temporary home of this test run, ending in "/".
QString home();
// A fresh empty folder under the temporary home.
QString freshFolder(const QString &name);
// The path of a committed fixture, relative to tests/.
QString fixture(const QString &relative);

// Runs `work` as a user for whom file permissions count: as this user when
// it is not root, else as "nobody" in a child process, whose runtime folder
// is made inside `ownFolder` (which must belong to nobody). Gives what `work`
// returned (0 for success, by the tests' convention), or 100 and up when the
// child could not be run. The test home is opened to other users meanwhile.
int asUnprivileged(const std::function<int()> &work, const QString &ownFolder);
// The user id `work` runs under in asUnprivileged.
unsigned unprivilegedUser();

} // namespace testenv
