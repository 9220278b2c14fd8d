#include "app/CStudyApp.h"

#include "controller/CChildWnd.h"
#include "controller/CapturedCardImport.h"
#include "controller/ChapterCardImportTarget.h"
#include "controller/DlgMain.h"
#include "editor/CardWarmUp.h"
#include "controller/HelpWindows.h"
#include "controller/PaneRegistry.h"
#include "controller/WorkspaceWindows.h"
#include "editor/IdeaTextCapture.h"
#include "controller/ControllerServices.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFolderFiles.h"
#include "controller/ProgramUiServices.h"
#include "controller/StartupRules.h"
#include "controller/TerminationSignals.h"
#include "editor/DlgChild.h"
#include "editor/MainEditorWindows.h"
#include "model/CapturedCardFile.h"
#include "model/ExceptionLog.h"
#include "platform/system/AppPaths.h"
#include "platform/system/ProgramMessages.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/system/UiServices.h"
#include "setup/DlgAbout.h"
#include "setup/DlgAskIfStartTutorial.h"
#include "setup/DlgEditorOptions.h"
#include "setup/DlgInstall.h"
#include "setup/InstallRules.h"
#include "setup/Uninstaller.h"
#include "model/FolderAccess.h"
#include "setup/DlgMemoryToolbox.h"
#include "setup/DlgTipOfTheDay.h"
#include "setup/ProgramTipSettings.h"
#include "tools/DlgTestTimes.h"
#include "tools/OutputCentreWindows.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/ResultsAndSearch.h"
#include "tools/SettingsWindows.h"
#include "tools/StudyPanes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QThread>

#include <functional>

namespace {

void say(const QString &text)
{
    QTextStream(stderr) << "Quillarbor: " << text << Qt::endl;
}

// The Tip of the Day, modally: at start-up only as the learner's setting
// says, on request always.
void showTipOfTheDay(DlgMain &window, bool onRequest)
{
    ProgramTipSettings settings(window.Controller().folders().Settings());
    DlgTipOfTheDay tips(QStringLiteral("Tips.tip"), settings, &window);
    tips.setForcedShow(onRequest ? 1 : 0);
    // The copy the start-up wrote, else the bundled tips.
    if (QFileInfo::exists(window.ProgramFile(QStringLiteral("Tips.tip"))))
        tips.setTipsFolder(window.Controller().folders().ProgramFolder());
    tips.exec();
}

// The progress window's default place follows the settings of the controller
// that lives; this hands them to the program's UiServices for its life, so it
// is made after the controller and goes before it.
class ProgressPlacement
{
public:
    ProgressPlacement(ProgramUiServices &ui, ProgramController &controller) : m_ui(ui)
    {
        m_ui.setPlacementSettings(&controller.folders());
    }
    ~ProgressPlacement() { m_ui.setPlacementSettings(nullptr); }
    ProgressPlacement(const ProgressPlacement &) = delete;
    ProgressPlacement &operator=(const ProgressPlacement &) = delete;

private:
    ProgramUiServices &m_ui;
};

// The help and information windows, modal over the main window, which
// outlives this and has it installed while it lives.
class ProgramHelpWindows final : public HelpWindows
{
public:
    explicit ProgramHelpWindows(DlgMain &window)
        : m_window(window),
          m_send([&controller = window.Controller()](const QString &request) { controller.SendRequest(request); })
    {
        m_window.setHelpWindows(this);
    }
    ~ProgramHelpWindows() override
    {
        if (m_window.Help() == this)
            m_window.setHelpWindows(nullptr);
    }
    ProgramHelpWindows(const ProgramHelpWindows &) = delete;
    ProgramHelpWindows &operator=(const ProgramHelpWindows &) = delete;

    void ShowAbout() override { DlgAbout(&m_window).exec(); }
    void ShowEditorOptions() override { DlgEditorOptions(m_send, &m_window).exec(); }
    void ShowMemoryToolbox() override { DlgMemoryToolbox(m_send, &m_window).exec(); }
    void ShowStudyTips() override { showTipOfTheDay(m_window, true); }

private:
    DlgMain &m_window;
    RequestSender m_send;
};

} // namespace

CStudyApp::CStudyApp(const QStringList &arguments) : m_arguments(arguments) {}

int CStudyApp::runInstaller(ProgramUiServices &ui)
{
    // The distribution is the folder this program was started from. Its
    // controller only carries settings over and writes them into the new
    // folder: no settings are read here, so none are saved here at exit.
    const QString distribution = QCoreApplication::applicationDirPath() + u'/';
    ProgramController controller(distribution);
    const ProgressPlacement placement(ui, controller);
    const bool installed = InstallEntry(controller, distribution);
    say(installed ? QStringLiteral("installed") : QStringLiteral("not installed"));
    return installed ? 0 : 1;
}

int CStudyApp::runUninstaller(ProgramUiServices &ui)
{
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString folder = self.absolutePath() + u'/';
    if (installrules::isUninstallCopy(folder, GetHomeDirFromRegistry(installrules::kThisVersion), self.fileName())) {
        // The copy: its controller lives in its own private folder, which
        // it never writes.
        ProgramController controller(folder);
        const ProgressPlacement placement(ui, controller);
        const bool removed = uninstall::secondStage(controller, self.absoluteFilePath());
        say(removed ? QStringLiteral("uninstalled") : QStringLiteral("not uninstalled"));
        return removed ? 0 : 1;
    }
    ProgramController controller(platform::AppPaths::programFolder());
    const ProgressPlacement placement(ui, controller);
    return uninstall::FirstStage(controller) ? 0 : 1;
}

int CStudyApp::handOverToRunningCopy(const QString &folder, const QString &runningCopy,
                                     const startup::CommandLine &command)
{
    // The running copy may still be starting: its messages are heard a
    // moment after it took the folder. Each message is sent once it has
    // answered the one before.
    // A name relative to where this copy was started means nothing there.
    startup::CommandLine handed = command;
    if (!handed.tail.isEmpty())
        handed.tail = QFileInfo(handed.tail).absoluteFilePath();
    const QList<startup::HandOverMessage> messages = startup::handOverMessages(handed);
    QElapsedTimer waited;
    waited.start();
    qsizetype next = 0;
    bool refused = false;
    while (next < messages.size() && !refused && waited.elapsed() < kRunningCopyAnswerMs) {
        const int left = int(kRunningCopyAnswerMs - waited.elapsed());
        bool accepted = false;
        for (const QString &socket : platform::ProgramMessages::socketsOf(runningCopy)) {
            const auto answer =
                platform::ProgramMessages::sendAndWait(socket, messages[next].name, messages[next].text, left);
            accepted = answer == platform::ProgramMessages::Answer::Accepted;
            refused = answer == platform::ProgramMessages::Answer::Refused;
            if (accepted || refused)
                break;
        }
        if (accepted)
            ++next;
        else if (!refused)
            QThread::msleep(kRunningCopyPollMs);
    }
    if (next == messages.size()) {
        say(QStringLiteral("handed over to the copy already running on this program folder"));
        return 0;
    }
    // Said before the box, which waits for the learner.
    if (refused) {
        say(QStringLiteral("the copy already running on this program folder refused the request"));
        platform::ui().message(QStringLiteral("Quillarbor is already running on the program folder \"%1\", but it "
                                              "does not take this request.\r\n\r\nThis copy closes without "
                                              "changing anything there. Use the copy that is running.")
                                   .arg(QDir::toNativeSeparators(folder)));
        return 1;
    }
    say(QStringLiteral("the copy already running on this program folder does not answer"));
    platform::ui().message(QStringLiteral("Quillarbor is already running on the program folder \"%1\", but it does "
                                          "not answer.\r\n\r\nThis copy closes without changing anything there. "
                                          "Close the other copy, or wait until it responds, and start Quillarbor "
                                          "again.")
                               .arg(QDir::toNativeSeparators(folder)));
    return 1;
}

QString CStudyApp::runtimeNotice(const QString &lockError, const QString &messagesError)
{
    if (lockError.isEmpty() && messagesError.isEmpty())
        return QString();
    // One cause, usually: the runtime folder itself cannot be had.
    if (lockError == messagesError)
        return QStringLiteral("Quillarbor has no private folder for its runtime files: %1\r\n\r\n"
                              "It runs without them: a second copy started on this program folder will not be "
                              "detected, the installer and the uninstaller will not see that Quillarbor is running, "
                              "and cards added in Pickwell arrive only when Quillarbor starts again.")
            .arg(lockError);
    QString text;
    if (!lockError.isEmpty())
        text += QStringLiteral("Quillarbor cannot tell whether another copy runs on this program folder: %1\r\n\r\n"
                               "It runs without that check: a second copy started on this program folder will not "
                               "be detected, and the installer and the uninstaller will not see that Quillarbor is "
                               "running.")
                    .arg(lockError);
    if (!messagesError.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("Quillarbor cannot receive messages from its other programs: %1\r\n\r\n"
                               "It runs without them: cards added in Pickwell arrive only when Quillarbor starts again, and a second copy "
                               "started on this program folder cannot hand its start over to this one.")
                    .arg(messagesError);
    }
    return text;
}

CStudyApp::~CStudyApp() = default;

int CStudyApp::InitInstance()
{
    installExceptionLog();
    ProgramUiServices ui;
    platform::UiServices::setInstance(&ui);
    struct RestoreUi
    {
        ~RestoreUi() { platform::UiServices::setInstance(nullptr); }
    } restoreUi;

    const QString tail = startup::CommandTail(m_arguments.mid(1));
    // The installer and the uninstaller run before anything of the program
    // folder is made or read: neither has one of its own yet.
    switch (startup::readCommandTail(tail, QString()).action) {
    case startup::CommandAction::Install: return runInstaller(ui);
    case startup::CommandAction::Uninstall: return runUninstaller(ui);
    case startup::CommandAction::Run: break;
    }
    const QString folder = platform::AppPaths::programFolder();
    const startup::CommandLine command = startup::readCommandTail(tail, folder);

    // One copy of the program per program folder, however the folder is
    // spelled: a second one hands its start to the first and goes, before
    // it makes, reads or writes anything there.
    const QString folderKey = platform::SingleInstanceLock::folderKey(folder);
    platform::SingleInstanceLock folderLock;
    // Without a lock the program still starts, and says what that costs.
    QString lockError;
    if (folderKey.isEmpty()) {
        lockError = QStringLiteral("the program folder cannot be read.");
    } else {
        switch (folderLock.tryAcquire(folderKey, &lockError)) {
        case platform::SingleInstanceLock::Outcome::Taken: lockError.clear(); break;
        case platform::SingleInstanceLock::Outcome::Busy:
            return handOverToRunningCopy(folder, QStringLiteral("Quillarbor-") + folderKey, command);
        case platform::SingleInstanceLock::Outcome::Unavailable:
            if (lockError.isEmpty())
                lockError = QStringLiteral("the lock cannot be made.");
            break;
        }
    }

    // What an install leaves in the program folder, put back where missing.
    for (const QString &name : copyMissingProgramFiles(folder))
        say(QStringLiteral("\"%1\" could not be put into the program folder.").arg(name));

    ProgramController controller(folder);
    const ProgressPlacement placement(ui, controller);
    DueCardOfferDialog dueCardOffer;
    controller.setDueCardOffer(&dueCardOffer);
    controller.installModelServices(); // before any chapter exists
    // From here on the end of the session closes whatever box is up: before
    // the main window exists the run ends after the box, with the save.
    DlgMain *mainWindow = nullptr;
    bool endedEarly = false;
    TerminationSignals endOfSession([&] {
        if (mainWindow) {
            mainWindow->OnQueryEndSession();
            return;
        }
        endedEarly = true;
        TerminationSignals::closeModalDialogs();
    });
    if (!controller.folders().LoadInstanceData())
        return 1; // it has said why
    // Only the installer and the uninstaller look at this lock; a second
    // copy on this program folder was sent back above.
    controller.AcquireSingleInstanceMutex();
    if (endedEarly) {
        controller.Shutdown(); // saves the settings
        say(QStringLiteral("closed"));
        return 0;
    }

    ScopedIdeaTextCapture ideaTexts; // idea texts are drawn as the learner sees them
    ControllerServices services(controller);
    DlgMain window(controller, services, command);
    ProgramHelpWindows helpWindows(window); // About, the editor options, the Memory Toolbox, the tips
    MainEditorWindows editing(window); // the idea editor and the pickers
    WorkspaceWindows workspace(window); // the chapters, layouts and Knowledge Tree; goes before the window
    ResultsAndSearch resultsAndSearch(window); // Results and Operations and the search box
    SettingsWindows settingsWindows(window); // the options sheet and the Layout Library
    ui.setOwner(&window);
    // A run asked for between ticks is a tick of its own: the tick never
    // nests, so a run asked for inside one (a box's loop) is left to it.
    controller.setRequestProcessor([&window] { window.OnTimer(); });
    mainWindow = &window;
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &window, [&window] { window.OnQueryEndSession(); });
    DlgMain::StartupGreeting greeting;
    greeting.tipOfTheDay = [&window] { showTipOfTheDay(window, false); };
    greeting.askIfStartTutorial = [&controller, &window] {
        DlgAskIfStartTutorial ask([&controller](const QString &request) { controller.SendRequest(request); }, &window);
        ask.exec();
    };
    window.setStartupGreeting(std::move(greeting));
    DlgChild::installCardWindowFactory();
    studypanes::registerStudyPanes(window.Panes());
    DlgMain::StartActions actions;
    actions.newChapter = [&workspace] { workspace.Chapters().NewChapter(); };
    actions.showOptions = [&settingsWindows] { settingsWindows.ShowOptionsSheet(true); };
    actions.testNextDue = [&window] {
        if (auto *revision = window.Panes().Host<DlgRevisionAndTesting>(DlgRevisionAndTesting::kDockName))
            revision->OnTestNextDue();
    };
    window.setStartActions(std::move(actions));
    OutputCentreWindows centres(controller.chapters(), controller.flags(), &window); // the Export and Print Centers
    window.setCentres(&centres);
    struct UnsetCentres
    {
        DlgMain &window;
        ~UnsetCentres() { window.setCentres(nullptr); }
    } unsetCentres{window};
    // The capture tool's cards and the messages of the user's other programs.
    ChapterCardImportTarget captureTarget(workspace.Chapters(), workspace);
    CapturedCardImport capturedCards(controller.chapters(), captureTarget, capturedcard::handOverPath());
    DlgMain::CaptureLink captureLink;
    captureLink.importCapturedCards = [&capturedCards] { capturedCards.Run(); };
    captureLink.currentChapterPath = [&workspace] { return workspace.Chapters().CurrentChapterPath(); };
    window.setCaptureLink(std::move(captureLink));
    window.setUninstaller([&controller] { return uninstall::FirstStage(controller); });
    platform::ProgramMessages messages;
    QString messagesError;
    // Named after the program folder, so that a second copy finds this one.
    if (messages.listen(folderKey.isEmpty() ? QStringLiteral("Quillarbor") : QStringLiteral("Quillarbor-") + folderKey,
                        &messagesError))
        window.listenForMessages(messages);
    else if (messagesError.isEmpty())
        messagesError = QStringLiteral("the message folder cannot be used.");
    QObject::connect(&window, &DlgMain::startupFinished, [] { say(QStringLiteral("the main window is shown")); });
    // The temporary files and the card drawing caches of earlier runs go at
    // start, once the window is up, not only at the first idle break.
    QObject::connect(&window, &DlgMain::startupFinished, &window, [&window] { window.CleanTempFolder(); },
                     Qt::QueuedConnection);
    // What runs without its runtime files is said once the window stands,
    // over it.
    if (const QString notice = runtimeNotice(lockError, messagesError); !notice.isEmpty()) {
        QObject::connect(&window, &DlgMain::startupFinished, &window, [notice] {
            say(QString(notice).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")));
            platform::ui().message(notice);
        }, Qt::QueuedConnection);
    }
    // What the first card shown would pay on the learner's click (fonts, the
    // text control's first layout, glyphs, the picture codec) is prepared
    // while the shown main window stands idle, a step per turn of the loop.
    CardWarmUp cardWarmUp;
    QObject::connect(&window, &DlgMain::startupFinished, &cardWarmUp, [&cardWarmUp] { cardWarmUp.start(); });
    // The session ends with the main window. The last window's close alone
    // would not end it while a window without an owner is still up: File >
    // Exit would leave the program running with no main window. Queued, so
    // that the close finishes first.
    QObject::connect(&window, &DlgMain::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window.OnInitDialog();
    const int code = window.IsClosed() ? 0 : QGuiApplication::exec();
    ui.setOwner(nullptr);
    mainWindow = nullptr; // a signal from here on only closes boxes
    controller.setRequestProcessor({});
    controller.setWindowSlots(nullptr);
    CChildWnd::setCardWindowFactory({});
    controller.Shutdown(); // saves the settings
    controller.setDueCardOffer(nullptr);
    say(QStringLiteral("closed"));
    return code;
}
