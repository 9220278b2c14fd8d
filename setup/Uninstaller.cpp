#include "setup/Uninstaller.h"

#include "setup/InstallManifest.h"
#include "setup/InstallRules.h"
#include "setup/OwnFiles.h"
#include "setup/ShellRegistration.h"

#include "controller/ProgramController.h"
#include "model/FolderAccess.h"
#include "model/SystemUtils.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/PathIdentity.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace uninstall {

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

constexpr qint64 kMaxProgramBytes = 1024LL * 1024 * 1024;
// The name of the first stage's copy of the program, in its private folder.
const QString kCopyName = QStringLiteral("UnInstall");

// Lets the user-interface thread run while the stage waits.
void pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool askYes(const QString &text)
{
    return platform::ui().messageBox(text, cautionTitle(), MsgButtons::YesNo, MsgIcon::Warning) == MsgResult::Yes;
}

void inform(const QString &text) { platform::ui().messageBox(text, QString(), MsgButtons::Ok, MsgIcon::Information); }

QString withSlash(QString folder)
{
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool readWhole(const QString &path, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxProgramBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// True when `path` (below `root`, both resolved) is reached without a link:
// its folder resolves to exactly the folder its spelling names.
bool reachedDirectly(const QString &root, const QString &relative)
{
    const QString parent = QFileInfo(root + relative).path();
    return platform::resolvePath(parent).path == QDir::cleanPath(parent);
}

// True for a regular file of this user's at `path`, reached without a link
// below `root`.
bool ownRegularFile(const QString &root, const QString &relative)
{
    return ownfiles::isOwnRegularFile(root + relative) && reachedDirectly(root, relative);
}

// Removes the manifest's files that are still as installed, then its
// folders that are empty, deepest first; never through a link, never a
// link itself, another user's file or a file the program writes (the
// learner's settings and work, whatever the record says). What stopped
// saves left beside them goes too. False when one of them could not be
// removed.
bool removeInstalledFiles(const QString &root, const InstallManifest &manifest)
{
    manifest.removeLeftoverSaves(root);
    bool ok = true;
    std::vector<const InstallManifest::Entry *> folders;
    QStringList files;
    for (const InstallManifest::Entry &entry : manifest.Entries()) {
        if (entry.folder)
            folders.push_back(&entry);
        else
            files << entry.path;
    }
    for (const InstallManifest::Entry &entry : manifest.pending())
        if (!manifest.Find(entry.path))
            files << entry.path;
    for (const QString &file : std::as_const(files)) {
        if (installrules::isProgramWrittenFile(file) || !ownRegularFile(root, file)
            || !manifest.isInstallersFile(root, file))
            continue; // gone already, or not what the installer made: kept
        ok = ::unlink(QFile::encodeName(root + file).constData()) == 0 && ok;
    }
    std::sort(folders.begin(), folders.end(), [](const auto *a, const auto *b) {
        return a->path.count(u'/') > b->path.count(u'/');
    });
    for (const InstallManifest::Entry *entry : folders) {
        const QString path = root + entry->path;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && st.st_uid == ::geteuid() && reachedDirectly(root, entry->path))
            ::rmdir(QFile::encodeName(path).constData()); // a folder still holding the learner's files stays
    }
    return ok;
}

// The record goes after the files it lists, and the folder with it when
// nothing else is left in it.
void removeRecord(const QString &root)
{
    if (ownRegularFile(root, InstallManifest::FileName()))
        QFile::remove(root + InstallManifest::FileName());
    QDir().rmdir(root);
}

// What is left in the install folder after the removal, for the last box:
// the program's own files of the learner's settings and work (all of
// them: a short, known list), and a few of the others with how many more.
// A folder the installer did not make is named once, not walked.
struct Left
{
    QStringList own;
    QStringList kept;
    qsizetype more = 0;
};

Left leftIn(const QString &root, const InstallManifest &manifest)
{
    constexpr qsizetype kShown = 12;
    constexpr qsizetype kCounted = 100000;
    Left left;
    if (!QFileInfo(QDir::cleanPath(root)).isDir())
        return left;
    QStringList folders{QString()};
    qsizetype counted = 0;
    for (qsizetype next = 0; next < folders.size() && counted < kCounted; ++next) {
        const QString folder = folders[next];
        const QFileInfoList entries = QDir(root + folder).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &info : entries) {
            if (++counted > kCounted)
                break;
            const QString name = folder + info.fileName();
            if (name == InstallManifest::FileName())
                continue; // it goes right after
            const bool walked = info.isDir() && !info.isSymLink();
            const InstallManifest::Entry *made = manifest.Find(name);
            if (walked && made && made->folder) {
                folders << name + u'/';
                continue;
            }
            const QString shown = walked ? name + u'/' : name;
            if (installrules::isProgramWrittenFile(name))
                left.own << shown;
            else if (left.kept.size() < kShown)
                left.kept << shown;
            else
                ++left.more;
        }
    }
    left.own.sort();
    left.kept.sort();
    return left;
}

// The copy's own private folder: made by mkdtemp, so it is this user's,
// mode 0700, and nobody else's name.
QString makePrivateFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + u'/' + copyFolderPrefix() + QStringLiteral("XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern) + u'/';
}

// The private copies that uninstalls stopped before their end left in the
// temporary folder: folders of this user's own of the copy's shape (made by
// mkdtemp, mode 0700) holding nothing but the copy, a regular file of this
// user's. The running copy's own folder and anything else stay.
void removeStaleCopies(const QString &ownCopy)
{
    const QString own = QFileInfo(QFileInfo(ownCopy).absolutePath()).fileName();
    const QString temp = QDir::tempPath() + u'/';
    const QStringList folders =
        QDir(temp).entryList({copyFolderPrefix() + QStringLiteral("??????")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QString &name : folders) {
        if (name == own)
            continue;
        struct stat st {};
        const QString folder = temp + name + u'/';
        if (::lstat(QFile::encodeName(QDir::cleanPath(folder)).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
            continue;
        const QStringList inside =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (inside != QStringList{kCopyName} || !ownRegularFile(folder, kCopyName))
            continue;
        if (::unlink(QFile::encodeName(folder + kCopyName).constData()) == 0)
            QDir().rmdir(folder);
    }
}

} // namespace

QString cautionTitle() { return QStringLiteral("Caution !!!"); }

QString firstQuestion(const QString &folder)
{
    return QStringLiteral("Are you sure you wish to fully Uninstall Quillarbor ?\n\nThe files Quillarbor installed "
                          "in the program folder '%1' will be deleted; your settings, study statistics and layouts, "
                          "and files you added there or changed, chapters included, are kept.\n\nIf you wish to use "
                          "Quillarbor again you will have to re-install it from scratch.")
        .arg(folder);
}

QString secondQuestion(const QString &folder)
{
    return QStringLiteral("We are going to delete the files Quillarbor installed under directory '%1'\n\r\n\rYour "
                          "settings, study statistics and layouts are kept, and so are files you added there or "
                          "changed.\n\r\n\rPress 'Yes' if you do want to delete the installed files now.")
        .arg(folder);
}

QString noManifestText(const QString &folder)
{
    return QStringLiteral("No record of the files Quillarbor installed was found in '%1', so nothing was removed: "
                          "every file there may be yours.\n\nUninstall cancelled")
        .arg(folder);
}

QString damagedManifestText(const QString &folder, const QString &why)
{
    return QStringLiteral("The record of the files Quillarbor installed in '%1' is damaged (%2), so nothing was "
                          "removed: every file there may be yours.\n\nUninstall cancelled")
        .arg(folder, why);
}

QString finishedText() { return QStringLiteral("Deleting deletion program - Finished Quillarbor Uninstall"); }

QString keptText(const QString &folder, const QStringList &kept, qsizetype more)
{
    QString text = QStringLiteral("These files were kept in '%1', because Quillarbor did not install them or they "
                                  "changed since:\n")
                       .arg(folder)
                   + kept.join(u'\n');
    if (more > 0)
        text += QStringLiteral("\nand %1 more").arg(more);
    return text;
}

QString ownFilesKeptText(const QString &folder, const QStringList &own)
{
    return QStringLiteral("Quillarbor's files of your settings, study statistics, layouts and notices were kept in "
                          "'%1', so that a later install finds them; delete them yourself if you no longer want "
                          "them:\n")
               .arg(folder)
           + own.join(u'\n');
}

QString lastBoxText(const QString &folder, const QStringList &own, const QStringList &kept, qsizetype more)
{
    QString text = finishedText();
    if (!kept.isEmpty())
        text += QStringLiteral("\n\n") + keptText(folder, kept, more);
    if (!own.isEmpty())
        text += QStringLiteral("\n\n") + ownFilesKeptText(folder, own);
    return text;
}

QString earlierInstallQuestion(const QString &folder)
{
    return QStringLiteral("Quillarbor is installed already in '%1'.\n\nDo you want to uninstall it from there first? "
                          "Yes removes the files Quillarbor installed there; files of yours there stay.\n\nNo keeps "
                          "it: both installs stay recorded, and uninstalling Quillarbor later removes both.")
        .arg(folder);
}

bool removeInstall(const QString &folder)
{
    const QString at = installrules::resolvedFolder(folder);
    InstallManifest manifest;
    if (at.isEmpty() || platform::protectedFolderAt(at) || QFileInfo(QDir::cleanPath(folder)).isSymLink()
        || InstallManifest::Load(at, manifest) != InstallManifest::Status::Read)
        return false;
    if (!removeInstalledFiles(at, manifest))
        return false;
    removeRecord(at);
    return true;
}

QString notStartedText(const QString &copy)
{
    return QStringLiteral("The uninstall program '%1' could not be started, so nothing was removed.\n\nThe "
                          "temporary folder may not allow programs to run (a folder mounted \"noexec\"): set TMPDIR "
                          "to a folder that does, and start the uninstall again.")
        .arg(copy);
}

QString stillRunningText()
{
    return QStringLiteral("Quillarbor is still running, so it cannot be removed.\n\nPlease close every Quillarbor "
                          "window and start the uninstall again.");
}

QString nothingRecordedText()
{
    return QStringLiteral("No installed Quillarbor is recorded for this user, so nothing was removed.\n\nUninstall "
                          "cancelled");
}

QString cancelledText() { return QStringLiteral("Uninstall cancelled"); }

QString copyFolderPrefix() { return QStringLiteral("quillarbor-uninstall-"); }

bool FirstStage(ProgramController &controller, const Timing &timing)
{
    const QString question = firstQuestion(controller.folders().ProgramFolder());
    if (!askYes(question) || !askYes(QStringLiteral("CAUTION... CAUTION !!\n\n") + question))
        return false;
    // An uninstall that stopped after the installed program went is taken up
    // by any copy of the program: the copy made is then of this one.
    QString source = controller.folders().ProgramFolder() + installrules::installedProgramName();
    if (!QFileInfo(source).isFile())
        source = QCoreApplication::applicationFilePath();
    QByteArray bytes;
    if (!readWhole(source, bytes)) {
        controller.Notifier().ShowMessageBoxes(QStringLiteral("Failed to load Corvanthel.exe - Failed Uninstall"),
                                               QString());
        return false;
    }
    const QString folder = makePrivateFolder();
    const QString target = folder + kCopyName;
    if (folder.isEmpty() || !platform::saveAtomically(target, bytes)
        || !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (!folder.isEmpty()) {
            QFile::remove(target);
            QDir().rmdir(folder);
        }
        controller.Notifier().ShowMessageBoxes(
            QStringLiteral("Failed to save copy of Corvanthel.exe - Failed Uninstall"), QString());
        return false;
    }
    platform::ui().messageBox(
        QStringLiteral("After you press OK, please wait for a minimum 10 seconds for Uninstall to commence"),
        QStringLiteral("Please wait"), MsgButtons::Ok, MsgIcon::Information);
    bool found = QFileInfo(target).isFile();
    for (int i = 1; i < timing.locateTries && !found; ++i) {
        pause(timing.locatePauseMs);
        found = QFileInfo(target).isFile();
    }
    if (!found) {
        controller.Notifier().ShowMessageBoxes(
            QStringLiteral("Failed to locate uninstall program - Failed Uninstall"), QString());
        return false;
    }
    if (platform::Shell::instance().startDetached(target, {QStringLiteral("UnInstall")}))
        return true;
    // Nothing else will tell the learner, who answered two questions and
    // waits for the removal.
    inform(notStartedText(target));
    QFile::remove(target);
    QDir().rmdir(folder);
    return false;
}

bool secondStage(ProgramController &controller, const QString &ownCopy, const Timing &timing)
{
    // The program that started this copy still runs for a moment after it
    // asked: wait for every study program to end, not just look once.
    QElapsedTimer waited;
    waited.start();
    while (!controller.AcquireSingleInstanceMutex()) {
        if (waited.elapsed() >= timing.lockWaitMs) {
            platform::ui().messageBox(stillRunningText(), QString(), MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        pause(timing.lockPollMs);
    }
    if (!TestWriteAccess(nullptr, nullptr, 2, true))
        return false;

    // The uninstall entry goes last of all, so an uninstall stopped after
    // the HomeDir record went still finds its folder there.
    QString recorded = GetHomeDirFromRegistry(installrules::kThisVersion);
    if (recorded.isEmpty())
        recorded = uninstallEntryFolder();
    // An install stopped before its registration is known by its record alone.
    if (recorded.isEmpty())
        recorded = recordedInstalls().value(0);
    if (recorded.isEmpty()) {
        inform(nothingRecordedText());
        return false;
    }
    const QString folder = withSlash(recorded);
    const QString program = folder + installrules::installedProgramName();
    const QFileInfo programInfo(program);
    // A recorded link would make the removal happen wherever it leads.
    const QString plain = QDir::cleanPath(folder);
    const bool throughLink = QFileInfo(plain).isSymLink();
    const QString at = installrules::resolvedFolder(folder);
    InstallManifest manifest;
    QString why;
    const InstallManifest::Status status =
        at.isEmpty() ? InstallManifest::Status::Missing : InstallManifest::Load(at, manifest, &why);
    const bool holdsProgram = programInfo.isFile() && !programInfo.isSymLink();
    // An uninstall that was stopped after the installed files went: neither
    // the program nor the record of its files is left, but the uninstall
    // entry still names this folder. Its entries and records go; nothing of
    // the folder is touched.
    const bool filesGone = !holdsProgram && status == InstallManifest::Status::Missing
                           && uninstallEntryFolder() == folder;
    if (const std::optional<QString> refusal = installrules::uninstallFolderRefusal(
            recorded, holdsProgram || status != InstallManifest::Status::Missing || filesGone, throughLink)) {
        platform::ui().messageBox(*refusal, QString(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // From here on the folder is what the record resolves to now, and only
    // what the installer's manifest lists there is removed.
    if (!filesGone) {
        switch (status) {
        case InstallManifest::Status::Read: break;
        case InstallManifest::Status::Missing: inform(noManifestText(folder)); return false;
        case InstallManifest::Status::Damaged: inform(damagedManifestText(folder, why)); return false;
        }
    }

    const QString question = secondQuestion(folder);
    if (!askYes(question) || !askYes(QStringLiteral("CAUTION... CAUTION !!\n\n") + question)) {
        inform(cancelledText());
        return false;
    }

    // The order lets a stop at any moment be taken up by the next
    // uninstall: the installed files first, then the menu entries and file
    // types that point at them, then the record of the files, and the
    // records that find the folder last.
    // The window for the old program to let go of its file starts now, not
    // before the learner read the two questions. A program file the
    // learner replaced is theirs and stays.
    inform(QStringLiteral("Deleting old executable - '%1'").arg(program));
    const InstallManifest::Entry *programEntry = manifest.Find(installrules::installedProgramName());
    if (programEntry && manifest.isInstallersFile(at, programEntry->path)) {
        const QString installed = at + programEntry->path;
        QElapsedTimer window;
        window.start();
        do {
            pause(timing.retryPauseMs);
            if (QFile::remove(installed) || !QFileInfo::exists(installed))
                break;
        } while (window.elapsed() < timing.deleteWindowMs);
        if (QFileInfo::exists(installed)) {
            inform(QStringLiteral("Unable to delete old executable - unable to uninstall"));
            return false;
        }
    }
    RegisterOcxs(folder, false);
    if (!filesGone && !removeInstalledFiles(at, manifest)) {
        inform(QStringLiteral("Failed to remove old directory - unable to uninstall"));
        return false;
    }
    // Earlier installs kept beside this one go the same way; each leaves
    // the record once its files are gone, and one whose files could not go
    // is recorded again after the records are cleared below.
    QStringList stillInstalled;
    for (const QString &earlier : recordedInstalls()) {
        if (installrules::resolvedFolder(earlier) == at)
            continue;
        if (!removeInstall(earlier) && QFileInfo(QDir::cleanPath(earlier)).isDir())
            stillInstalled << earlier;
    }

    inform(QStringLiteral("Deleting Desktop and StartMenu Items"));
    CreateShortcuts(program, QStringLiteral("deleting"), true, true, false);
    unregisterFileType(QStringLiteral(".chp"), QStringLiteral("Quillarbor_ChapterFile"));
    unregisterFileType(QStringLiteral(".qlx"), QStringLiteral("Quillarbor_Layout"));

    const Left left = at.isEmpty() ? Left{} : leftIn(at, manifest);
    if (!filesGone && !at.isEmpty())
        removeRecord(at);
    // The vendor's folder the installer made above the default folder goes
    // too when nothing else is in it.
    const QFileInfo vendor(QFileInfo(QDir::cleanPath(at)).absolutePath());
    if (!at.isEmpty() && !QFileInfo::exists(QDir::cleanPath(at)) && vendor.fileName() == u"Tarnwickvale")
        QDir().rmdir(vendor.absoluteFilePath());

    inform(QStringLiteral("Deleting Registry Entries"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::CurrentUser, QStringLiteral("Software\\Tarnwickvale\\Quillarbor"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::LocalMachine, QStringLiteral("Software\\Tarnwickvale\\Quillarbor"));
    removeRecordFileIfEmpty(QStringLiteral("Tarnwickvale"), QStringLiteral("Quillarbor"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::LocalMachine, uninstallKey());
    removeUninstallEntry();
    for (const QString &earlier : std::as_const(stillInstalled))
        recordInstall(earlier);

    inform(lastBoxText(folder, left.own, left.kept, left.more));
    // The copy goes, and its private folder with it when nothing else is in
    // there; a running program's file may be unlinked on Linux.
    removeStaleCopies(ownCopy);
    QFile::remove(ownCopy);
    const QFileInfo copyFolder(QFileInfo(ownCopy).absolutePath());
    if (copyFolder.fileName().startsWith(copyFolderPrefix()))
        QDir().rmdir(copyFolder.absoluteFilePath());
    return true;
}

} // namespace uninstall
