#pragma once
// The study program's main window. Its only child is the docking frame,
// which holds every other window of the program. The whole run lives inside
// this window: start-up in OnInitDialog (splash, the first layout with the
// crash check, the docked windows, the tips or the tutorial question), the
// main timer that moves requests, the current card window and the start
// action on, and the close path that saves the latest layout and the
// window's place.
//
// Requests and commands go through the request dispatcher and the command
// executor, which act on the windows through DlgMainTargets. Windows built
// elsewhere are reached through small interfaces: the panes (the Knowledge
// Tree, Revision and Testing, the template panes) in the pane registry, and
// the workspace, the help windows, the pickers, the Layout Library and the
// output centres as their owners install them here.
#include "controller/CCardHistory.h"
#include "controller/MenuUsability.h"
#include "controller/PaneHost.h"
#include "controller/StartupRules.h"
#include "controller/WindowSlots.h"
#include "model/TimeStamp.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class Card;
class CChildWnd;
class Chapter;
class CardWindowTargets;
class CSplashScreenEx;
class CommandExecutor;
class EditorPickers;
class HelpWindows;
class KnowledgeTreePane;
class IdeaEditorTargets;
class OutputCentres;
class DlgMainTargets;
class LayoutLibrary;
class MainWindowServices;
class PaneRegistry;
class ProgramController;
class RequestDispatcher;
class WorkspaceCommands;
namespace platform {
class ProgramMessages;
class DockDocument;
class DockFrame;
class DockToolWindow;
struct DockEvent;
} // namespace platform

class DlgMain : public QWidget, public PaneHost
{
    Q_OBJECT
public:
    static constexpr int kMainTimerId = 22333;
    static constexpr int kFirstTickMs = 200;
    static constexpr int kTickMs = 100;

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

    // `controller` is the program's, whose requests, chapters and mode the
    // dispatcher, the executor and the panes work on; `services` the rest of
    // what the window needs of it. Neither is owned; both outlive the window.
    // `command` is what the command line asked for (its tail and start mode).
    DlgMain(ProgramController &controller, MainWindowServices &services, const startup::CommandLine &command,
            QWidget *parent = nullptr);
    ~DlgMain() override;

    // The start-up sequence; shows the window and arms the main timer.
    bool OnInitDialog();
    // The docking frame (never null while the window lives).
    platform::DockFrame *GetDockControl() const { return m_dock; }
    // The docked tool windows of the frame, registered by the program
    // before OnInitDialog (PaneRegistry.h says how to add one).
    PaneRegistry &Panes() const { return *m_panes; }

    // One tick of the main timer: title, current card window, at most 100
    // requests, a pending start action; then the timer is armed again, so a
    // modal dialog opened inside a tick holds further ticks back.
    void OnTimer();
    bool isTimerArmed() const { return m_timer.isActive(); }
    int timerInterval() const { return m_timer.interval(); }

    void UpdateTitleForMode();
    // Runs up to RequestDispatcher::kRequestsPerCall queued requests.
    void ProcessRequests();
    // Runs a command by name (CommandExecutor).
    void ExecuteCommand(const QString &command);

    // --- The windows the program installs
    // The workspace (chapters and layouts), the help windows and the pickers
    // (not owned; null takes one away), installed by their owners, which
    // keep them alive while they are set. Null when none is installed.
    void setWorkspace(WorkspaceCommands *workspace) { m_workspace = workspace; }
    WorkspaceCommands *Workspace() const { return m_workspace; }
    void setHelpWindows(HelpWindows *help) { m_help = help; }
    HelpWindows *Help() const { return m_help; }
    void setPickers(EditorPickers *pickers) { m_pickers = pickers; }
    EditorPickers *Pickers() const { return m_pickers; }
    // The Knowledge Tree pane's window, or null while it is not made.
    KnowledgeTreePane *KnowledgeTree() const;

    // What a missing window is told by: the ones the program installs (here,
    // in the controller and in the pane registry) behind a command.
    enum class Missing { Workspace, HelpWindows, OptionsSheet, Search, LayoutLibrary, Pickers, TemplateCards,
                         TemplateIdeas, PracticeAnswerBox };
    // Says that `what` is not in this build (the learner asked for something
    // it lacks): under a menu or tool bar command every time, by the
    // command's caption; what the program asks for by itself says so once
    // per window, in general words.
    void sayNotAvailable(Missing what);
    // The notice for a command whose window this build lacks, by the
    // caption the learner chose it by ("Sea&rch..." reads "Search"); an empty
    // caption gives general words.
    static QString notAvailableText(const QString &caption);
    // The caption of the tool named `command` in the catalogue, without its
    // mnemonic and dots; empty for a name no tool has.
    QString commandCaption(const QString &command) const;

    // The one idea text editor (not owned; null until it is made, and when
    // it is gone). The executor hands it its commands while it is open.
    IdeaEditorTargets *IdeaEditor() const;

    // The faces of the font combo, in its order.
    const QStringList &FontNames() const { return m_fontNames; }
    ProgramController &Controller() const;
    void DoIdleProcessing();
    void CleanTempFolder();

    void RestoreWorkspace();
    // A file named at start-up was refused while nothing is open yet: the
    // layout the start-up would have opened without the file comes instead,
    // so the workspace of the last run is neither hidden now nor replaced by
    // an empty one when the program ends. Once; nothing after the first call.
    void openFirstLayoutWithoutStartFile();
    // True when the learner accepts a blank start after an error logged
    // less than five minutes ago.
    bool CheckRecentCrash();
    // Clamps `saved` to the desktop, moves the window there and shows it.
    void FitRectToDesktop(startup::WinRect &saved);
    // The idea editor's companions: the docked panes and the text combos.
    void CreateMainChildren();
    // Every registered pane, made or shown again.
    void CreateStudyDocks();
    // The font and size combos of the tool bar, their items the commands.
    void CreateTextCombos();
    // The learner closed the Knowledge Tree: its window goes, and the next
    // mode change or layout load makes it again.
    void DestroyKnowledgeTreeDock();
    void LoadDefaultLayout();
    // False only when there is no file at `path`.
    bool LoadLayoutFile(const QString &path);
    // The current card window leaves its mode, then the Layout Library shows
    // (made when not open) and takes in the layouts saved since it last
    // looked. False when the program installed no library.
    bool ShowLayoutLibrary();
    // The Layout Library (not owned; null takes it away), installed by the
    // program before OnInitDialog; it must stay until the window closes or
    // is taken away. Null when none is installed.
    void setLayoutLibrary(LayoutLibrary *library) { m_library = library; }
    LayoutLibrary *Library() const { return m_library; }
    // False when the learner keeps the workspace open (a chapter stays unsaved).
    bool SaveLatestLayout();
    void DestroyDocks();
    void ActivateDockWindow(const QString &name);
    // Back (or forward) in the card history: the entry's card is activated
    // by request, adding no history entry of its own. False at the end.
    bool Back(bool back);
    // False when there is no such popup.
    bool HidePopup(const QString &name);
    // Tabbed card windows, or windowed ones.
    void ToggleTabbed();
    // The options sheet on its General page or its Testing Options page;
    // without one, says so.
    void ShowOptionsSheet(bool onGeneral) override;
    CChildWnd *CardWindowOf(const QString &uid) const override;
    CardWindowTargets *currentCardTargets() const override { return m_slots.CurrentCardWindow(); }
    // The end of the desktop session or SIGTERM: the notice, then the close
    // path, as for a close by the learner.
    void OnQueryEndSession();

    // What the program's messages and the capture tool's link need of the
    // windows the composition root makes; each may be empty.
    struct CaptureLink
    {
        std::function<void()> importCapturedCards; // the captured-card import
        std::function<QString()> currentChapterPath; // the active card window's chapter
    };
    void setCaptureLink(CaptureLink link) { m_captureLink = std::move(link); }
    // The uninstaller's first stage, which lives above this floor; without
    // one "ToolUninstall" does nothing.
    void setUninstaller(std::function<bool()> firstStage) { m_uninstaller = std::move(firstStage); }
    bool StartUninstall() { return m_uninstaller && m_uninstaller(); }
    // The Export and Print Centers (not owned; nullptr: none), which the
    // composition root makes and keeps alive while it is set.
    void setCentres(OutputCentres *centres) { m_centres = centres; }
    OutputCentres *Centres() const { return m_centres; }
    // Answers the named messages of the user's other programs through
    // `messages`, which outlives this window's use of it.
    void listenForMessages(platform::ProgramMessages &messages);
    // Starts the capture tool for the current chapter; without one a notice
    // asks for a chapter first.
    void StartCaptureTool();
    // Takes in the cards the capture tool left, outside any request run.
    void ImportCapturedCards();
    // The message handlers.
    void OnAnotherCopyRunning();
    void OnActivateMessage();
    void OnActivateTestMessage();
    void OnNewChapterMessage();
    void OnOptionsMessage();
    void onStartCaptureToolMessage();
    // Another copy of the program, started on this program folder, hands
    // over what it was started with: this window comes forward and opens
    // the chapter or layout at `path` (nothing more when it is empty).
    void onOpenFileMessage(const QString &path);
    // The texts and names of the messages.
    static const QString kOpenFileMessage;
    static const QString kPleaseSelectChapter;
    static const QString kCaptureToolProgram;
    static const QString kMarkerFile;

    // True once the close path ran (also when the session ended during start-up).
    bool IsClosed() const { return m_closed; }
    CCardHistory &History() { return m_history; }
    int StartMode() const { return m_startMode; }
    const QString &CommandTail() const { return m_commandTail; }
    void setStartActions(StartActions actions) { m_startActions = std::move(actions); }
    // Before OnInitDialog.
    void setStartupGreeting(StartupGreeting greeting) { m_greeting = std::move(greeting); }
    // The current card window (the controller's), or null; never a closed one.
    CChildWnd *CurrentCardWindow() const;
    // Where the main window's own files go: program folder + name.
    QString ProgramFile(const QString &name) const;

    // ===================================================================
    // Card windows (DlgMainCardWindows.cpp)
    // ===================================================================
    // Each open card has one card window: a CChildWnd host owning a card window,
    // shown as a document window keyed by the card's composite UID. The list
    // owns the hosts; a host is released when its document window closes, its
    // card is deleted, trimming closes it or the workspace closes. While the
    // main window itself closes windows the docking events are suppressed,
    // so the list never changes twice.
    static constexpr int kRefreshAfterDeactivationMs = 500;

    // A card window for `card` (which its chapter keeps owning), made current
    // and active. False for a null card; the caller checks that the card has
    // no window yet.
    bool OpenCardWindow(Card *card);
    // Opens the card's window, shows its drawing with a fresh undo history,
    // keeps define-hyperlink mode in it, scrolls to `point` (when given) by
    // `refersTo` ("CenterOnThisPoint" or "TopLeft") and starts test mode
    // when asked. False when no window could be opened.
    bool OpenCardAt(Chapter *chapter, Card *card, const QPoint *point, bool startTesting, const QString &refersTo);
    // Activates the card's open window and positions it as OpenCardAt does,
    // without loading the drawing again. Always false.
    bool CenterCardOnPoint(Card *card, const QPoint *point, bool startTesting, const QString &refersTo);
    // The index of the first window whose card's composite UID is `key`
    // (exact), and the host into `out`; -1 (and null) when none.
    int FindCardWindowByName(const QString &key, CChildWnd **out = nullptr) const;
    // The index of the window shown by `document`, or -1.
    int FindCardWindowIndex(const platform::DockDocument *document) const;
    // The window of the active document window becomes current; its index,
    // or -1 (and no current window) when there is none.
    int GetActiveCardWindowIndex();
    // The active card and its chapter (both null without a card window); true.
    bool GetActiveChapterAndCard(Chapter **chapter, Card **card, int *index = nullptr);
    // `window` (or, without one, the active document's) becomes current; the
    // Knowledge Tree marks its row (its pictures refreshed with `refresh`)
    // and the zoom picker follows. False when there is no window.
    bool SetCurrentCardWindow(CChildWnd *window, bool refresh);
    // False when no document window has that key.
    bool RetitleCardWindow(const QString &key, const QString &caption);
    // Closes the window without storing its drawing (its card may be about
    // to go) and releases it.
    void CloseCardWindow(CChildWnd *window, const QString &key);
    void CloseAllCardWindows();
    // Every card window's canvas takes drops from the template windows
    // (`dragging`), or goes back to its own drag and drop.
    void SetTemplateDragModes(bool dragging);
    // Saves every chapter, then closes the least recently activated windows
    // other than the current one until at most
    // MaxNoOpenChildWindowsBeforeStartClosingInIdleTime (at least 2) remain.
    void TrimCardWindows();
    // The docking control's document-window events; a document that shows
    // no card window of the list changes nothing.
    void OnCardWindowActivated(platform::DockDocument *document);
    void OnCardWindowDeactivated(platform::DockDocument *document);
    void OnCardWindowClosed(platform::DockDocument *document);
    // The hosts in opening order.
    QList<CChildWnd *> GetCardWindowList() const;
    bool eventsSuppressed() const { return m_eventsSuppressed > 0; }
    // True while a Back or Forward step waits for its card to activate.
    bool skipNextHistoryEntry() const { return !m_historyStepCard.isEmpty(); }

Q_SIGNALS:
    // After the start-up sequence, when the window is shown.
    void startupFinished();
    // The window's close was accepted: the workspace is saved and closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // False when the close was called off.
    bool OnClose();
    void onDockEvent(const platform::DockEvent &event);
    // The window inside the frame place the start-up chose.
    void placeInsideFrame();
    void onFramePlacement();
    void OnToolClick(const QString &toolName);
    void OnToolWindowClosed(platform::DockToolWindow *window);
    void runStartAction();
    void showSplashText(const QString &text);
    void waitAtLeast(int ms);
    void scheduleBreak();
    // Start-up: the box about a screen not at 96 DPI (none at 96).
    void checkScreenResolution();
    void runStartupGreeting();
    // The first layout as chosen (a startup::kLayout... value), falling back
    // to the built-in one.
    void loadFirstLayout(int choice);
    // Runs `work` now, or once no request run is under way (a message that
    // arrives inside a box of a request waits for its end).
    void runOutsideRequests(std::function<void()> work);
    void queueCommand(const QString &command);

    ProgramController &m_program;
    MainWindowServices &m_controller;
    platform::DockFrame *m_dock;
    WorkspaceCommands *m_workspace = nullptr;
    HelpWindows *m_help = nullptr;
    EditorPickers *m_pickers = nullptr;
    std::set<Missing> m_reportedMissing;
    QString m_commandCaption; // of the command being executed, for its notices
    std::unique_ptr<DlgMainTargets> m_targets;
    std::unique_ptr<CommandExecutor> m_commands;
    std::unique_ptr<RequestDispatcher> m_dispatcher;
    QStringList m_fontNames;
    QTimer m_timer;
    // Waits for the window manager's frame extents after the first showing.
    QTimer m_framePlacement;
    static constexpr int kFramePlacementMs = 50, kFramePlacementTries = 40;
    int m_framePlacementTries = 0;
    QRect m_framePlace, m_placedInside;
    CCardHistory m_history;
    StartActions m_startActions;
    LayoutLibrary *m_library = nullptr;
    CaptureLink m_captureLink;
    std::function<bool()> m_uninstaller;
    OutputCentres *m_centres = nullptr;
    StartupGreeting m_greeting;
    QString m_commandTail;
    // The first layout the start-up would have chosen without a named file;
    // kLayoutBlank once that no longer matters.
    int m_layoutWithoutStartFile = startup::kLayoutBlank;
    int m_startMode;
    QPointer<CSplashScreenEx> m_splash;
    QElapsedTimer m_splashTextShown;
    // Card windows (DlgMainCardWindows.cpp).
    struct CardWindowEntry
    {
        std::unique_ptr<CChildWnd> host;
        QPointer<platform::DockDocument> document;
    };
    // The one place the current card window changes: this window's and the
    // controller's pointer together.
    void setCurrentPointer(CChildWnd *window);
    CardWindowTargets *currentChild() const;
    std::size_t CardWindowsKept() const;
    // What the menus grey by (MenuUsability).
    MenuState currentMenuState() const;
    // The window leaves its mode; the program's mode becomes 1 unless it is 6.
    static void leaveModeOf(CardWindowTargets *child);
    // Steps 3 to 5 of OpenCardAt on the current window.
    void positionCurrentCard(const QPoint *point, bool startTesting, const QString &refersTo);
    // Takes the entry out of the list and frees its window.
    void releaseCardWindow(std::size_t index);
    std::vector<CardWindowEntry> m_cardWindows;
    QPointer<CChildWnd> m_currentCardWindow;
    WindowSlots m_slots;
    int m_eventsSuppressed = 0;
    TimeStamp m_lastDeactivation; // empty: none since the last close
    std::uint32_t m_lastIdleTime = 0;
    int m_lastTitleMode = 0;
    // The card a Back or Forward step activates: its activation adds no
    // entry. Kept by the card, not as a flag, so a step to a card that is
    // gone (which activates nothing) cannot swallow the next card's entry.
    QString m_historyStepCard;
    bool m_closed = false;
    bool m_registered = false; // the slots, with this window, were handed to the services
    int m_tickDepth = 0;
    // Last: the panes' windows go first, while everything they use is there.
    std::unique_ptr<PaneRegistry> m_panes;
};
