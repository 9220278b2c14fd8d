#include "setup/Uninstaller.h"

#include "setup/InstallManifest.h"
#include "setup/InstallRules.h"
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
#include <QDirIterator>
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

// Removes the manifest's files that are still as installed, then its
// folders that are empty, deepest first; never through a link and never a
// link itself. False when one of them could not be removed.
bool removeInstalledFiles(const QString &root, const InstallManifest &manifest)
{
    bool ok = true;
    std::vector<const InstallManifest::Entry *> folders;
    for (const InstallManifest::Entry &entry : manifest.Entries()) {
        if (entry.folder) {
            folders.push_back(&entry);
            continue;
        }
        const QString path = root + entry.path;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || !reachedDirectly(root, entry.path) || !InstallManifest::Unchanged(path, entry))
            continue; // gone already, or not what the installer made: kept
        ok = ::unlink(QFile::encodeName(path).constData()) == 0 && ok;
    }
    std::sort(folders.begin(), folders.end(), [](const auto *a, const auto *b) {
        return a->path.count(u'/') > b->path.count(u'/');
    });
    for (const InstallManifest::Entry *entry : folders) {
        const QString path = root + entry->path;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && reachedDirectly(root, entry->path))
            ::rmdir(QFile::encodeName(path).constData()); // a folder still holding the learner's files stays
    }
    return ok;
}

// What is left in the install folder after the removal, for the last box:
// a few names, and how many more.
QStringList keptFiles(const QString &root, qsizetype &more)
{
    constexpr qsizetype kShown = 12;
    constexpr qsizetype kCounted = 100000;
    QStringList kept;
    more = 0;
    if (!QFileInfo(QDir::cleanPath(root)).isDir())
        return kept;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && kept.size() + more < kCounted) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            continue;
        if (kept.size() < kShown)
            kept << path.mid(root.size());
        else
            ++more;
    }
    kept.sort();
    return kept;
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

} // namespace

QString cautionTitle() { return QStringLiteral("Caution !!!"); }

QString firstQuestion(const QString &folder)
{
    return QStringLiteral("Are you sure you wish to fully Uninstall Quillarbor ?\n\nThe files Quillarbor installed "
                          "in the program folder '%1' will be deleted; files you added there or changed, chapters "
                          "included, are kept.\n\nIf you wish to use Quillarbor again you will have to re-install it "
                          "from scratch.")
        .arg(folder);
}

QString secondQuestion(const QString &folder)
{
    return QStringLiteral("We are going to delete the files Quillarbor installed under directory '%1'\n\r\n\rFiles "
                          "you added there or changed are kept.\n\r\n\rPress 'Yes' if you do want to delete the "
                          "installed files now.")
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
    const QString source = controller.folders().ProgramFolder() + installrules::installedProgramName();
    QByteArray bytes;
    if (!readWhole(source, bytes)) {
        controller.Notifier().ShowMessageBoxes(QStringLiteral("Failed to load Corvanthel.exe - Failed Uninstall"),
                                               QString());
        return false;
    }
    const QString folder = makePrivateFolder();
    const QString target = folder + QStringLiteral("UnInstall");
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

    const QString recorded = GetHomeDirFromRegistry(installrules::kThisVersion);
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
    if (const std::optional<QString> refusal = installrules::uninstallFolderRefusal(
            recorded, programInfo.isFile() && !programInfo.isSymLink(), throughLink)) {
        platform::ui().messageBox(*refusal, QString(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // From here on the folder is what the record resolves to now, and only
    // what the installer's manifest lists there is removed.
    const QString at = installrules::resolvedFolder(folder);
    InstallManifest manifest;
    QString why;
    switch (InstallManifest::Load(at, manifest, &why)) {
    case InstallManifest::Status::Read: break;
    case InstallManifest::Status::Missing: inform(noManifestText(folder)); return false;
    case InstallManifest::Status::Damaged: inform(damagedManifestText(folder, why)); return false;
    }

    const QString question = secondQuestion(folder);
    if (!askYes(question) || !askYes(QStringLiteral("CAUTION... CAUTION !!\n\n") + question)) {
        inform(cancelledText());
        return false;
    }

    // The window for the old program to let go of its file starts now, not
    // before the learner read the two questions. A program file the
    // learner replaced is theirs and stays.
    inform(QStringLiteral("Deleting old executable - '%1'").arg(program));
    const InstallManifest::Entry *programEntry = manifest.Find(installrules::installedProgramName());
    if (programEntry && InstallManifest::Unchanged(at + programEntry->path, *programEntry)) {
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
    if (!removeInstalledFiles(at, manifest)) {
        inform(QStringLiteral("Failed to remove old directory - unable to uninstall"));
        return false;
    }
    QFile::remove(at + InstallManifest::FileName());
    QDir().rmdir(at);
    qsizetype more = 0;
    const QStringList kept = keptFiles(at, more);
    // The vendor's folder the installer made above the default folder goes
    // too when nothing else is in it.
    const QFileInfo vendor(QFileInfo(QDir::cleanPath(at)).absolutePath());
    if (kept.isEmpty() && vendor.fileName() == u"Tarnwickvale")
        QDir().rmdir(vendor.absoluteFilePath());

    inform(QStringLiteral("Deleting Registry Entries"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::LocalMachine, QStringLiteral("Software\\Tarnwickvale\\Quillarbor"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::CurrentUser, QStringLiteral("Software\\Tarnwickvale\\Quillarbor"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::LocalMachine, uninstallKey());
    removeUninstallEntry();
    removeRecordFileIfEmpty(QStringLiteral("Tarnwickvale"), QStringLiteral("Quillarbor"));

    inform(QStringLiteral("Deleting Desktop and StartMenu Items"));
    CreateShortcuts(program, QStringLiteral("deleting"), true, true, false);
    unregisterFileType(QStringLiteral(".chp"), QStringLiteral("Quillarbor_ChapterFile"));
    unregisterFileType(QStringLiteral(".qlx"), QStringLiteral("Quillarbor_Layout"));

    inform(kept.isEmpty() ? finishedText() : finishedText() + QStringLiteral("\n\n") + keptText(folder, kept, more));
    // The copy goes, and its private folder with it when nothing else is in
    // there; a running program's file may be unlinked on Linux.
    QFile::remove(ownCopy);
    const QFileInfo copyFolder(QFileInfo(ownCopy).absolutePath());
    if (copyFolder.fileName().startsWith(copyFolderPrefix()))
        QDir().rmdir(copyFolder.absoluteFilePath());
    return true;
}

} // namespace uninstall
