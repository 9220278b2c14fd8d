#pragma once
// Every test runs with HOME, XDG_* and QUILLARBOR_HOME pointed at one
// temporary folder made by the test main, so no test touches the real home.
#include <QString>

namespace testenv {

// The temporary home of this test run, ending in "/".
QString home();
// A fresh empty folder under the temporary home.
QString freshFolder(const QString &name);
// The path of a committed fixture, relative to tests/.
QString fixture(const QString &relative);

} // namespace testenv
