#include "setup/Uninstaller.h"

#include "setup/InstallRules.h"
#include "setup/ShellRegistration.h"

#include "controller/ProgramController.h"
#include "model/FolderAccess.h"
#include "model/SystemUtils.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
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

#include <cstdlib>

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
    return platform::ui().messageBox(text, CautionTitle(), MsgButtons::YesNo, MsgIcon::Warning) == MsgResult::Yes;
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

// The copy's own private folder: made by mkdtemp, so it is this user's,
// mode 0700, and nobody else's name.
QString makePrivateFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + u'/' + CopyFolderPrefix() + QStringLiteral("XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern) + u'/';
}

} // namespace

QString CautionTitle() { return QStringLiteral("Caution !!!"); }

QString FirstQuestion(const QString &folder)
{
    return QStringLiteral("Are you sure you wish to fully Uninstall Quillarbor ?\n\nThe program folder '%1' will be "
                          "deleted with everything in it, chapters and settings kept there included.\n\nIf you wish "
                          "to use Quillarbor again you will have to re-install it from scratch.")
        .arg(folder);
}

QString SecondQuestion(const QString &folder)
{
    return QStringLiteral("We are going to delete all the files under directory '%1'\n\r\n\rIf you have personal "
                          "files in this directory, backup up them immediately.\n\r\n\rPress 'Yes' if you do want to "
                          "delete this directory now.")
        .arg(folder);
}

QString StillRunningText()
{
    return QStringLiteral("Quillarbor is still running, so it cannot be removed.\n\nPlease close every Quillarbor "
                          "window and start the uninstall again.");
}

QString NothingRecordedText()
{
    return QStringLiteral("No installed Quillarbor is recorded for this user, so nothing was removed.\n\nUninstall "
                          "cancelled");
}

QString CancelledText() { return QStringLiteral("Uninstall cancelled"); }

QString CopyFolderPrefix() { return QStringLiteral("quillarbor-uninstall-"); }

bool FirstStage(ProgramController &controller, const Timing &timing)
{
    const QString question = FirstQuestion(controller.ProgramFolder());
    if (!askYes(question) || !askYes(QStringLiteral("CAUTION... CAUTION !!\n\n") + question))
        return false;
    const QString source = controller.ProgramFolder() + installrules::InstalledProgramName();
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
    return platform::Shell::instance().startDetached(target, {QStringLiteral("UnInstall")});
}

bool SecondStage(ProgramController &controller, const QString &ownCopy, const Timing &timing)
{
    // The program that started this copy still runs for a moment after it
    // asked: wait for every study program to end, not just look once.
    QElapsedTimer waited;
    waited.start();
    while (!controller.AcquireSingleInstanceMutex()) {
        if (waited.elapsed() >= timing.lockWaitMs) {
            platform::ui().messageBox(StillRunningText(), QString(), MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        pause(timing.lockPollMs);
    }
    if (!TestWriteAccess(nullptr, nullptr, 2, true))
        return false;

    const QString recorded = GetHomeDirFromRegistry(installrules::kThisVersion);
    if (recorded.isEmpty()) {
        inform(NothingRecordedText());
        return false;
    }
    const QString folder = withSlash(recorded);
    const QString program = folder + installrules::InstalledProgramName();
    const QFileInfo programInfo(program);
    // A recorded link would make the removal happen wherever it leads.
    const QString plain = QDir::cleanPath(folder);
    const bool throughLink = QFileInfo(plain).isSymLink();
    if (const std::optional<QString> refusal = installrules::UninstallFolderRefusal(
            recorded, QDir::homePath(), programInfo.isFile() && !programInfo.isSymLink(), throughLink)) {
        platform::ui().messageBox(*refusal, QString(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }

    const QString question = SecondQuestion(folder);
    if (!askYes(question) || !askYes(QStringLiteral("CAUTION... CAUTION !!\n\n") + question)) {
        inform(CancelledText());
        return false;
    }

    // The window for the old program to let go of its file starts now, not
    // before the learner read the two questions.
    inform(QStringLiteral("Deleting old executable - '%1'").arg(program));
    QElapsedTimer window;
    window.start();
    do {
        pause(timing.retryPauseMs);
        if (QFile::remove(program) || !QFileInfo::exists(program))
            break;
    } while (window.elapsed() < timing.deleteWindowMs);
    if (QFileInfo::exists(program)) {
        inform(QStringLiteral("Unable to delete old executable - unable to uninstall"));
        return false;
    }
    RegisterOcxs(folder, false);
    DeleteDirectoryTree(folder);
    if (QFileInfo::exists(plain)) {
        inform(QStringLiteral("Failed to remove old directory - unable to uninstall"));
        return false;
    }
    // The vendor's folder the installer made above the default folder goes
    // too when nothing else is in it.
    const QFileInfo vendor(QFileInfo(plain).absolutePath());
    if (vendor.fileName() == u"Tarnwickvale")
        QDir().rmdir(vendor.absoluteFilePath());

    inform(QStringLiteral("Deleting Registry Entries"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::LocalMachine, QStringLiteral("Software\\Tarnwickvale\\Quillarbor"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::CurrentUser, QStringLiteral("Software\\Tarnwickvale\\Quillarbor"));
    ProgramController::RegDeleteKeyRecursive(platform::Hive::LocalMachine, UninstallKey());
    RemoveUninstallEntry();
    RemoveRecordFileIfEmpty(QStringLiteral("Tarnwickvale"), QStringLiteral("Quillarbor"));

    inform(QStringLiteral("Deleting Desktop and StartMenu Items"));
    CreateShortcuts(program, QStringLiteral("deleting"), true, true, false);
    UnregisterFileType(QStringLiteral(".chp"), QStringLiteral("Quillarbor_ChapterFile"));
    UnregisterFileType(QStringLiteral(".qlx"), QStringLiteral("Quillarbor_Layout"));

    inform(QStringLiteral("Deleting deletion program - Finished Quillarbor Uninstall"));
    // The copy goes, and its private folder with it when nothing else is in
    // there; a running program's file may be unlinked on Linux.
    QFile::remove(ownCopy);
    const QFileInfo copyFolder(QFileInfo(ownCopy).absolutePath());
    if (copyFolder.fileName().startsWith(CopyFolderPrefix()))
        QDir().rmdir(copyFolder.absoluteFilePath());
    return true;
}

} // namespace uninstall
