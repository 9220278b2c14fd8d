/*
 * Drives an installation from start to finish. InstallEntry checks the system, prepares the dialog
 * and runs it modally; a short timer then starts RunInstall inside that event loop, and its result
 * closes the dialog. RunInstall shows the wizard pages, settles what happens to an earlier
 * install, copies the files and registers the program. The folders found at the start and the
 * choices taken from the folder page are kept in members that the later steps read, so the order
 * of the steps matters.
 */
#include "setup/DlgInstall.h"

#include "setup/DlgInstall2.h"
#include "setup/DlgInstall3.h"
#include "setup/InstallRules.h"
#include "setup/ProgramFilesCopy.h"
#include "setup/ShellRegistration.h"
#include "setup/InstallManifest.h"
#include "setup/Uninstaller.h"

#include "controller/ProgramController.h"
#include "controller/SettingsFile.h"
#include "model/FolderAccess.h"
#include "model/SystemUtils.h"
#include "platform/browser/CExplorer1.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Takes only the file name from the platform's mapping of the Windows name and puts it in
// `folder`, which must end in "/" because the two are simply joined.
QString programFile(const QString &folder, const char *windowsName)
{
    return folder + QFileInfo(platform::AppPaths::exe(QLatin1String(windowsName))).fileName();
}

// Reads the bytes in pairs as UTF-16 units in the machine's own byte order and copies them, so the
// result outlives `bytes`. An odd last byte is dropped: 5 bytes give 2 characters.
QString fromPageBytes(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

// Only sets things up; nothing is looked up or installed until OnInitDialog starts the timer. The
// default page runner is exec(), and setPageRunner can replace it before then.
DlgInstall::DlgInstall(ProgramController &controller, const QString &distribution, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_distribution(distribution),
      m_background(new platform::CExplorer1(this)), m_runPage([](QDialog &page) { return page.exec(); })
{
    setObjectName(QStringLiteral("149"));
    setWindowTitle(QStringLiteral("Quillarbor Setup"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_background->setObjectName(QStringLiteral("1020"));
    m_background->setFrameShape(QFrame::NoFrame);
    m_background->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_background->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's heading is white over its picture.
    QPalette dark = m_background->palette();
    dark.setColor(QPalette::Base, QColor(0x0b, 0x1a, 0x2e));
    m_background->setPalette(dark);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);
    m_installTimer.setSingleShot(true);
    m_installTimer.setInterval(100);
    connect(&m_installTimer, &QTimer::timeout, this, [this] { platform::guarded(kInstallTimerId, [&] { onInstallTimer(); }); });
}

DlgInstall::~DlgInstall() = default;

QString DlgInstall::closedCopiesQuestion()
{
    return QStringLiteral("Please confirm you have closed all copies of \nQuillarbor before continuing.");
}
QString DlgInstall::closedCopiesTitle() { return QStringLiteral("Important check."); }
QString DlgInstall::completionText()
{
    return QStringLiteral("Installation Complete.\n\nQuillarbor will now open the 'Flash' tutorial for your "
                          "perusal...\n\nThen to start up Quillarbor, click on the new Desktop Icon.");
}
QString DlgInstall::completionTitle() { return QStringLiteral("Installation Complete - Shutting down"); }
QString DlgInstall::homeDirFailure()
{
    return QStringLiteral("The chosen program folder could not be recorded for Quillarbor, so Quillarbor will "
                          "not find its files there when it starts.");
}
QString DlgInstall::tutorialPage() { return QStringLiteral("Quillarbor_Tutorial.htm"); }
QString DlgInstall::tutorialTitle() { return QStringLiteral("Quillarbor Tutorial Flash"); }

// Must run before exec(), as nothing else starts the timer. The earlier installs are looked up
// first because RunInstall relies on them from its first line. The short delay lets the background
// appear before the first page opens over it.
void DlgInstall::OnInitDialog()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    WriteBackgroundPage();
    findPreviousInstallations();
    m_installTimer.start();
}

void DlgInstall::onInstallTimer()
{
    // The timer is single-shot and stopped here as well, because RunInstall opens modal pages
    // whose event loops still deliver timer events; another tick there would start the sequence
    // inside itself.
    m_installTimer.stop();
    if (RunInstall())
        accept();
    else
        reject();
}

bool DlgInstall::WriteBackgroundPage()
{
    // This size is used only when there is no primary screen.
    QSize size(1024, 768);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        size = screen->geometry().size();
    const QByteArray page = installrules::backgroundPage(size.width(), size.height());
    // Written for the record; shown from its text, so a read-only
    // distribution still shows it.
    platform::saveAtomically(m_distribution + QStringLiteral("bg.htm"), page);
    // The view reads sizes without a unit only: the picture fills the screen.
    m_background->ShowHtml(fromPageBytes(page).replace(QStringLiteral("px\""), QStringLiteral("\"")),
                           QUrl::fromLocalFile(m_distribution));
    return true;
}

void DlgInstall::findPreviousInstallations()
{
    m_previousFolder = GetHomeDirFromRegistry(installrules::kOldestCarriedVersion);
    m_previousVersion = ProgramFolders::instanceDataVersionIn(m_previousFolder);
    m_familyFolder = GetHomeDirFromRegistry(2930);
}

// Returns false at once when the user cancels or a step fails. Until the pages are answered
// nothing has been copied to or registered for the new folder, so leaving early needs no undoing.
bool DlgInstall::RunInstall()
{
    // Checked before any question, so an install that would be a downgrade ends without troubling
    // the user further.
    if (const std::optional<QString> refusal = installrules::downgradeRefusal(m_previousVersion)) {
        m_controller.Notifier().ShowMessageBoxes(*refusal, QString());
        return false;
    }
    // OK does not skip the check: the mutex is tried again, and the question returns until it is
    // acquired. Any other answer ends the install.
    while (!m_controller.AcquireSingleInstanceMutex()) {
        if (platform::ui().messageBox(closedCopiesQuestion(), closedCopiesTitle(), platform::MsgButtons::OkCancel,
                                      platform::MsgIcon::Information)
            != platform::MsgResult::Ok)
            return false;
    }
    // Both pages live outside the loop, so going back shows the same objects with what was entered
    // still in them.
    DlgInstall2 folderPage(m_distribution, m_familyFolder, this);
    DlgInstall3 agreementPage(m_distribution, this);
    if (m_previousVersion >= installrules::kOldestCarriedVersion)
        m_controller.folders().carryOverInstanceData(m_previousFolder);
    // After the carry-over, which would bring back an old "no": the first
    // start of the new install offers the tutorial.
    m_controller.folders().Data().ShowTutorialAtStartupTF = true;

    // Back also ends a page with Accepted, so wentBack() has to be asked separately. Back on the
    // folder page has nowhere to go and shows it again; Back on the agreement page returns to the
    // folder page; only Next on both leaves the loop.
    for (;;) {
        if (m_runPage(folderPage) != QDialog::Accepted)
            return false;
        if (folderPage.wentBack())
            continue;
        if (m_runPage(agreementPage) != QDialog::Accepted)
            return false;
        if (!agreementPage.wentBack())
            break;
    }
    // Read only after the loop, since the folder can still change each time the user goes back.
    m_installFolder = folderPage.InstallFolder();
    m_desktop = folderPage.desktopShortcut();
    m_startMenu = folderPage.startMenuShortcuts();

    // Needs m_installFolder to tell whether the earlier install is elsewhere, and comes before
    // copying so that Cancel leaves the new folder without program files.
    if (!settleEarlierInstall())
        return false;
    takeFolderSettings();
    if (!CopyProgramFiles())
        return false;
    bool result = false;
    // The shell items are registered only if this step succeeds; otherwise the result stays false.
    if (RegisterOcxs(m_installFolder, true))
        result = RegisterShellItems();
    platform::ui().messageBox(completionText(), completionTitle(), platform::MsgButtons::Ok,
                              platform::MsgIcon::Information);
    LaunchTutorialPlayer();
    return result;
}

bool DlgInstall::CopyProgramFiles()
{
    // Recorded before its first file, until HomeDir names it: an install
    // stopped at any moment is found by the uninstaller.
    recordInstall(m_installFolder);
    return installcopy::CopyProgramFiles(m_distribution, m_installFolder, nullptr, m_observeCopy);
}

// Relies on the files being in place and on takeFolderSettings having decided whether the settings
// may be written.
bool DlgInstall::RegisterShellItems()
{
    const QString program = programFile(m_installFolder, "Quillarbor.exe");
    CreateShortcuts(program, installrules::programTitle(), m_startMenu, m_desktop, true);
    // The temporary install record is dropped only once HomeDir names the folder. If the write
    // fails the user is warned and the record stays, so the uninstaller can still find the
    // install.
    if (!platform::Registry::writeString(platform::Hive::LocalMachine, platform::AppPaths::homeDirKey(),
                                         platform::AppPaths::homeDirValue(), m_installFolder))
        platform::ui().messageBox(homeDirFailure(), QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    else
        forgetInstall(m_installFolder);
    // The settings are the learner's from here on: the install's record
    // never lists them, so no uninstall removes them.
    if (!m_keepSettingsFile)
        m_controller.folders().SaveInstanceData(m_installFolder);
    RegisterUninstallEntry(m_installFolder);
    RegisterFileType(QStringLiteral(".chp"), QStringLiteral("Quillarbor_ChapterFile"));
    RegisterFileType(QStringLiteral(".qlx"), QStringLiteral("Quillarbor_Layout"));
    // Quoted because the folder may hold blanks: without quotes "/home/me/My Apps/" would split
    // the command after "My".
    const QString command = u'"' + program + u'"';
    RegisterFileTypeCommand(QStringLiteral("Quillarbor_ChapterFile"), m_installFolder + QStringLiteral("QuillarborChapter.ico"),
                            command);
    RegisterFileTypeCommand(QStringLiteral("Quillarbor_Layout"), m_installFolder + QStringLiteral("QuillarborLayout.ico"),
                            command);
    return true;
}

// Returns true without asking when no earlier folder is known, when it cannot be resolved, when it
// is the chosen folder itself or when it has no readable record. Both folders are resolved first,
// so a link to the same place does not count as another install.
bool DlgInstall::settleEarlierInstall()
{
    // Only an install of ours elsewhere, with its record: anything else at
    // the recorded folder is no install to ask about.
    const QString earlier = installrules::resolvedFolder(m_previousFolder);
    InstallManifest record;
    if (m_previousFolder.isEmpty() || earlier.isEmpty() || earlier == installrules::resolvedFolder(m_installFolder)
        || InstallManifest::Load(earlier, record) != InstallManifest::Status::Read)
        return true;
    const platform::MsgResult answer = platform::ui().messageBox(
        uninstall::earlierInstallQuestion(m_previousFolder), QString(), platform::MsgButtons::YesNoCancel,
        platform::MsgIcon::Question);
    // Tested against both valid answers, so closing the box counts as Cancel.
    if (answer != platform::MsgResult::Yes && answer != platform::MsgResult::No)
        return false;
    // Recorded before anything is removed or copied, so that a stop at any
    // moment leaves it known to the uninstaller.
    recordInstall(m_previousFolder);
    // If the removal fails, the record stays and the new install still goes ahead, leaving the old
    // folder known.
    if (answer == platform::MsgResult::Yes && uninstall::removeInstall(m_previousFolder))
        forgetInstall(m_previousFolder);
    return true;
}

void DlgInstall::takeFolderSettings()
{
    // Settings already in the chosen folder are the learner's: they are the
    // ones written back, not those of an install elsewhere. A file there that
    // cannot be read is left to the program, which keeps a copy of it.
    const QString settings = m_installFolder + SettingsFile::FileName();
    // exists() follows links and is false for one whose target is gone; the second test makes such
    // a link count as a settings file too.
    if (!QFileInfo::exists(settings) && !QFileInfo(settings).isSymLink())
        return;
    // Loading the folder's settings replaces the whole set, including the flag RunInstall switched
    // on. If the file says false, the saved true is put back.
    const bool showTutorial = m_controller.folders().Data().ShowTutorialAtStartupTF;
    m_keepSettingsFile = !m_controller.folders().carryOverInstanceData(m_installFolder);
    m_controller.folders().Data().ShowTutorialAtStartupTF = showTutorial;
}

// For "/home/me/My Apps/" the first argument is the single string "-URL:/home/me/My
// Apps/Quillarbor_Tutorial.htm".
bool DlgInstall::LaunchTutorialPlayer()
{
    // The arguments go as a list, so blanks in the folder need no quotes.
    return platform::Shell::instance().startDetached(
        programFile(m_installFolder, "Flickview.exe"),
        {QStringLiteral("-URL:") + m_installFolder + tutorialPage(), QStringLiteral("-Title:") + tutorialTitle()});
}

bool InstallEntry(ProgramController &controller, const QString &distribution)
{
    int code = 0;
    if (!IsSupportedWindows(code)) {
        controller.Notifier().ShowMessageBoxes(
            QStringLiteral("You are trying to install Quillarbor to a Operation System that we do not support.\r\n"
                           "Install process will be canceled. Please contact us for more details."),
            QString());
        return false;
    }
    // The dialog is on the stack and exec() blocks, so the controller only has to outlive this
    // call.
    DlgInstall install(controller, distribution);
    install.OnInitDialog();
    install.show();
    return install.exec() == QDialog::Accepted;
}
