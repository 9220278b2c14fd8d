#pragma once
// The installer's decisions that need no window: the pages it writes, the
// rule for the folder the learner types, which files of the distribution it
// copies and which ones it asks about, and the version gate. Each is a pure
// function, so the wizard only shows what these decide.
#include <QByteArray>
#include <QString>

#include <optional>

namespace installrules {

// The version this program installs as.
constexpr int kThisVersion = 3007;
// A previous install at least this new has its settings carried over.
constexpr int kOldestCarriedVersion = 3000;
// Folder texts shorter than this are refused.
constexpr int kShortestFolder = 7;

// The background page "bg.htm" for a screen of `width` x `height` pixels:
// UTF-16LE code units, no byte-order mark, no terminator.
QByteArray backgroundPage(int width, int height);
// The one-line pages "mess.htm" of the folder page and of the agreement
// page's banner, as text.
QString folderPageMessage();
QString agreementBanner();
// A text as the installer's pages are stored: UTF-16LE, no byte-order mark.
QByteArray PageBytes(const QString &text);

// What the folder page makes of the learner's text: the folder with one
// "/" at its end, or the notice that refuses it.
struct FolderChoice
{
    QString folder;  // empty when refused
    QString refusal; // the notice, empty when accepted
};
FolderChoice chooseFolder(const QString &typed);
// The older family's folder may not be installed over; compared exactly,
// letter case included.
bool isFamilyFolder(const QString &candidate, const QString &familyFolder);
// The install belongs to the user: a folder (ending in "/") that is, however
// it is spelled, the root, the home folder or a folder above it, an XDG
// base folder, or in the system's own trees (/usr, /etc, /opt and the like)
// is refused with this notice; nothing for any other folder.
std::optional<QString> systemFolderRefusal(const QString &folder);
// Everything the install step checks about the folder it writes into:
// systemFolderRefusal, then that it is a folder (or not there yet) and new
// or empty, or the installer's own earlier install (it holds a manifest the
// installer can read), or what an uninstall of one left (nothing but the
// program's own files). The notice says why and what to choose instead.
std::optional<QString> installFolderRefusal(const QString &folder);
// `folder` with every link, "." and ".." resolved, ending in "/"; empty
// when it cannot be resolved.
QString resolvedFolder(const QString &folder);
QString familyFolderRefusal();

// True for a file of the distribution that belongs in the install: the
// installer's sixteen kinds, the kinds our own shipped files add, and the
// three programs (which carry no extension here) with the sound library
// they load; never a file the program
// writes itself (isProgramWrittenFile), which a distribution that was run
// from may hold.
bool isCopiedFile(const QString &name);
// True for a path (relative to the program folder) that the program itself
// writes there while it runs: the settings and study statistics, the
// layouts, the notices' record, the exception log, the generated pages,
// the hand-over file, the private temporary folder and the like. The
// installer never copies or records one, and the uninstaller never removes
// one, whatever a record says: they are the learner's work.
bool isProgramWrittenFile(const QString &path);
// The question asked before an existing learner's file of this name is
// overwritten, or nothing for a file that is replaced without asking. The
// target's full path follows the question directly.
std::optional<QString> overwriteQuestion(const QString &name);
// The question asked before an existing file of a kind the learner may have
// made or changed (chapters, layouts, pages, pictures, symbol files) is
// overwritten, or nothing for other kinds. `name` may lie in a sub-folder.
std::optional<QString> learnersFileQuestion(const QString &name);
// The question, if any, before the existing file at `name` is replaced by
// the shipped one: none when it holds the shipped bytes already
// (`sameAsShipped`) or is the earlier install's own file that nobody
// changed (`installersOwn`), for those are replaced silently; else
// overwriteQuestion, then learnersFileQuestion.
std::optional<QString> replaceQuestion(const QString &name, bool sameAsShipped, bool installersOwn);
// The learner's own copy of the hands-on tutorial: the program makes it
// from the bundled one when the tutorial is first opened, so it is never
// copied by the installer.
QString tutorialChapterName();

// The refusal when the installed version is newer than this one; nothing
// when the install may go on.
std::optional<QString> downgradeRefusal(int installedVersion);

// The installed study program's file name in the install folder.
QString installedProgramName();
// The title of the menu entries and of the uninstall entry.
QString programTitle();

// True when a study program started with "uninstall" is the uninstaller's
// own copy (the second stage): it runs from a folder (ending in "/") other
// than the recorded HomeDir and is not called "Quillarbor" in any case.
bool isUninstallCopy(const QString &folder, const QString &homeDir, const QString &fileName);

// What the second stage makes of the recorded HomeDir before it deletes
// anything: a protected folder (as systemFolderRefusal decides, however it
// is spelled) is refused, and so is a folder that holds nothing of an
// install of ours (`holdsInstall`: the installed program, its record, or
// the records of an install whose files are gone already) or is itself a
// symbolic link (`isLink`). Nothing when the folder's installed files may be
// removed, else the box.
std::optional<QString> uninstallFolderRefusal(const QString &folder, bool holdsInstall, bool isLink);

} // namespace installrules
