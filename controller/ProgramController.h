#pragma once
// The study program's one controller: the open chapters, the global mode, the
// request queue, the program folder and the settings of "mcf.ini", the study
// statistics, the notifier, the new UIDs and the state that several windows
// share.
//
// Life: it is never a static object. main() builds it after the QApplication
// and before any window, and lets it go while the QApplication still exists:
//     QApplication app(argc, argv);
//     ProgramController controller(platform::AppPaths::programFolder());
//     ProgramUiServices ui;                 // boxes, notices, prompts, progress
//     platform::UiServices::setInstance(&ui);
//     controller.installModelServices();    // before any chapter exists
//     if (!controller.folders().LoadInstanceData()) // it has said why
//         return 1;
//     ... the main window: setWindowSlots(&its slots), setRequestProcessor(...),
//     ui.setOwner(&window); on its close setWindowSlots(nullptr) ...
//     controller.Shutdown();                // saves the settings
//     platform::UiServices::setInstance(nullptr);
// A window that uses only jobs is handed them (jobs(), controller/ProgramJobs.h)
// by whoever makes it, and what only the controller does through the narrow
// interfaces it implements (ProgramMode, RequestRunner, StudyResultsSlot);
// the rest reach it through Get(). UI thread only.
#include "controller/CanvasClipboard.h"
#include "controller/ChapterRegistry.h"
#include "controller/InstanceData.h"
#include "controller/MessageNotifier.h"
#include "controller/ProgramFlags.h"
#include "controller/ProgramFolders.h"
#include "controller/ProgramJobs.h"
#include "controller/ProgramMode.h"
#include "controller/RequestQueue.h"
#include "controller/RequestRunner.h"
#include "controller/StudyResultsSlot.h"
#include "controller/StudySchedule.h"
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
class DlgMain;
class WindowSlots;
class OptionsSheet;
class ProgramModelServices;
class StudyResults;

class ProgramController final : public ProgramMode, public RequestRunner, public StudyResultsSlot
{
public:
    // The modes are ProgramMode's (ProgramController::Navigation, ...).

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
    void installModelServices();

    // Takes the lock that tells the installer and the uninstaller that a
    // study program runs, held until this controller ends. False when
    // another study program holds it (or the lock cannot be made).
    bool AcquireSingleInstanceMutex();
    static const QString kInstanceLockName;
    // Saves what must be saved (the settings, when they were read or first
    // written in this run) and lets go of the chapters and windows. Runs once;
    // the destructor calls it when main() did not.
    void Shutdown();

    int GetMode(int *submode = nullptr) const override;
    // Always queues one "UpdateKnowledgeTreePerMode" request.
    bool SetMode(int mode, int submode) override;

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
    void setRequestProcessor(std::function<void()> processor) { m_processRequests = std::move(processor); }
    void ProcessRequestsNow() override;
    // For code inside a window's event handler (a canvas event): the queued
    // requests run on the next turn of the event loop, after the handler has
    // returned, so nothing it still uses can be closed under it. Several
    // calls before that turn give one run.
    void processRequestsSoon() override;
    bool isDispatching() const { return m_dispatchDepth > 0; }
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

    MessageNotifier &Notifier() { return m_notifier; }

    // The main window's slots (the main window and the current card window)
    // while it runs; not owned, null takes them away. Notices are dropped
    // while the main window is minimised.
    void setWindowSlots(const WindowSlots *slots);
    // Null while no main window has installed its slots.
    const WindowSlots *Windows() const { return m_windows; }
    // The main window while it runs, or null.
    DlgMain *getMainWindow() const;

    // The program folder, the settings of "mcf.ini" and the recent files.
    ProgramFolders &folders() { return m_folders; }
    const ProgramFolders &folders() const { return m_folders; }

    // The open chapters, their lookups and the Knowledge Tree's rows.
    ChapterRegistry &chapters() { return m_chapters; }
    const ChapterRegistry &chapters() const { return m_chapters; }

    // The interval table, the next-due choice, the items due, the chapter
    // repair and the study statistics.
    StudySchedule &schedule() { return m_schedule; }
    const StudySchedule &schedule() const { return m_schedule; }

    // The own clipboard of canvas objects ("cb.ocx").
    CanvasClipboard &clipboard() { return m_clipboard; }

    // All the job objects above with the notifier and the request queue, for
    // whoever makes a window that uses them; they live as long as this.
    ProgramJobs jobs() { return {m_chapters, m_schedule, m_clipboard, m_flags, m_folders, m_notifier, m_requests}; }

    // The window that offers a test when a card with due items opens (not
    // owned; null takes it away). The program installs it; a card asking
    // for the offer while none is installed is a fault (std::logic_error).
    void setDueCardOffer(DueCardOffer *offer) { m_dueCardOffer.offer = offer; }
    // Results and Operations and the search box (not owned; null takes them
    // away); null while none is installed.
    void setStudyResults(StudyResults *results) { m_studyResults = results; }
    StudyResults *Results() const override { return m_studyResults; }
    // The options sheet (not owned; null takes it away), installed by the
    // program. ShowOptionsSheet runs it on its General page or, with
    // `startOnGeneral` false, on Testing Options; false when none is
    // installed.
    void setOptionsSheet(OptionsSheet *sheet) { m_optionsSheet = sheet; }
    bool ShowOptionsSheet(bool startOnGeneral);

    // --- small system operations
    // Makes the folder (blanks at both ends and one trailing separator
    // dropped) when it does not exist, for this user only.
    static bool EnsureDirectory(const QString &path);
    // Removes the registry stand-in key with everything under it: 0 on
    // success, 1010 for an empty key name, 2 when the key does not exist,
    // 5 when it cannot be removed.
    static long RegDeleteKeyRecursive(platform::Hive root, const QString &subKey);

    // The state the windows share: test pass, template drop, focus, busy,
    // undo and combo flags and the default drawings.
    ProgramFlags &flags() { return m_flags; }
    const ProgramFlags &flags() const { return m_flags; }

    // The voice recorder's window, which the program's windows install: it
    // gives the WAV file to add to a card, empty for none. With none
    // installed a card gets no sound.
    void setSoundRecorderWindow(std::function<QString()> run) { m_soundRecorderWindow = std::move(run); }
    QString runSoundRecorderWindow() const { return m_soundRecorderWindow ? m_soundRecorderWindow() : QString(); }

private:
    platform::SingleInstanceLock m_instanceLock;
    MessageNotifier m_notifier;
    RequestQueue m_requests;
    UidSource m_uids;
    ProgramFolders m_folders;
    QString m_runId;
    int m_mode = Navigation;
    int m_submode = 0;
    const WindowSlots *m_windows = nullptr;
    ProgramFlags m_flags;
    ChapterRegistry m_chapters;
    StudySchedule m_schedule;
    CanvasClipboard m_clipboard;
    std::function<void()> m_processRequests;
    int m_dispatchDepth = 0;
    // The context of a pending processRequestsSoon run; gone with the
    // controller, so a late run never finds it destroyed.
    std::unique_ptr<QObject> m_soonContext;
    bool m_runSoonPending = false;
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
