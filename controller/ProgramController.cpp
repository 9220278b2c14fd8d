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

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace

ProgramController::ProgramController(const QString &programFolder)
    : m_programFolder(withSlash(programFolder)),
      m_schedule(m_chapters, m_settings, m_notifier, m_requests), m_clipboard(m_programFolder, m_notifier)
{
    m_notifier.setTrayFile(m_programFolder + QStringLiteral("ToTray.xml"));
    m_runId = FormatCompUID(m_uids.next());
    // The next-due choice must never point into a chapter that has left.
    m_chapters.setRemovalListener([this](const Chapter *chapter) { m_schedule.forgetChapter(chapter); });
    g_controller = this;
}

ProgramController::~ProgramController()
{
    Shutdown();
    if (g_controller == this)
        g_controller = nullptr;
}

ProgramController *ProgramController::Get() { return g_controller; }

QString ProgramController::SettingsPath(const QString &folder) const
{
    return withSlash(folder.isEmpty() ? m_programFolder : folder) + SettingsFile::FileName();
}

const QString ProgramController::kSettingsCorrected =
    QStringLiteral("Some settings in \"%1\" were out of range or not numbers; these were set to usable values: %2.");

QStringList ProgramController::removeSaveLeftovers() const
{
    // Only what this program saves into its folders: a learner's file that
    // merely looks like a temporary name elsewhere is never touched.
    static const QStringList kOwnFiles = {
        SettingsFile::FileName(),         QStringLiteral("latestlayout.qlx"), QStringLiteral("DSLLatest.dsl"),
        QStringLiteral("NewLLFiles.ini"), QStringLiteral("ToTray.xml"),       QStringLiteral("ColorPallete.ocx"),
        QStringLiteral("ExceptionList.txt"), QStringLiteral("*.qlx"),
    };
    QStringList removed = platform::removeLeftoverTemporaries(m_programFolder, kOwnFiles);
    const QString caches = CardDrawingCache::Folder();
    if (!caches.isEmpty())
        removed += platform::removeLeftoverTemporaries(caches, {QStringLiteral("*.qcd")});
    return removed;
}

const QString ProgramController::kInstanceLockName = QStringLiteral("Quillarbor.instance");

bool ProgramController::AcquireSingleInstanceMutex() { return m_instanceLock.acquire(kInstanceLockName); }

bool ProgramController::LoadInstanceData()
{
    removeSaveLeftovers();
    QString error;
    const QString path = SettingsPath(QString());
    QStringList corrected;
    const SettingsFile::Status status = SettingsFile::Load(path, m_settings, &error, &corrected);
    switch (status) {
    case SettingsFile::Status::Loaded:
    case SettingsFile::Status::Mended:
        if (status == SettingsFile::Status::Mended)
            platform::ui().message(QStringLiteral("The settings file could not be read in full: %1").arg(error));
        // Said once: the next save writes the corrected values.
        if (!corrected.isEmpty())
            platform::ui().message(kSettingsCorrected.arg(path, corrected.join(QStringLiteral(", "))));
        break;
    case SettingsFile::Status::Missing:
        // No installer writes the first file on Linux: a first run does.
        if (!SaveInstanceData())
            return false;
        break;
    case SettingsFile::Status::Damaged: {
        // The learner may want what is left of it; the exit save replaces it.
        const QString kept = platform::keepDamagedFile(path, platform::KeepDamaged::Copy);
        platform::ui().message(QStringLiteral("The settings file could not be read (%1) and the default settings "
                                              "are used. The damaged file was kept as \"%2\".")
                                   .arg(error, kept.isEmpty() ? path + QStringLiteral(".damaged") : kept));
        break;
    }
    case SettingsFile::Status::Refused:
        // A pipe, a folder or a device of that name (or a file it may not
        // read): the program runs on the defaults and leaves it alone.
        m_settingsWritable = false;
        platform::ui().message(QStringLiteral("The settings file could not be used: %1\nThe default settings are "
                                              "used, and no settings are saved over it.")
                                   .arg(error));
        break;
    }
    m_uids.setCounter(m_settings.InstanceObjectCounter);
    m_settingsInForce = true;
    // The break mark counts from the study time just read.
    m_schedule.Timer().ScheduleNextBreak();
    const QString noFolderTest;
    if (!TestWriteAccess(&noFolderTest, nullptr, 2, false)) {
        platform::ui().message(QStringLiteral("Failed Initialise 89 Failed pure Registry Read."));
        return false;
    }
    return true;
}

bool ProgramController::SaveInstanceData(const QString &folder)
{
    m_settings.InstanceObjectCounter = m_uids.counter();
    if (folder.isEmpty() && !m_settingsWritable)
        return false; // the learner was told at the start
    QString error;
    if (!SettingsFile::Save(SettingsPath(folder), m_settings, &error)) {
        m_notifier.ShowMessageBoxes(QStringLiteral("FailedSaveInstanceData"), QString());
        return false;
    }
    return true;
}

bool ProgramController::carryOverInstanceData(const QString &folder)
{
    const SettingsFile::Status status = SettingsFile::Load(SettingsPath(folder), m_settings);
    const bool read = status == SettingsFile::Status::Loaded || status == SettingsFile::Status::Mended;
    if (read)
        m_uids.setCounter(m_settings.InstanceObjectCounter);
    return read;
}

int ProgramController::instanceDataVersionIn(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    ProgramSettings scratch;
    const SettingsFile::Status status = SettingsFile::Load(withSlash(folder) + SettingsFile::FileName(), scratch);
    if (status != SettingsFile::Status::Loaded && status != SettingsFile::Status::Mended)
        return 0;
    return std::max(0, int(scratch.version));
}

void ProgramController::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    QFile::remove(m_programFolder + QStringLiteral("Library") + m_runId + QStringLiteral(".ini"));
    if (m_settingsInForce)
        SaveInstanceData();
    m_requests.Clear();
    m_chapters.CloseAllChapters();
    ClearRecentFiles();
    m_notifier.CloseMessage();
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
    SendRequest(toRequest(requests::UpdateKnowledgeTreePerMode{}));
    return true;
}

void ProgramController::ProcessRequestsNow()
{
    if (!m_processRequests || isDispatching())
        return;
    DispatchScope running(*this);
    m_processRequests();
}

void ProgramController::processRequestsSoon()
{
    if (m_runSoonPending)
        return;
    if (!m_soonContext)
        m_soonContext = std::make_unique<QObject>();
    m_runSoonPending = true;
    QTimer::singleShot(0, m_soonContext.get(), [this] {
        m_runSoonPending = false;
        platform::guarded(213, [&] { ProcessRequestsNow(); });
    });
}

CompUID ProgramController::NewUID() { return m_uids.next(); }

void ProgramController::setWindowSlots(const WindowSlots *slots)
{
    m_windows = slots;
    m_notifier.setMainWindow(slots ? slots->mainWidget() : nullptr);
}

DlgMain *ProgramController::getMainWindow() const { return m_windows ? m_windows->MainWindow() : nullptr; }

void ProgramController::AddRecentFile(const QString &path)
{
    m_settings.AddRecentFile(path);
}

bool ProgramController::GetRecentFile(int i, QString &out) const
{
    if (i < 0 || i >= m_settings.recentFiles.size())
        return false;
    out = m_settings.recentFiles[i];
    return true;
}

void ProgramController::ClearRecentFiles() { m_settings.recentFiles.clear(); }

DueCardChoice ProgramController::DueCardOfferSlot::Ask(std::int32_t days, std::int32_t hours, std::int32_t minutes)
{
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
    if (subKey.isEmpty())
        return kBadKeyName;
    if (!platform::Registry::keyExists(root, subKey))
        return kNotFound;
    return platform::Registry::deleteKey(root, subKey) ? 0 : kAccessDenied;
}
