/*
 * Prepares the process the tests run in and then runs them. main makes a temporary folder, points
 * the environment at subfolders of it, and only then builds the application, installs the
 * recording shell and starts GoogleTest. The testenv helpers build on g_home, which main fills, so
 * static initialisers must not call them.
 */
#include "tests/support/RecordingShell.h"
#include "tests/support/TestEnv.h"

#include "platform/canvas/PictureFormat.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString g_home;
int g_fresh = 0;
} // namespace

namespace testenv {

QString home() { return g_home; }

QString freshFolder(const QString &name)
{
    // The counter is shared by all names and never reset: "a" then "b" give "a-1" and "b-2", so a
    // repeated name still gets its own folder.
    const QString path = g_home + QStringLiteral("fresh/%1-%2/").arg(name).arg(++g_fresh);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString fixture(const QString &relative) { return QStringLiteral(QB_FIXTURES "/") + relative; }

unsigned unprivilegedUser() { return geteuid() == 0 ? 65534u : unsigned(geteuid()); }

int asUnprivileged(const std::function<int()> &work, const QString &ownFolder)
{
    // Without root the work runs in this very process, and `ownFolder` is not used.
    if (geteuid() != 0)
        return work();
    // The test home is private to its user; nobody must reach the folders.
    const QString home = QDir(g_home).absolutePath();
    const auto kept = QFile::permissions(home);
    QFile::setPermissions(home, kept | QFileDevice::ExeOther | QFileDevice::ReadOther | QFileDevice::ExeGroup
                                    | QFileDevice::ReadGroup);
    const pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = unprivilegedUser();
        // The groups must go first: after setuid the process no longer has the right to change
        // them.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(100);
        // Made after the switch of user, so it belongs to nobody; `ownFolder` needs its trailing
        // "/".
        const QString runtime = ownFolder + QStringLiteral("runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // _exit keeps the child from returning into the test run or cleaning up the parent's
        // temporary folder. Only the low eight bits reach the parent, so 256 would read as 0.
        _exit(work());
    }
    int status = 0;
    // A failed fork gives -1, which waitpid would take as "any child"; hence the check first.
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    QFile::setPermissions(home, kept);
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

} // namespace testenv

int main(int argc, char **argv)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbtest-XXXXXX"));
    if (!dir.isValid())
        return 2;
    g_home = dir.path() + u'/';
    const QByteArray root = QFile::encodeName(dir.path());
    const auto setDir = [&](const char *name, const char *sub) {
        const QByteArray path = root + sub;
        QDir().mkpath(QFile::decodeName(path));
        qputenv(name, path);
    };
    setDir("HOME", "/home");
    setDir("XDG_CONFIG_HOME", "/home/.config");
    setDir("XDG_DATA_HOME", "/home/.local/share");
    setDir("XDG_CACHE_HOME", "/home/.cache");
    setDir("XDG_STATE_HOME", "/home/.local/state");
    setDir("XDG_RUNTIME_DIR", "/runtime");
    QFile::setPermissions(QFile::decodeName(root + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setDir("QUILLARBOR_HOME", "/program");
    // Named but not created, so system-wide settings stay out of the tests.
    qputenv("XDG_CONFIG_DIRS", root + "/etc-xdg");
    qputenv("XDG_DATA_DIRS", root + "/usr-share");
    // A platform chosen by the caller wins; this must be settled before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    platform::canvas::pictureformat::initImageReading();
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillarborTests"));
    // No test starts a real program or opens a real document: one started
    // detached would outlive the test and hold its output open.
    platform::RecordingShell shell;
    platform::Shell::setInstance(&shell);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The shell is a local of main, so the pointer is cleared before it is destroyed.
    platform::Shell::setInstance(nullptr);
    return result;
}
