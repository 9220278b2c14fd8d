/*
 * Ties the program's parts together: folders and settings, schedule, clipboard, notifier, open
 * chapters and the request queue. The constructor wires them and makes this object the one Get
 * returns; installModelServices then lets model code reach it. Requests run either at once or from
 * the event loop, never nested in a run already going on. Shutdown takes it all down in a fixed
 * order, and the destructor calls it too.
 */
#include "controller/ProgramController.h"

#include "controller/CardTreeRepair.h"
#include "controller/OptionsSheet.h"
#include "controller/ProgramModelServices.h"
#include "controller/SettingsFile.h"
#include "controller/WindowSlots.h"
#include "model/Requests.h"
#include "model/Card.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/Guard.h"
#include "model/FolderAccess.h"
#include "platform/system/UiServices.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <stdexcept>

namespace {

ProgramController *g_controller = nullptr;

} // namespace

// Members are built in the order the class declares them, not the order of this list. m_folders
// must be complete before its Settings() and ProgramFolder() are asked for the other two.
ProgramController::ProgramController(const QString &programFolder)
    : m_folders(programFolder, m_uids, m_notifier),
      m_schedule(m_chapters, m_folders.Settings(), m_notifier, m_requests),
      m_clipboard(m_folders.ProgramFolder(), m_notifier)
{
    m_notifier.setTrayFile(m_folders.ProgramFolder() + QStringLiteral("ToTray.xml"));
    // The break mark counts from the study time just read.
    m_folders.setSettingsRead([this] { m_schedule.Timer().ScheduleNextBreak(); });
    m_runId = FormatCompUID(m_uids.next());
    // The next-due choice must never point into a chapter that has left.
    m_chapters.setRemovalListener([this](const Chapter *chapter) { m_schedule.forgetChapter(chapter); });
    g_controller = this;
}

ProgramController::~ProgramController()
{
    Shutdown();
    // If another controller was made since, Get goes on returning that one.
    if (g_controller == this)
        g_controller = nullptr;
}

ProgramController *ProgramController::Get() { return g_controller; }

const QString ProgramController::kInstanceLockName = QStringLiteral("Quillarbor.instance");

bool ProgramController::AcquireSingleInstanceMutex() { return m_instanceLock.acquire(kInstanceLockName); }

void ProgramController::Shutdown()
{
    if (m_shutDown)
        return;
    // Set before the work starts, so a call made during it, or the destructor's after an explicit
    // Shutdown, does nothing.
    m_shutDown = true;
    // The name carries this run's id, so the files of other runs stay.
    QFile::remove(m_folders.ProgramFolder() + QStringLiteral("Library") + m_runId + QStringLiteral(".ini"));
    m_folders.saveInForce();
    // Waiting requests are dropped before the chapters close, so none queued earlier outlives
    // them.
    m_requests.Clear();
    m_chapters.CloseAllChapters();
    m_folders.ClearRecentFiles();
    m_notifier.CloseMessage();
    // Without installModelServices there is nothing to put back. The earlier services are restored
    // before this controller's own are freed.
    if (m_modelServices) {
        // No model object may reach a controller that is gone.
        ModelServices::Install(m_servicesBefore);
        CardServices::Install(m_cardServicesBefore);
        m_modelServices.reset();
    }
}

void ProgramController::installModelServices()
{
    if (m_modelServices)
        return;
    m_modelServices = std::make_unique<ProgramModelServices>(*this);
    // Install hands back the services in force until now; they are kept for Shutdown to restore.
    m_servicesBefore = ModelServices::Install(m_modelServices->All());
    m_cardServicesBefore = CardServices::Install(m_modelServices->Card(&m_dueCardOffer));
}

int ProgramController::GetMode(int *submode) const
{
    if (submode)
        *submode = m_submode;
    return m_mode;
}

bool ProgramController::SetMode(int mode, int submode)
{
    m_mode = mode;
    m_submode = submode;
    // Sent after both fields are stored, so whoever handles it reads the new mode from GetMode.
    SendRequest(toRequest(requests::UpdateKnowledgeTreePerMode{}));
    return true;
}

void ProgramController::ProcessRequestsNow()
{
    // A call from within a running dispatch returns at once; so does one made before a processor
    // is set.
    if (!m_processRequests || isDispatching())
        return;
    DispatchScope running(*this);
    m_processRequests();
}

void ProgramController::processRequestsSoon()
{
    if (m_runSoonPending)
        return;
    // Qt drops the pending call when its context object is destroyed, so the lambda cannot run on
    // a controller that is gone.
    if (!m_soonContext)
        m_soonContext = std::make_unique<QObject>();
    m_runSoonPending = true;
    QTimer::singleShot(0, m_soonContext.get(), [this] {
        // Cleared before the run: a handler that asks for another run then gets one, where a flag
        // still set would swallow its request.
        m_runSoonPending = false;
        platform::guarded(213, [&] { ProcessRequestsNow(); });
    });
}

CompUID ProgramController::NewUID() { return m_uids.next(); }

void ProgramController::setWindowSlots(const WindowSlots *slots)
{
    m_windows = slots;
    // Null slots clear the notifier's window too, and notices are then no longer held back for a
    // minimised one.
    m_notifier.setMainWindow(slots ? slots->mainWidget() : nullptr);
}

DlgMain *ProgramController::getMainWindow() const { return m_windows ? m_windows->MainWindow() : nullptr; }

DueCardChoice ProgramController::DueCardOfferSlot::Ask(std::int32_t days, std::int32_t hours, std::int32_t minutes)
{
    // The model services get the address of this slot, not of an offer, so the offer may be set
    // after they are installed.
    if (!offer)
        throw std::logic_error("no due-card offer is installed");
    return offer->Ask(days, hours, minutes);
}

bool ProgramController::ShowOptionsSheet(bool startOnGeneral)
{
    if (!m_optionsSheet)
        return false;
    m_optionsSheet->ShowOptionsSheet(startOnGeneral);
    return true;
}

// ---- small system operations ----

bool ProgramController::EnsureDirectory(const QString &path)
{
    QString folder = path.trimmed();
    // One trailing separator is cut: "/data/x/" becomes "/data/x". A lone "/" is kept, as it names
    // the root, while a lone backslash leaves an empty path and gives false.
    if (folder.endsWith(u'\\') || (folder.size() > 1 && folder.endsWith(u'/')))
        folder.chop(1);
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    return CreateDirForAllUsers(folder);
}

long ProgramController::RegDeleteKeyRecursive(platform::Hive root, const QString &subKey)
{
    constexpr long kBadKeyName = 1010;
    constexpr long kNotFound = 2;
    constexpr long kAccessDenied = 5;
    // An empty name is refused before the registry is asked. Further down, a failed deletion of an
    // existing key gives kAccessDenied whatever its cause; 0 means deleted.
    if (subKey.isEmpty())
        return kBadKeyName;
    if (!platform::Registry::keyExists(root, subKey))
        return kNotFound;
    return platform::Registry::deleteKey(root, subKey) ? 0 : kAccessDenied;
}
