#include "controller/CStudyApp.h"

#include "controller/CChildWnd.h"
#include "controller/DlgMain.h"
#include "controller/WorkspaceWindows.h"
#include "editor/IdeaTextCapture.h"
#include "controller/ControllerServices.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFolderFiles.h"
#include "controller/ProgramUiServices.h"
#include "controller/StartupRules.h"
#include "editor/DlgChild.h"
#include "editor/MainEditorWindows.h"
#include "model/ExceptionLog.h"
#include "platform/system/AppPaths.h"
#include "platform/system/UiServices.h"
#include "setup/DlgAskIfStartTutorial.h"
#include "tools/DlgRevisionAndTesting.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the UI thread reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread.
class TerminationSignals
{
public:
    explicit TerminationSignals(std::function<void()> handler) : m_handler(std::move(handler))
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
            if (m_handler)
                m_handler();
        });
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &action, nullptr);
    }
    ~TerminationSignals()
    {
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_DFL);
        m_notifier.reset();
        for (int &fd : g_signalPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

private:
    std::function<void()> m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

void say(const QString &text)
{
    QTextStream(stderr) << "Quillarbor: " << text << Qt::endl;
}

} // namespace

CStudyApp::CStudyApp(const QStringList &arguments) : m_arguments(arguments) {}

CStudyApp::~CStudyApp() = default;

int CStudyApp::InitInstance()
{
    InstallExceptionLog();
    ProgramUiServices ui;
    platform::UiServices::setInstance(&ui);
    struct RestoreUi
    {
        ~RestoreUi() { platform::UiServices::setInstance(nullptr); }
    } restoreUi;

    const QString folder = platform::AppPaths::programFolder();
    const startup::CommandLine command =
        startup::ReadCommandTail(startup::CommandTail(m_arguments.mid(1)), folder);
    if (command.action != startup::CommandAction::Run) {
        // The installer and the uninstaller are not part of this build yet.
        say(QStringLiteral("\"%1\" is not available in this build.")
                .arg(command.action == startup::CommandAction::Install ? QStringLiteral("install")
                                                                      : QStringLiteral("uninstall")));
        return 2;
    }

    // What an install leaves in the program folder, put back where missing.
    for (const QString &name : CopyMissingProgramFiles(folder))
        say(QStringLiteral("\"%1\" could not be put into the program folder.").arg(name));

    ProgramController controller(folder);
    controller.InstallModelServices(); // before any chapter exists
    if (!controller.LoadInstanceData())
        return 1; // it has said why

    ScopedIdeaTextCapture ideaTexts; // idea texts are drawn as the learner sees them
    ControllerServices services(controller);
    DlgMain window(services, command);
    MainEditorWindows editing(window); // the idea editor and the pickers
    WorkspaceWindows workspace(window); // the chapters, layouts and Knowledge Tree; goes before the window
    ui.setOwner(&window);
    // A run asked for between ticks is a tick of its own: the tick never
    // nests, so a run asked for inside one (a box's loop) is left to it.
    controller.SetRequestProcessor([&window] { window.OnTimer(); });
    TerminationSignals endOfSession([&window] { window.OnQueryEndSession(); });
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &window, [&window] { window.OnQueryEndSession(); });
    DlgMain::StartupGreeting greeting;
    greeting.tipOfTheDay = [&window] { window.ShowTipOfTheDay(false); };
    greeting.askIfStartTutorial = [&controller, &window] {
        DlgAskIfStartTutorial ask([&controller](const QString &request) { controller.SendRequest(request); }, &window);
        ask.exec();
    };
    window.SetStartupGreeting(std::move(greeting));
    DlgChild::InstallCardWindowFactory();
    DlgRevisionAndTesting revision(controller);
    DlgMain::StartActions actions;
    actions.newChapter = [&workspace] { workspace.Chapters().NewChapter(); };
    actions.testNextDue = [&revision] { revision.OnTestNextDue(); };
    window.SetStartActions(std::move(actions));
    QObject::connect(&window, &DlgMain::startupFinished, [] { say(QStringLiteral("the main window is shown")); });
    window.OnInitDialog();
    revision.DockInto(window);
    const int code = window.IsClosed() ? 0 : QGuiApplication::exec();
    ui.setOwner(nullptr);
    controller.SetRequestProcessor({});
    controller.SetMainWindow(nullptr);
    CChildWnd::SetCardWindowFactory({});
    controller.Shutdown(); // saves the settings
    say(QStringLiteral("closed"));
    return code;
}
