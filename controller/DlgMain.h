#pragma once
// The study program's main window. Its only child is the docking frame,
// which holds every other window of the program. The whole run lives inside
// this window: start-up in OnInitDialog (splash, the first layout with the
// crash check, the docked windows, the tips or the tutorial question), the
// main timer that moves requests, the current card window and the start
// action on, and the close path that saves the latest layout and the
// window's place.
//
// The request dispatcher and the command executor here handle what the
// program has so far; requests of other types go to the exception log.
#include "controller/CCardHistory.h"
#include "controller/StartupRules.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class CChildWnd;
class CSplashScreenEx;
class MainWindowServices;
namespace platform {
class DockFrame;
struct DockEvent;
} // namespace platform

class DlgMain : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMainTimerId = 22333;
    static constexpr int kFirstTickMs = 200;
    static constexpr int kTickMs = 100;
    static constexpr int kRequestsPerTick = 100;

    // The windows behind the start actions of the command line; each is
    // installed by the window that offers it. Missing ones do nothing.
    struct StartActions
    {
        std::function<void()> testNextDue; // the Revision and Testing window's TEST Next Due
        std::function<void()> showOptions; // the options sheet on its General page
        std::function<void()> newChapter;  // the new-chapter command
    };

    // The greeting at the end of start-up: the Tip of the Day, or on the
    // first run after an install the question whether to start the
    // tutorial. Each runs modally and returns when its window has closed.
    // The program installs the real ones; missing ones do nothing.
    struct StartupGreeting
    {
        std::function<void()> tipOfTheDay;
        std::function<void()> askIfStartTutorial;
    };

    // `command` is what the command line asked for (its tail and start mode).
    DlgMain(MainWindowServices &controller, const startup::CommandLine &command, QWidget *parent = nullptr);
    ~DlgMain() override;

    // The start-up sequence; shows the window and arms the main timer.
    bool OnInitDialog();
    // The docking frame (never null while the window lives).
    platform::DockFrame *GetDockControl() const { return m_dock; }

    // One tick of the main timer: title, current card window, at most 100
    // requests, a pending start action; then the timer is armed again, so a
    // modal dialog opened inside a tick holds further ticks back.
    void OnTimer();
    bool IsTimerArmed() const { return m_timer.isActive(); }
    int TimerInterval() const { return m_timer.interval(); }

    void UpdateTitleForMode();
    void ProcessRequests();
    void ExecuteCommand(const QString &command);
    void DoIdleProcessing();
    void CleanTempFolder();

    void RestoreWorkspace();
    // True when the learner accepts a blank start after an error logged
    // less than five minutes ago.
    bool CheckRecentCrash();
    // Clamps `saved` to the desktop, moves the window there and shows it.
    void FitRectToDesktop(startup::WinRect &saved);
    void CreateMainChildren();
    void LoadDefaultLayout();
    // False only when there is no file at `path`.
    bool LoadLayoutFile(const QString &path);
    bool ShowLayoutLibrary();
    void SaveLatestLayout();
    void DestroyDocks();
    void ActivateDockWindow(const QString &name);
    // The end of the desktop session or SIGTERM: the notice, then the close
    // path, as for a close by the learner.
    void OnQueryEndSession();

    // True once the close path ran (also when the session ended during start-up).
    bool IsClosed() const { return m_closed; }
    CCardHistory &History() { return m_history; }
    int StartMode() const { return m_startMode; }
    const QString &CommandTail() const { return m_commandTail; }
    void SetStartActions(StartActions actions) { m_startActions = std::move(actions); }
    // Before OnInitDialog.
    void SetStartupGreeting(StartupGreeting greeting) { m_greeting = std::move(greeting); }
    // The card window of the active document window, or null.
    CChildWnd *CurrentCardWindow() const { return m_currentCardWindow.data(); }
    // Where the main window's own files go: program folder + name.
    QString ProgramFile(const QString &name) const;

Q_SIGNALS:
    // After the start-up sequence, when the window is shown.
    void startupFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnClose();
    void OnDockEvent(const platform::DockEvent &event);
    void OnToolClick(const QString &toolName);
    void RunStartAction();
    void RefreshCurrentCardWindow();
    void ShowSplashText(const QString &text);
    void WaitAtLeast(int ms);
    void ScheduleBreak();
    void RunStartupGreeting();

    MainWindowServices &m_controller;
    platform::DockFrame *m_dock;
    QTimer m_timer;
    CCardHistory m_history;
    StartActions m_startActions;
    StartupGreeting m_greeting;
    QString m_commandTail;
    int m_startMode;
    QPointer<CSplashScreenEx> m_splash;
    QElapsedTimer m_splashTextShown;
    QPointer<CChildWnd> m_currentCardWindow;
    std::uint32_t m_lastIdleTime = 0;
    int m_lastTitleMode = 0;
    bool m_skipNextHistoryEntry = false;
    bool m_closed = false;
    bool m_registered = false; // SetMainWindow(this) was called
    int m_tickDepth = 0;
};
