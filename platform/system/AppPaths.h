#pragma once
// Where the program's files live. All three programs resolve the same
// program folder.
#include <QString>

namespace platform {

class AppPaths
{
public:
    // The per-user writable folder, ending in "/": $QUILLARBOR_HOME when set,
    // else the HomeDir the installer recorded, else
    // ~/.local/share/Tarnwickvale/Quillarbor/. Made when missing.
    static QString programFolder();
    // ~/.local/share/Tarnwickvale/Quillarbor/ as an absolute path: the folder
    // without a recorded one, and the installer's first proposal. Not made.
    static QString defaultProgramFolder();
    // programFolder() + "temp/", made when missing.
    static QString tempFolder();

    // The user's private folder for the program's runtime files (message
    // sockets, single-instance locks), ending in "/": $XDG_RUNTIME_DIR when
    // it is a real folder of this user that nobody else may enter, else
    // "quillarbor-runtime-<host>" under the user's cache folder, made 0700.
    // Never a folder reached through a link, another user's, or one others
    // may enter: a shared temporary folder, where another user could make
    // the name first, is never used. Empty, with `error` set, when neither
    // can be had.
    static QString runtimeFolder(QString *error = nullptr);
    // The subfolder `name` of runtimeFolder(), made 0700 when missing, with
    // the same checks (one open to others is refused, not repaired); ending
    // in "/". Empty, with `error` set, when it
    // cannot be had.
    static QString privateRuntimeFolder(const QString &name, QString *error = nullptr);
    // The read-only bundled files, ending in "/": the install's share folder,
    // a "resources" folder beside the program (a distribution and what the
    // installer made of it), or resources/ of the source tree for a build
    // that is not installed.
    static QString resourceFolder();
    // The installed binary for a Windows program name ("Flickview.exe" gives
    // the path of Flickview beside this program, or just "Flickview" to be
    // found on PATH).
    static QString exe(const QString &name);

    // The registry key and value under which the installer records the folder.
    static QString homeDirKey();
    static QString homeDirValue();

    // The one copy step of bundled files: copies the resource `resource`
    // (relative to resourceFolder()) to `target` when nothing usable stands
    // there. Whatever is at `target` is kept as it is (a learner's own file, a
    // link to one, a folder or a device); only a symbolic link that leads to
    // no file is replaced by a regular file, never written through. True when
    // `target` now holds a file, whoever put it there.
    static bool copyResourceIfMissing(const QString &resource, const QString &target);
};

} // namespace platform
