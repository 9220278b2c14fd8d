#pragma once
// The study program's one controller: the open chapters, the global mode, the
// request queue, the settings of "mcf.ini", the study statistics, the notifier,
// the new UIDs and the state that several windows share.
//
// Life: it is never a static object. main() builds it after the QApplication
// and before any window, and lets it go while the QApplication still exists:
//     QApplication app(argc, argv);
//     ProgramController controller(platform::AppPaths::programFolder());
//     ProgramUiServices ui;                 // boxes, notices, prompts, progress
//     platform::UiServices::setInstance(&ui);
//     controller.InstallModelServices();    // before any chapter exists
//     if (!controller.LoadInstanceData())   // it has said why
//         return 1;
//     ... the main window: SetMainWindow(&window), SetRequestProcessor(...),
//     ui.setOwner(&window); on its close SetMainWindow(nullptr) ...
//     controller.Shutdown();                // saves the settings
//     platform::UiServices::setInstance(nullptr);
// Every window reaches it through Get(). UI thread only.
#include "controller/InstanceData.h"
#include "controller/MessageNotifier.h"
#include "controller/RequestQueue.h"
#include "controller/RevisionSchedule.h"
#include "controller/StudyTimer.h"
#include "model/CardServices.h"
#include "model/CompUID.h"
#include "model/ModelServices.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/ColorRef.h"
#include "platform/system/Registry.h"
#include "platform/system/SingleInstanceLock.h"

#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CardObject;
class OptionsSheet;
class ProgramModelServices;
class StudyResults;

class ProgramController
{
public:
    // Modes of the program; the card window also knows 5 (wormhole view).
    enum Mode { Navigation = 1, Testing = 2, EditText = 3, IdeaEnhancement = 4, DefineHyperlink = 6 };

    // Everything the settings file holds starts at its default; the program
    // folder (ending in "/") holds mcf.ini and the other own files.
    explicit ProgramController(const QString &programFolder);
    ~ProgramController();
    ProgramController(const ProgramController &) = delete;
    ProgramController &operator=(const ProgramController &) = delete;

    // The controller of this process; null before construction and after
    // destruction.
    static ProgramController *Get();

    // Puts the controller's answers to the card model's questions (UIDs,
    // intervals, settings, repair, sound, template idea) in force until
    // Shutdown. Call it before any chapter is made or read.
    void InstallModelServices();

    // Removes the temporary files that saves interrupted by a crash left in
    // the program folder and the card cache folder (only names of the files
    // this program saves there); returns their names. LoadInstanceData runs
    // it first.
    QStringList RemoveSaveLeftovers() const;
    // The box after a load that corrected values: %1 the file, %2 the keys.
    static const QString kSettingsCorrected;

    // Reads mcf.ini. A missing file (a first run) writes the defaults; an
    // empty, cut-short or oversized one is replaced by the defaults and the
    // box says so; values out of range are corrected and one box names them. False, after a box saying why, when the file cannot be
    // read at all or the settings store cannot be written: start-up ends.
    bool LoadInstanceData();
    // Writes mcf.ini atomically into `folder` ("" for the program folder);
    // false after "FailedSaveInstanceData" when that fails.
    bool SaveInstanceData(const QString &folder = QString());
    // The installer's carry-over: reads the "mcf.ini" of an earlier install
    // in `folder` over the settings, without a box, a save or a change of the
    // program folder. False when there was nothing usable to read; the
    // settings then stay as they were. The exit save stays off either way.
    bool CarryOverInstanceData(const QString &folder);
    // The version an "mcf.ini" in `folder` was written by; 0 when there is no
    // such file or it cannot be read.
    static int InstanceDataVersionIn(const QString &folder);
    // Takes the lock that tells the installer and the uninstaller that a
    // study program runs, held until this controller ends. False when
    // another study program holds it (or the lock cannot be made).
    bool AcquireSingleInstanceMutex();
    static const QString kInstanceLockName;
    // Saves what must be saved (the settings, when they were read or first
    // written in this run) and lets go of the chapters and windows. Runs once;
    // the destructor calls it when main() did not.
    void Shutdown();

    int GetMode(int *submode = nullptr) const;
    // Always queues one "UpdateKnowledgeTreePerMode" request.
    bool SetMode(int mode, int submode);

    // A fresh UID pair: the clock's seconds, and its milliseconds plus 1000
    // times the running counter, which never issues 0 and is kept in
    // mcf.ini. UID2 wraps after about 4.29 million UIDs of one install; the
    // seconds keep such pairs apart unless two fall in the same second.
    CompUID NewUID();

    // The request queue (see RequestQueue for the form of a request).
    void SendRequest(QStringView request) { m_requests.Send(request); }
    QString PopRequest() { return m_requests.Pop(); }
    RequestQueue &Requests() { return m_requests; }
    // Runs the main window's request dispatcher at once, for a caller that
    // needs its requests done before it goes on. The main window installs
    // its dispatcher while it runs (an empty function removes it); without
    // one nothing runs.
    //
    // The dispatcher never runs inside itself: a request can close or
    // replace the very window whose handler is on the stack. While it runs
    // (a DispatchScope is alive: ProcessRequestsNow's own, or the main
    // timer's), ProcessRequestsNow only returns and the running loop takes
    // the request in its turn.
    void SetRequestProcessor(std::function<void()> processor) { m_processRequests = std::move(processor); }
    void ProcessRequestsNow();
    // For code inside a window's event handler (a canvas event): the queued
    // requests run on the next turn of the event loop, after the handler has
    // returned, so nothing it still uses can be closed under it. Several
    // calls before that turn give one run.
    void ProcessRequestsSoon();
    bool IsDispatching() const { return m_dispatchDepth > 0; }
    // Marks the dispatcher as running for its lifetime.
    class DispatchScope
    {
    public:
        explicit DispatchScope(ProgramController &controller) : m_controller(controller) { ++controller.m_dispatchDepth; }
        ~DispatchScope() { --m_controller.m_dispatchDepth; }
        DispatchScope(const DispatchScope &) = delete;
        DispatchScope &operator=(const DispatchScope &) = delete;

    private:
        ProgramController &m_controller;
    };

    ProgramSettings &Settings() { return m_settings; }
    InstanceData &Data() { return m_settings.data; }
    const InstanceData &Data() const { return m_settings.data; }
    StudyTimer &Timer() { return *m_studyTimer; }
    MessageNotifier &Notifier() { return m_notifier; }
    const QString &ProgramFolder() const { return m_programFolder; }

    // The main window while it runs (not owned); notices are dropped while
    // it is minimised.
    void SetMainWindow(QWidget *window);
    QWidget *GetMainWindow() const { return m_mainWindow.data(); }

    // Recent files, oldest first, no duplicates; the file keeps the newest ten.
    void AddRecentFile(const QString &path);
    bool GetRecentFile(int i, QString &out) const;
    void ClearRecentFiles();

    // --- open chapters (owned), in Knowledge Tree order
    const ChapterList &Chapters() const { return m_chapters; }
    // Takes the chapter and appends it; gives it back.
    Chapter *AddChapter(std::unique_ptr<Chapter> chapter);
    // Removes the chapter from the list and hands it over; null when it is
    // not open. The next-due choice forgets anything in it.
    std::unique_ptr<Chapter> TakeChapter(const Chapter *chapter);
    void CloseAllChapters();

    // Lookups walk chapters, their cards and the cards' objects in list
    // order: O(objects). Nothing found gives false or null.
    Chapter *FindChapterOfCard(const Card *card) const;
    bool FindChapterByCompUid(QStringView uidText, Chapter **out) const;
    // Exact, case-sensitive comparison of the path; false for an empty one.
    bool FindChapterByPath(const QString &path, Chapter **out) const;
    Chapter *FindChapterByPath(const QString &path) const;
    // Without `outObject`: a chapter of that UID (card null), else a card
    // (deleted ones only with `includeDeleted`) and its chapter. With it: an
    // object of any card and its card and chapter.
    bool FindElementByUid(const CompUID &uid, Card **outCard, Chapter **outChapter, bool includeDeleted,
                          CardObject **outObject = nullptr) const;
    bool FindElementByCompUid(QStringView uidText, Card **outCard, Chapter **outChapter, bool includeDeleted,
                              CardObject **outObject = nullptr) const;
    // The first live object of that UID on a live card.
    bool FindCardOfObject(const CompUID &uid, Chapter **outChapter, Card **outCard) const;

    // --- revision scheduling (see RevisionSchedule: each is one walk, O(objects))
    // Entry `index` of the interval table, clamped to 0..11.
    std::int32_t IntervalMinutes(int index) const;
    // Makes the next-due choice afresh and queues
    // "ReviewDueForTestingColors"; true when the choice is overdue.
    bool FindNextDueItem();
    const DueItem &NextDue() const { return m_nextDue; }
    // Light red when the choice is overdue, light green when not; 0 when
    // there is no choice or it was never scheduled.
    platform::COLORREF NextDueColour() const;
    int CountDueItems(std::uint32_t t);
    void CollectDueItemsInRange(std::uint32_t t1, std::uint32_t t2, QList<Assoc *> &out);
    bool GetTestTimeRange(std::uint32_t *earliest, std::uint32_t *latest, const Chapter *only = nullptr);
    Card *PickUnseenCard();
    // Mends the chapter's card tree (CardTreeRepair) and says so with
    // "Chapter repaired ! ('<path>')" when anything changed. O(cards).
    bool RepairChapter(Chapter &chapter);

    // --- canvas operations. Handles 1 to 10 are reserved, so only objects
    // from 11 on are walked. Each walks a snapshot of the handles taken
    // first: changing or deleting objects on the way can neither skip one nor
    // loop for ever. O(objects).
    // Unselects every object; the current handle stays current.
    bool UnselectAllObjects(platform::CMetaDraw &canvas);
    // Selects every object; the current handle stays current.
    bool SelectAllObjects(platform::CMetaDraw &canvas);
    // Deletes every object that carries the named data "TempType" (test
    // marks and markers) with the canvas's events off.
    void DeleteTempTypeObjects(platform::CMetaDraw &canvas);
    void ZeroProperty84OfAllObjects(platform::CMetaDraw &canvas);
    // Gives every object of type 0 the operation 77(1).
    bool ActOnTypeZeroObjects(platform::CMetaDraw &canvas);
    // The part of the drawing the view of client rectangle `client` shows,
    // in drawing units; `centre` (when given) its middle.
    struct WorldRect
    {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    bool GetVisibleWorldRect(const platform::CMetaDraw &canvas, const QRect &client, WorldRect &out,
                             QPoint *centre = nullptr) const;

    // --- the own clipboard of canvas objects: a copy of selected objects that
    // survives between cards, in memory or in "cb.ocx" of the program folder.
    // Copies the selection. With a card, the objects carry the card data
    // while they are saved; the canvas's events and its objects' named data
    // are as they were afterwards, whatever happens. A selected canvas object
    // that belongs to no object of the card is deleted ("Found unknown
    // object - deleting"). False after "Clipboard write error", or "Cannot
    // open the Clipboard" when there is no system clipboard to empty.
    bool CopyObjectsToClipboard(platform::CMetaDraw &canvas, Card *card, bool toFile);
    // Inserts the clipboard's objects selected, their top-left moved to
    // `at`. Nothing to paste is no failure; a damaged copy gives false after
    // "Failed Paste of Clipboard".
    bool PasteObjectsFromClipboard(platform::CMetaDraw &canvas, const QPoint &at, bool fromFile);
    // The same two steps without the clipboard, for windows that move
    // objects between their own canvases and must keep what the learner
    // copied: the selection's bytes (empty when nothing is selected; false
    // when they could not be made), and bytes inserted selected with their
    // top-left at `at` (false when they cannot be read).
    bool CopySelectedObjects(platform::CMetaDraw &canvas, Card *card, QByteArray &out);
    bool PasteObjects(platform::CMetaDraw &canvas, const QByteArray &bytes, const QPoint &at);
    QString ClipboardFile() const { return m_programFolder + QStringLiteral("cb.ocx"); }
    // The window that offers a test when a card with due items opens (not
    // owned; null takes it away). The program installs it; a card asking
    // for the offer while none is installed is a fault (std::logic_error).
    void SetDueCardOffer(DueCardOffer *offer) { m_dueCardOffer.offer = offer; }
    // Results and Operations and the search box (not owned; null takes them
    // away); null while none is installed.
    void SetStudyResults(StudyResults *results) { m_studyResults = results; }
    StudyResults *Results() const { return m_studyResults; }
    // The options sheet (not owned; null takes it away), installed by the
    // program. ShowOptionsSheet runs it on its General page or, with
    // `startOnGeneral` false, on Testing Options; false when none is
    // installed.
    void SetOptionsSheet(OptionsSheet *sheet) { m_optionsSheet = sheet; }
    bool ShowOptionsSheet(bool startOnGeneral);

    // --- small system operations
    // Makes the folder (blanks at both ends and one trailing separator
    // dropped) when it does not exist, for this user only.
    static bool EnsureDirectory(const QString &path);
    // Removes the registry stand-in key with everything under it: 0 on
    // success, 1010 for an empty key name, 2 when the key does not exist,
    // 5 when it cannot be removed.
    static long RegDeleteKeyRecursive(platform::Hive root, const QString &subKey);

    // --- the Knowledge Tree's rows
    // Gives each live card its row number in one running count over the
    // chapters and their live cards (chapter, its cards, next chapter, ...);
    // returns the number of chapters.
    int NumberChaptersAndCards();
    struct TreeRow
    {
        int parent = -1; // the row it hangs under; -1 for a chapter row
        QString text;    // the chapter's display name or the card's title
        QString uid;     // the composite UID text of the chapter or card
    };
    // The rows of every open chapter and its live cards, in list order. A
    // card hangs under its parent card's row when that row is already made,
    // else under its chapter's, so a list out of tree order still shows every
    // card. Row i of a card is its number. O(cards).
    QList<TreeRow> KnowledgeTreeRows();
    // Takes the chapter order, each chapter's card order and each card's
    // parent from rows the learner rearranged (pre-order, as KnowledgeTreeRows
    // gives them). All or nothing: false, changing nothing, when a row names
    // no open chapter or live card, names one twice, or hangs under a later
    // row; the tree should then be refilled. Chapters and live cards without
    // a row keep their place after the others, deleted cards stay with their
    // chapter. Every chapter is marked modified. O(rows + cards).
    bool ReorderFromKnowledgeTreeRows(const QList<TreeRow> &rows);

    // --- state the windows share, each part behind its owner's operations
    // The second the current test pass began (the test time of its items).
    std::uint32_t TestTime() const { return m_testTime; }
    void SetTestTime(std::uint32_t seconds) { m_testTime = seconds; }
    // True while a test runs because "Force Start Test" asked for it.
    bool ForcedTesting() const { return m_forcedTesting; }
    void SetForcedTesting(bool forced) { m_forcedTesting = forced; }
    // A template dropped on a card: the card window takes it on its next
    // mouse move once no template drag is running; it expires otherwise.
    void NoteTemplateDrop();
    void SetTemplateDragActive(bool active) { m_templateDragActive = active; }
    bool TemplateDropWaiting() const { return m_templateDropPending && !m_templateDragActive; }
    bool TemplateDropPending() const { return m_templateDropPending; }
    const TimeStamp &TemplateDropTime() const { return m_templateDropTime; }
    void ForgetTemplateDrop() { m_templateDropPending = false; }
    // Card redraws held back while several changes are made.
    // True when the Knowledge Tree had the focus last (not a card window).
    bool TreeHasFocus() const { return m_treeFocus; }
    void SetTreeFocus(bool focus) { m_treeFocus = focus; }
    // True while a long operation runs that chapter commands must not cross.
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    // True while a canvas undo or redo step is replayed.
    bool UndoRunning() const { return m_undoRunning; }
    void SetUndoRunning(bool running) { m_undoRunning = running; }
    // The tool bar's combos were set by the program (not the learner) then.
    void NoteComboChange() { NowStamp(m_comboChangeTime); }
    void ForgetComboChange() { m_comboChangeTime = TimeStamp{}; }
    const TimeStamp &ComboChangeTime() const { return m_comboChangeTime; }
    // The drawings new cards and new ideas start from, set by the template
    // windows; null when there is none (not owned).
    platform::CMetaDraw *DefaultCardCanvas() const { return m_defaultCardCanvas.data(); }
    platform::CMetaDraw *DefaultIdeaCanvas() const { return m_defaultIdeaCanvas.data(); }
    void SetDefaultCardCanvas(platform::CMetaDraw *card) { m_defaultCardCanvas = card; }
    void SetDefaultIdeaCanvas(platform::CMetaDraw *idea) { m_defaultIdeaCanvas = idea; }
    // The current card window, set by the main window; null without one.
    QWidget *CurrentCardWindow() const { return m_currentCardWindow.data(); }
    void SetCurrentCardWindow(QWidget *window) { m_currentCardWindow = window; }

    // The voice recorder's window, which the program's windows install: it
    // gives the WAV file to add to a card, empty for none. With none
    // installed a card gets no sound.
    void SetSoundRecorderWindow(std::function<QString()> run) { m_soundRecorderWindow = std::move(run); }
    QString RunSoundRecorderWindow() const { return m_soundRecorderWindow ? m_soundRecorderWindow() : QString(); }

private:
    QString SettingsPath(const QString &folder) const;

    QString m_programFolder;
    platform::SingleInstanceLock m_instanceLock;
    MessageNotifier m_notifier;
    RequestQueue m_requests;
    ProgramSettings m_settings;
    std::unique_ptr<StudyTimer> m_studyTimer;
    UidSource m_uids;
    QString m_runId;
    int m_mode = Navigation;
    int m_submode = 0;
    QPointer<QWidget> m_mainWindow;
    std::uint32_t m_testTime = 0;
    bool m_forcedTesting = false;
    bool m_templateDragActive = false;
    bool m_templateDropPending = false;
    TimeStamp m_templateDropTime;
    bool m_treeFocus = false;
    bool m_busy = false;
    bool m_undoRunning = false;
    TimeStamp m_comboChangeTime;
    QPointer<platform::CMetaDraw> m_defaultCardCanvas;
    QPointer<platform::CMetaDraw> m_defaultIdeaCanvas;
    QPointer<QWidget> m_currentCardWindow;
    ChapterList m_chapters;
    QByteArray m_clipboardBytes;
    std::function<void()> m_processRequests;
    int m_dispatchDepth = 0;
    // The context of a pending ProcessRequestsSoon run; gone with the
    // controller, so a late run never finds it destroyed.
    std::unique_ptr<QObject> m_soonContext;
    bool m_runSoonPending = false;
    DueItem m_nextDue;
    // Only settings that were read, or first written, in this run are saved
    // at exit: a failed start must not overwrite the learner's file.
    bool m_settingsInForce = false;
    bool m_settingsWritable = true; // false when "mcf.ini" is no file of ours to replace
    bool m_shutDown = false;
    std::unique_ptr<ProgramModelServices> m_modelServices; // in force while set
    std::function<QString()> m_soundRecorderWindow;
    ModelServices m_servicesBefore;                         // put back at shutdown
    CardServices m_cardServicesBefore;                      // put back at shutdown
    // What the card services ask; it passes the question on to the
    // installed offer.
    struct DueCardOfferSlot final : DueCardOffer
    {
        DueCardOffer *offer = nullptr;
        DueCardChoice Ask(std::int32_t days, std::int32_t hours, std::int32_t minutes) override;
    };
    DueCardOfferSlot m_dueCardOffer;
    StudyResults *m_studyResults = nullptr;
    OptionsSheet *m_optionsSheet = nullptr;
};
