#pragma once
// The installer's and uninstaller's registration with the desktop, on the
// freedesktop.org counterparts of the Windows shell: menu entries in a
// "Quillarbor V3" menu folder and a desktop launcher (desktop entries), file
// types as a shared-mime-info package with a handler entry made the default
// in mimeapps.list, and icons in the hicolor theme. Everything goes under the
// user's own folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME, the desktop folder),
// so no step needs root. Each routine shows its own failure box.
#include <QString>

// Creates (`create` set) or deletes the menu entries of the program (when
// `startMenu` is set) and the desktop launcher (when `desktop` is set and the
// user has a desktop folder), in the user's folders for both. `program` is the installed program; its folder
// holds the tutorial layout, the help and the icons. Always true.
bool CreateShortcuts(const QString &program, const QString &title, bool startMenu, bool desktop, bool create);

// Maps "*<extension>" to the MIME type of `typeName` in the program's
// shared-mime-info package. False with a box on failure.
bool RegisterFileType(const QString &extension, const QString &typeName);
// Makes `command` (a program path, quoted or not, with any arguments) open the
// files of `typeName`, as the default application, with `iconPath` as the
// type's icon when that file exists. False with a box on failure.
bool RegisterFileTypeCommand(const QString &typeName, const QString &iconPath, const QString &command);
// Undoes both registrations of the type: package, handler entry, default and
// icon. Always true; what is not there is skipped.
bool unregisterFileType(const QString &extension, const QString &typeName);

// Records the uninstall command and name of the program in the registry
// stand-in. False with a box on failure.
bool RegisterUninstallEntry(const QString &programFolder);
// The stored uninstall command: the quoted program of `programFolder` and
// the word "Uninstall", as QProcess::splitCommand reads it back.
QString uninstallCommand(const QString &programFolder);
// Removes that entry, and its settings file when nothing else is left in it.
bool removeUninstallEntry();
// The program folder (ending in "/") the stored uninstall command names,
// or "" when there is none.
QString uninstallEntryFolder();
// Installs of ours besides the one HomeDir names: one the learner kept when
// installing again elsewhere, or one whose copy began and whose
// registration has not finished. Each stays recorded until its files are
// gone, so no stop leaves an install nothing knows.
QStringList recordedInstalls();
bool recordInstall(const QString &folder);
void forgetInstall(const QString &folder);
// The registry stand-in keeps each organisation/application in a file of
// its own: that file goes, with its folder when empty, once no key is left.
void removeRecordFileIfEmpty(const QString &organisation, const QString &application);

// The controls are part of the program on Linux: nothing to register. True.
bool RegisterOcxs(const QString &folder, bool registerFlag);

// The MIME type of a file-type name ("Quillarbor_ChapterFile" gives
// "application/x-quillarbor-chapterfile").
QString mimeTypeOfFileType(const QString &typeName);
// What the desktop calls the files of `typeName`, as a learner reads it
// ("Quillarbor_ChapterFile" gives "Quillarbor chapter").
QString fileTypeDescription(const QString &typeName);
// The file names this program writes, for the installer and for tests.
QString menuEntryId(const QString &suffix = QString());
QString fileTypeEntryId(const QString &typeName);
QString desktopLauncherPath();
QString mimePackagePath(const QString &typeName);
// The uninstall entry's key: a file under $XDG_CONFIG_HOME/Quillarbor/.
QString uninstallKey();
// Where older installs kept it ($XDG_CONFIG_HOME/Microsoft/Windows.ini).
QString oldUninstallKey();
// Moves an entry found at the old key to the new one (unless one is there
// already) and removes the old key and its file when that is left empty.
void moveOldUninstallEntry();
