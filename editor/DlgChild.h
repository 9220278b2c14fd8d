#pragma once
// DlgChild: the card window. It shows one Card on its own canvas, turns the
// canvas's events into edits of the card in every mode, keeps its own copy of
// the program mode and its own small request queue, and runs a 100 ms tick
// (arrow refit after arrow-key moves, mode follow-up, the parent marker's
// blink, queued "OpenObject" requests, the glide).
//
// Ownership: the window owns its canvas (a CMetaDraw) and the canvas's view,
// which fills the window. The card belongs to its chapter and is never freed
// here; the owner must close the window before the card goes. A CChildWnd
// host owns the window itself (see installCardWindowFactory).
//
// Every canvas event reaches exactly one handler member below, inside
// platform::guarded with the place number of that handler. The handlers and
// commands are split over several source files, one section each:
//   DlgChild.cpp          structure, tick, own queue, local mode, commit,
//                         scrolling and glide, selection save and restore
//   DlgChildSync.cpp      change events, undo and redo, the parent marker
//   DlgChildEditing.cpp   mouse, click and key events by mode
//   DlgChildMenus.cpp     popup menus and object commands
//   DlgChildFrame.cpp     frame commands, drawing tools and new ideas
//   DlgChildTestMode.cpp  test mode
#include "controller/CardWindowTargets.h"
#include "model/TimeStamp.h"

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class Card;
class CardObject;
class CChildWnd;
class DlgIdeaEdit;
class Hyperlink;
class Idea;
class IdeaEditHost;
class ProgramController;
class PtrList;
namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgChild : public QWidget, public CardWindowTargets
{
    Q_OBJECT
public:
    // ===================================================================
    // Structure, tick, own queue, local mode, commit, view (DlgChild.cpp)
    // ===================================================================
    static constexpr int kTimerId = 12933;
    static constexpr int kTickMs = 100;
    static constexpr int kRequestsPerTick = 100;
    static constexpr int kArrowRefitDelayMs = 1000;
    static constexpr int kMaxSavedHandles = 10000;
    static constexpr int kGlideStep = 100;
    static constexpr int kGlideJump = 10000;

    // The local modes are CardWindowTargets::LocalModes.
    // ChangeState values while a change event is handled.
    enum ChangeStates { ChangeIdle = -1, ChangeHandling = 10, ChangeOpening = 20, ChangeMoved = 50,
                        ChangePoints = 60 };

    // A saved selection (CardWindowTargets::HandleList) holds at most
    // kMaxSavedHandles.

    // The glide of the view towards a drawing point.
    struct Glide
    {
        QPoint target;
        bool active = false;
        bool running = false;
        bool yDone = false;
        bool xDone = false;
        int step = kGlideStep;
        // The view centre at the previous step: a view that did not follow
        // (held at the edge of the drawing) ends the glide.
        QPoint lastCentre;
        bool stepped = false;
    };

    // Local mode 1, change state -1, no card; the tick is armed at 100 ms.
    explicit DlgChild(QWidget *parent = nullptr);
    ~DlgChild() override;

    // Makes CChildWnd create a DlgChild as its card window (the program
    // calls it once at start; tests call it in their fixture).
    static void installCardWindowFactory();
    // The card window a host holds, or null when it holds none (or another
    // kind of window).
    static DlgChild *Of(const CChildWnd *host);
    // A new card window showing `card`: SetCard, InitCanvas, then the card's
    // drawing loaded with a fresh undo history of 30 levels and events on.
    // The window is owned by the caller. When the card has no drawing the
    // window still opens, empty.
    static std::unique_ptr<DlgChild> openForCard(Card &card, QWidget *parent = nullptr);
    // Loads the card's drawing into the canvas (Card::ShowOnCanvas with
    // binding), sets undo levels 30 with a fresh history and switches events
    // and redraw on. False when the card has no drawing to show.
    bool showCardDrawing() override;

    platform::CMetaDraw &GetCanvas() override { return *m_canvas; }
    const platform::CMetaDraw &GetCanvas() const override { return *m_canvas; }
    // The canvas's view (the widget filling this window).
    platform::canvas::CanvasView &canvasWidget() { return *m_view; }
    Card *GetCard() const override { return m_card; }
    // Sets the card shown, nothing else.
    void SetCard(Card *card) override { m_card = card; }
    // The card canvas set-up; call it after SetCard and before the drawing is
    // loaded.
    void InitCanvas() override;

    int GetLocalMode() const { return LocalMode; }
    // Sets the drawing tool and property 31 for `mode`, then the local mode.
    // The global mode is the caller's business.
    bool SetLocalMode(int mode) override;
    // Finishes the local mode (test, edit text, enhancement, link
    // definition), goes to local mode 1 and, when newMode is not 0 and the
    // global mode is not 6, sets the global mode to (newMode, 0).
    bool LeaveMode(int newMode) override;
    // True when this window is the controller's current card window.
    bool isCurrentCardWindow() const;

    // The own request queue (texts in the request queue's form).
    void QueueRequest(const QString &text);
    // The next request, or an empty text; leading text before the first
    // request's opening (Request::kOpening) goes with the first request.
    QString PopRequest();
    bool queueIsEmpty() const;

    // Stores the canvas drawing into the card: the view, the drawing bytes
    // (text pictures as plain boxes) and the full drawing cache. The live
    // canvas is never changed. A cache file that cannot be written is told
    // in a box and the card's bytes are stored all the same. When the
    // drawing itself cannot be saved the card keeps its previous bytes and
    // cache name, the box says so, and the result is false.
    bool CommitDrawingToCard() override;

    // `how` is "CenterOnThisPoint" or "TopLeft"; other texts change nothing.
    // A null point gives false. "TopLeft" writes the scaled values back.
    bool ScrollToPoint(QPoint *point, const QString &how) override;
    void StartGlideToObject(CardObject *object) override;
    // Starts a glide that brings the object just inside the view, when it is
    // partly outside and no larger than the view; true when it started one.
    bool GlideIfOutsideView(CardObject *object);
    // One step of a running glide; the glide ends on its target, or when a
    // step could not move the view at all (the target cannot be reached).
    void GlideStep();
    Glide &glideState() { return m_glide; }

    void SaveSelection(HandleList *list = nullptr) override;
    void RestoreSelection(HandleList *list = nullptr);
    // CurrentIdea when set and live (a deleted one is cleared), else the
    // card's first object, else null.
    CardObject *CurrentObject();
    void UnselectAll();
    // The last mouse position in drawing units.
    QPoint MouseDrawingPoint() const;

    // The 100 ms tick; tests call it directly. It re-arms the timer.
    void OnTimer();
    bool isTimerArmed() const { return m_tickTimer.isActive(); }

    // The main window stamps the window when it becomes current; clicks
    // just after that do little.
    void stampActivatedTime() override;
    std::uint32_t LastActivated() const override { return LastActivatedSeconds; }
    void setLastActivated(std::uint32_t seconds) override { LastActivatedSeconds = seconds; }
    CardObject *editedIdea() const override { return CurrentIdea; }

    // A fresh empty list of pending enhancers (the old one is freed).
    void resetPendingEnhancers();
    // The program's one idea text editor (made by the main window at start;
    // not owned), or null when there is none.
    static void setIdeaEditor(DlgIdeaEdit *editor);
    static DlgIdeaEdit *IdeaEditor();
    // What the idea text editor needs of this window while it edits here.
    IdeaEditHost &editorHost() { return *m_editorHost; }

    // The running program's controller, for every part of the card window
    // (a card window exists only inside a program or a test that made one).
    static ProgramController &controller();

    // A transient notice for `ms` milliseconds, and a plain message box; both
    // through the controller's notifier, so tests read the exact texts.
    void Notice(const QString &text, int ms);
    void MessageBox(const QString &text);

    // ===================================================================
    // Change synchronisation, undo and redo (DlgChildSync.cpp)
    // ===================================================================
    // Handler of ObjectChanged.
    void OnCanvasChange(int kind);
    // "EditUndo" (redo false) and "EditRedo" (redo true): one canvas step
    // and the editing state restored.
    void undoOrRedo(bool redo);
    bool RestoreEditStateAfterUndo();
    void ResumeEditText(Idea *idea, int undoPointHandle);
    enum MarkerAction { MarkerCreate = 0, MarkerBlink = 1, MarkerRemove = 2 };
    void ShowParentMarker(int action, CardObject *object);
    bool AdoptDrawnEnhancer();
    // Closes the canvas's open undo step, unless an undo or redo runs.
    void startNewUndoStep();
    // Set by the drawing defaults when an arrow tool was chosen: lines drawn
    // in enhancement mode then get an arrow head.
    static bool NewLineArrow;

    // ===================================================================
    // Editing by mode (DlgChildEditing.cpp)
    // ===================================================================
    void OnCanvasMouseDown(int button, int shift, int x, int y);
    void OnCanvasMouseMove(int button, int shift, int x, int y);
    void OnCanvasMouseUp(int button, int shift, int x, int y);
    void OnCanvasClick();
    void OnCanvasDblClick();
    void OnCanvasKeyDown(int key, int shift);
    // The Ctrl keys OnCanvasKeyDown answers: the card's own before the menus'.
    static bool isCanvasShortcut(int key, int shift);
    void OnCanvasFileDrop(int x, int y, const QString &fileName);
    void OnCanvasEvent1();
    // The wheel over the canvas: delta in eighths of a degree (120 a notch).
    void OnMouseWheel(int flags, int delta);
    // The drag notices of the canvas; bound to empty handlers.
    void onCanvasDragBegin();
    void onCanvasDragEnd();
    bool FinishEditText() override;
    bool FinishLinkDefinition();
    bool FinishEnhancement();
    void DefineLinkAt(int exitType);
    // True while the program's idea text editor is editing.
    static bool EditorOpen();
    // The hyperlink being defined in define-link mode (DefiningHyperlink),
    // kept by UID: a link deleted or closed meanwhile is simply not found.
    static void setDefiningHyperlink(const Hyperlink *link);
    static Hyperlink *findDefiningHyperlink();

    // ===================================================================
    // Popup menus and object commands (DlgChildMenus.cpp)
    // ===================================================================
    // Runs the popup menu command `id` (the menus' command ids).
    bool onMenuCommand(int id);
    void SelectMenuObject();
    void OnCutMultiple();
    void OnCopyMultiple();
    void OnPasteMultiple();
    void OnDeleteMultiple();
    void OnPaste();
    void OnCopyForExport();
    void OnSendToBack();
    void OnSelectEnhancers();
    void OnShowParentIdea();
    void OnMakeFirstIdea();
    void OnAddAssociationFrom();
    void OnChangeEnhancerParent();
    void OnViewAssocDetails();
    void OnViewHyperlinkDetails();
    void OnOperateOnCardData();
    void OnAnalyzeCard();
    void OnChangeBackground();
    void OnPrintCard();
    void OnCentreOnFirstIdea();
    void OnPlaySound();
    void OnEditSound();
    void AdoptPastedEnhancers();
    // Shows popup menu `menuId` (151 ... 387) at the window position `at`;
    // its commands come back through onMenuCommand. The menu shown last
    // stays reachable while it is open (tests pick its items).
    void showPopupMenu(int menuId, const QPoint &at);
    QMenu *PopupMenu() const { return m_popupMenu.data(); }
    // Delete Multiple's walk: the card objects of the menu selection, or
    // false (nothing to delete) when a selected canvas object has none.
    bool collectMenuSelectionObjects(QList<CardObject *> &objects);
    void deleteCollectedObjects(const QList<CardObject *> &objects);

    // ===================================================================
    // Frame commands, drawing tools and new ideas (DlgChildFrame.cpp)
    // ===================================================================
    bool OnFrameCommand(const QString &command) override;
    void OnEditCommand(const QString &command);
    void OnEnhancerCommand(const QString &command);
    void AddIdeaInDirection(const QString &command);
    bool GoToNeighbourIdea(const QString &command);
    bool GoToIdea(int handle);
    bool ApplyDrawingDefaults(bool skipToolPart, bool filled, bool polyline, bool arrow) override;
    // `offset` is the click's offset inside the idea, or null.
    bool StartEditIdeaText(Idea *idea, const QPoint *offset, bool noFocus) override;
    // Opens the editor on an idea just made: the idea, its association and
    // the editor's first undo point are one undo step, so one undo takes the
    // new idea away again.
    bool startEditNewIdea(Idea *idea);
    // The card object of the first selected canvas object (handle above
    // 10), its handle into `handle` when given; otherwise null.
    CardObject *FirstSelectedObject(int *handle = nullptr) override;
    // Auto Arrange of the card's ideas, with its notice when asked.
    void AutoArrange(bool showNotice);
    // A glide that brings the object into view, done in one step.
    void bringIntoViewAtOnce(CardObject *object);
    // The colour, fill style and shape commands of the selection.
    void applyColourOrStyle(const QString &command);

    // ===================================================================
    // Test mode (DlgChildTestMode.cpp)
    // ===================================================================
    void StartTestMode() override;
    // Reveals the next item near TestClickPoint; `point` is not used.
    void TestModeStep(QPoint point = QPoint()) override;
    // Handler of ObjectClicked (the clicked object is current); outside the
    // window's test mode a click is the learner's own and tests nothing.
    void OnCanvasTestStep(int handle, int position);
    // Ends the test once: false when the window is not in test mode. The
    // window is then in its normal mode, the current window's program mode
    // too, nothing stays clickable for the test, and the card's ideas are in
    // view.
    bool FinishTestMode();
    // When no idea of the card lies in view, the first one is brought in.
    void keepIdeasInView();
    // After a reveal: when everything is shown, marking begins (sub-mode 22)
    // and the tested items move on.
    void checkTestPass();
    // Brings the card's test focus object into view and clears it.
    void glideToTestFocus();
    // True in the program's marking sub-mode (22).
    static bool isMarkingSubmode();
    static const QString kFinishedShowingCardText;
    static const QString kFinishedShowingInformationText;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // DlgChild.cpp
    void connectCanvasEvents();
    void armTimer();
    void tickSteps();
    void runOwnRequests();
    void openObjectRequest(const QString &request);
    QSize clientSize() const;
    // Starts the glide towards `target` (drawing units).
    void glideTo(const QPoint &target);
    // DlgChildSync.cpp
    void linePointsChanged(int handle);
    void refitArrowsWithLastStep();

    // Tests set up a moment of a gesture (pointer, selection, timing)
    // through this peer instead of playing every event before it.
    friend class DlgChildTestAccess;
    // What the idea text editor asks of this window (DlgChild.cpp).
    class CardWindowEditHost;

    // The window's state, read and written by its handlers in every section.
    int LocalMode = Navigation;
    std::unique_ptr<PtrList> PendingEnhancers; // enhancers waiting for a new parent; owned
    QString RequestQueue;       // append with QueueRequest, take with PopRequest
    QPoint LastMousePosition;   // window coordinates of the last MouseMove
    short LastButton = 0;       // 1 left, 2 right
    TimeStamp LastMoveTime;
    TimeStamp LastIdeaClickTime;
    CardObject *CurrentIdea = nullptr;
    HandleList Selection;
    HandleList MenuSelection;
    int ChangeState = ChangeIdle;
    CardObject *MenuObject = nullptr;
    TimeStamp ActivatedTime;    // stamped when the main window makes this window current
    TimeStamp ArrowKeyMoveTime; // empty when no refit is pending

    // Scratch state that only the window's own handlers read.
    TimeStamp LastEvent1Time;
    QPoint TestClickPoint;
    std::uint32_t LastActivatedSeconds = 0; // the main window's last activation (NowSeconds)
    QPointer<QMenu> m_popupMenu;            // the popup shown last, while it is open

    std::unique_ptr<platform::CMetaDraw> m_canvas;
    platform::canvas::CanvasView *m_view = nullptr; // child widget, owned by this window
    Card *m_card = nullptr;
    qsizetype m_queueHead = 0; // RequestQueue is taken up to here
    std::unique_ptr<IdeaEditHost> m_editorHost;
    QTimer m_tickTimer;
    Glide m_glide;
    // While set, entering edit text mode keeps the undo step open (a new
    // idea and its first edit state are one step).
    bool m_newIdeaStepOpen = false;
};
