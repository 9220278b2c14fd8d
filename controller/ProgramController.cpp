#include "controller/ProgramController.h"

#include "controller/CardTreeRepair.h"
#include "controller/OptionsSheet.h"
#include "controller/ProgramModelServices.h"
#include "controller/SettingsFile.h"
#include "model/Card.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "model/Requests.h"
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

constexpr int kFirstObjectHandle = 11;
constexpr int kSelectionHandle = 2;
constexpr int kNoOpHandle = 5;
// Far above any copy of card objects; a larger "cb.ocx" is not ours.
constexpr qint64 kMaxClipboardBytes = qint64(256) << 20;

// A copy stores card data in the canvas objects' named data with the canvas's
// events off. Both must come back on every way out, or the card window gets
// no change events and later edits never reach the card.
class CopyStateGuard
{
public:
    explicit CopyStateGuard(platform::CMetaDraw &canvas) : m_canvas(&canvas), m_batch(canvas)
    {
        for (const auto &object : canvas.drawing().objects())
            m_data.insert(object.handle, object.data);
    }
    ~CopyStateGuard()
    {
        if (m_canvas)
            platform::guarded(306, [this] { RestoreData(); });
    }
    CopyStateGuard(const CopyStateGuard &) = delete;
    CopyStateGuard &operator=(const CopyStateGuard &) = delete;

private:
    void RestoreData()
    {
        const int current = m_canvas->GetCurrentHandle();
        std::vector<std::pair<int, QList<platform::canvas::NamedValue>>> changed;
        for (const auto &object : m_canvas->drawing().objects()) {
            const auto before = m_data.constFind(object.handle);
            if (before != m_data.constEnd() && *before != object.data)
                changed.emplace_back(object.handle, object.data);
        }
        for (const auto &[handle, now] : changed) {
            m_canvas->SetCurrentHandle(handle);
            for (const auto &value : now)
                m_canvas->SetObjectData(value.name, QVariant());
            for (const auto &value : m_data.value(handle))
                m_canvas->SetObjectData(value.name, value.value);
        }
        m_canvas->SetCurrentHandle(current);
    }

    QPointer<platform::CMetaDraw> m_canvas;
    platform::CanvasBatch m_batch; // events and redraw, restored after the data
    QHash<int, QList<platform::canvas::NamedValue>> m_data;
};

// Puts the handle current at the start back at the end.
class CurrentHandleKeeper
{
public:
    explicit CurrentHandleKeeper(platform::CMetaDraw &canvas) : m_canvas(canvas), m_handle(canvas.GetCurrentHandle()) {}
    ~CurrentHandleKeeper()
    {
        if (m_handle != 0)
            m_canvas.SetCurrentHandle(m_handle);
    }

private:
    platform::CMetaDraw &m_canvas;
    int m_handle;
};

// Makes each object current in turn and runs fn, over the handles as they
// were at the start: fn may change or delete objects (deleting one deletes
// its connectors, which are then passed over) without making the walk skip
// one or go on for ever.
template <typename F>
void forEachObject(platform::CMetaDraw &canvas, bool selectedOnly, F &&fn)
{
    const QList<int> handles = selectedOnly ? canvas.drawing().selection() : canvas.drawing().allHandles();
    for (int handle : handles) {
        if (handle < kFirstObjectHandle || !canvas.drawing().find(handle))
            continue;
        canvas.SetCurrentHandle(handle);
        fn();
    }
}

} // namespace

ProgramController::ProgramController(const QString &programFolder)
    : m_programFolder(withSlash(programFolder))
{
    m_notifier.SetTrayFile(m_programFolder + QStringLiteral("ToTray.xml"));
    m_studyTimer = std::make_unique<StudyTimer>(m_settings, m_notifier, m_requests);
    m_runId = FormatCompUID(m_uids.next());
    g_controller = this;
}

void ProgramController::NoteTemplateDrop()
{
    m_templateDropPending = true;
    NowStamp(m_templateDropTime);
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

QStringList ProgramController::RemoveSaveLeftovers() const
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
    RemoveSaveLeftovers();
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
    m_studyTimer->ScheduleNextBreak();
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

bool ProgramController::CarryOverInstanceData(const QString &folder)
{
    const SettingsFile::Status status = SettingsFile::Load(SettingsPath(folder), m_settings);
    const bool read = status == SettingsFile::Status::Loaded || status == SettingsFile::Status::Mended;
    if (read)
        m_uids.setCounter(m_settings.InstanceObjectCounter);
    return read;
}

int ProgramController::InstanceDataVersionIn(const QString &folder)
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
    CloseAllChapters();
    ClearRecentFiles();
    m_notifier.CloseMessage();
    if (m_modelServices) {
        // No model object may reach a controller that is gone.
        ModelServices::Install(m_servicesBefore);
        CardServices::Install(m_cardServicesBefore);
        m_modelServices.reset();
    }
}

void ProgramController::InstallModelServices()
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
    if (!m_processRequests || IsDispatching())
        return;
    DispatchScope running(*this);
    m_processRequests();
}

void ProgramController::ProcessRequestsSoon()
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

void ProgramController::SetMainWindow(QWidget *window)
{
    m_mainWindow = window;
    m_notifier.SetMainWindow(window);
}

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

// ---- chapters and lookups ----

Chapter *ProgramController::AddChapter(std::unique_ptr<Chapter> chapter)
{
    if (!chapter)
        return nullptr;
    m_chapters.push_back(std::move(chapter));
    return m_chapters.back().get();
}

std::unique_ptr<Chapter> ProgramController::TakeChapter(const Chapter *chapter)
{
    for (auto it = m_chapters.begin(); it != m_chapters.end(); ++it) {
        if (it->get() != chapter)
            continue;
        std::unique_ptr<Chapter> taken = std::move(*it);
        m_chapters.erase(it);
        if (m_nextDue.chapter == chapter)
            m_nextDue = {};
        return taken;
    }
    return nullptr;
}

void ProgramController::CloseAllChapters()
{
    m_nextDue = {};
    m_chapters.clear();
}

Chapter *ProgramController::FindChapterOfCard(const Card *card) const
{
    if (!card)
        return nullptr;
    for (const auto &chapter : m_chapters)
        for (int i = 0; i < chapter->CardCount(); ++i)
            if (chapter->CardAt(i) == card)
                return chapter.get();
    return nullptr;
}

bool ProgramController::FindChapterByCompUid(QStringView uidText, Chapter **out) const
{
    CompUID uid;
    if (!ParseCompUID(uidText, uid))
        return false;
    for (const auto &chapter : m_chapters) {
        if (chapter->GetUID() == uid) {
            if (out)
                *out = chapter.get();
            return true;
        }
    }
    return false;
}

bool ProgramController::FindChapterByPath(const QString &path, Chapter **out) const
{
    Chapter *found = FindChapterByPath(path);
    if (found && out)
        *out = found;
    return found != nullptr;
}

Chapter *ProgramController::FindChapterByPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    for (const auto &chapter : m_chapters)
        if (chapter->GetPath() == path)
            return chapter.get();
    return nullptr;
}

bool ProgramController::FindElementByUid(const CompUID &uid, Card **outCard, Chapter **outChapter,
                                         bool includeDeleted, CardObject **outObject) const
{
    const auto found = [&](Card *card, Chapter *chapter) {
        if (outCard)
            *outCard = card;
        if (outChapter)
            *outChapter = chapter;
        return true;
    };
    found(nullptr, nullptr);
    for (const auto &chapter : m_chapters) {
        if (!outObject && chapter->GetUID() == uid)
            return found(nullptr, chapter.get());
        for (int i = 0; i < chapter->CardCount(); ++i) {
            Card *card = chapter->CardAt(i);
            if (!card)
                continue;
            if (outObject) {
                if (CardObject *object = card->FindObjectByUID(uid, includeDeleted)) {
                    *outObject = object;
                    return found(card, chapter.get());
                }
            } else if (card->GetUID() == uid && (includeDeleted || !card->IsDeleted())) {
                return found(card, chapter.get());
            }
        }
    }
    return false;
}

bool ProgramController::FindElementByCompUid(QStringView uidText, Card **outCard, Chapter **outChapter,
                                             bool includeDeleted, CardObject **outObject) const
{
    CompUID uid;
    if (!ParseCompUID(uidText, uid)) {
        if (outCard)
            *outCard = nullptr;
        if (outChapter)
            *outChapter = nullptr;
        return false;
    }
    return FindElementByUid(uid, outCard, outChapter, includeDeleted, outObject);
}

bool ProgramController::FindCardOfObject(const CompUID &uid, Chapter **outChapter, Card **outCard) const
{
    bool hit = false;
    platform::guarded(541, [&] {
        for (const auto &chapter : m_chapters) {
            for (int i = 0; i < chapter->CardCount() && !hit; ++i) {
                Card *card = chapter->CardAt(i);
                if (!card || card->IsDeleted() || !card->FindObjectByUID(uid, false))
                    continue;
                if (outChapter)
                    *outChapter = chapter.get();
                if (outCard)
                    *outCard = card;
                hit = true;
            }
            if (hit)
                return;
        }
    });
    return hit;
}

// ---- revision scheduling ----

std::int32_t ProgramController::IntervalMinutes(int index) const
{
    return m_settings.intervals[std::size_t(IntervalTable::Clamp(index))];
}

bool ProgramController::FindNextDueItem()
{
    bool overdue = false;
    m_nextDue = {};
    platform::guarded(178, [&] { overdue = RevisionSchedule::FindNextDue(m_chapters, NowSeconds(), m_nextDue); });
    SendRequest(toRequest(requests::ReviewDueForTestingColors{}));
    return overdue;
}

platform::COLORREF ProgramController::NextDueColour() const
{
    platform::COLORREF colour = 0;
    platform::guarded(511, [&] {
        if (!m_nextDue.assoc || m_nextDue.assoc->GetNextTest() == 0)
            return;
        colour = m_nextDue.assoc->GetNextTest() < NowSeconds() ? platform::rgb(255, 220, 220)
                                                            : platform::rgb(200, 255, 200);
    });
    return colour;
}

int ProgramController::CountDueItems(std::uint32_t t)
{
    int count = 0;
    platform::guarded(225, [&] { count = RevisionSchedule::CountDue(m_chapters, t); });
    return count;
}

void ProgramController::CollectDueItemsInRange(std::uint32_t t1, std::uint32_t t2, QList<Assoc *> &out)
{
    platform::guarded(225, [&] { RevisionSchedule::CollectInRange(m_chapters, t1, t2, out); });
}

bool ProgramController::GetTestTimeRange(std::uint32_t *earliest, std::uint32_t *latest, const Chapter *only)
{
    bool spread = false;
    platform::guarded(193, [&] {
        std::uint32_t e = 0;
        std::uint32_t l = 0;
        spread = RevisionSchedule::TestTimeRange(m_chapters, only, NowSeconds(), e, l);
        if (earliest)
            *earliest = e;
        if (latest)
            *latest = l;
    });
    return spread;
}

Card *ProgramController::PickUnseenCard()
{
    Card *card = nullptr;
    platform::guarded(539, [&] { card = RevisionSchedule::PickUnseenCard(m_chapters); });
    return card;
}

bool ProgramController::RepairChapter(Chapter &chapter)
{
    CardTreeRepair::Result result;
    if (!platform::guarded(636, [&] { result = CardTreeRepair::Repair(chapter); }))
        return false;
    if (result.Changed())
        m_notifier.ShowMessageBoxes(QStringLiteral("Chapter repaired ! ('%1')").arg(chapter.GetPath()));
    return true;
}

// ---- the Knowledge Tree ----

int ProgramController::NumberChaptersAndCards()
{
    std::int32_t row = 0;
    for (const auto &chapter : m_chapters) {
        ++row;
        for (int i = 0; i < chapter->CardCount(); ++i)
            if (Card *card = chapter->CardAt(i); card && !card->IsDeleted())
                card->scratch().cardNumber = row++;
    }
    return int(m_chapters.size());
}

QList<ProgramController::TreeRow> ProgramController::KnowledgeTreeRows()
{
    QList<TreeRow> rows;
    NumberChaptersAndCards();
    platform::guarded(121, [&] {
        for (const auto &chapter : m_chapters) {
            const int chapterRow = int(rows.size());
            rows.append({-1, chapter->DisplayName(true), chapter->GetCompUID()});
            // Rows made so far for this chapter's cards, by UID: a parent not
            // placed yet (a list out of order) counts as none.
            QHash<quint64, int> placed;
            for (int i = 0; i < chapter->CardCount(); ++i) {
                Card *card = chapter->CardAt(i);
                if (!card || card->IsDeleted())
                    continue;
                const CompUID parent = card->GetParentUID();
                const int parentRow = parent.uid1 == 0 ? chapterRow : placed.value(Card::UidKey(parent), chapterRow);
                placed.insert(Card::UidKey(card->GetUID()), int(rows.size()));
                rows.append({parentRow, card->DisplayTitle(), card->GetCompUID()});
            }
        }
    });
    return rows;
}

bool ProgramController::ReorderFromKnowledgeTreeRows(const QList<TreeRow> &rows)
{
    struct Placed
    {
        Chapter *chapter;
        std::vector<std::pair<Card *, CompUID>> cards; // with their new parents
    };
    std::vector<Placed> order;
    QHash<const void *, int> seen; // chapters and cards met, to refuse repeats
    QHash<quint64, Chapter *> chapterOf;
    QHash<quint64, Card *> cardOf;
    QHash<const Card *, Chapter *> ownerOf;
    for (const auto &chapter : m_chapters) {
        chapterOf.insert(Card::UidKey(chapter->GetUID()), chapter.get());
        for (Card *card : chapter->Cards()) {
            if (card && !card->IsDeleted()) {
                cardOf.insert(Card::UidKey(card->GetUID()), card);
                ownerOf.insert(card, chapter.get());
            }
        }
    }

    // First resolve every row; nothing changes until all of them are found.
    std::vector<bool> isChapterRow(std::size_t(rows.size()), false);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const TreeRow &row = rows[r];
        CompUID uid;
        const bool parsed = ParseCompUID(row.uid, uid);
        if (row.parent < 0) {
            Chapter *chapter = parsed ? chapterOf.value(Card::UidKey(uid)) : nullptr;
            if (!chapter || seen.contains(chapter)) {
                platform::reportException(27);
                return false;
            }
            seen.insert(chapter, 1);
            isChapterRow[std::size_t(r)] = true;
            order.push_back({chapter, {}});
            continue;
        }
        Card *card = parsed ? cardOf.value(Card::UidKey(uid)) : nullptr;
        if (!card || seen.contains(card) || order.empty() || row.parent >= r) {
            platform::reportException(27);
            return false;
        }
        seen.insert(card, 1);
        CompUID parent;
        if (!isChapterRow[std::size_t(row.parent)])
            ParseCompUID(rows[row.parent].uid, parent);
        order.back().cards.emplace_back(card, parent);
    }

    // Then apply all of it: the placed cards in row order, then each
    // chapter's live cards that have no row, then its deleted cards.
    std::vector<Chapter *> sequence;
    for (const Placed &p : order)
        sequence.push_back(p.chapter);
    for (const auto &chapter : m_chapters)
        if (!seen.contains(chapter.get()))
            sequence.push_back(chapter.get());
    QHash<const Chapter *, std::size_t> position;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        position.insert(sequence[i], i);
    std::vector<std::vector<Card *>> lists(sequence.size());
    for (const Placed &p : order) {
        for (const auto &[card, parent] : p.cards)
            lists[position.value(p.chapter)].push_back(card);
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        for (Card *card : sequence[i]->Cards())
            if (card && !card->IsDeleted() && !seen.contains(card))
                lists[i].push_back(card);
    }
    // A card placed under another chapter moves there, owner and all.
    for (const Placed &p : order) {
        for (const auto &[card, parent] : p.cards) {
            Chapter *owner = ownerOf.value(card);
            if (owner == p.chapter)
                continue;
            std::unique_ptr<Card> moving = owner->TakeCard(card);
            if (!p.chapter->InsertCard(moving, nullptr, 2))
                owner->InsertCard(moving, nullptr, 2); // the list could not grow: it stays
        }
    }
    for (const Placed &p : order)
        for (const auto &[card, parent] : p.cards)
            card->SetParentUID(parent);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        sequence[i]->ReorderCards(lists[i]); // deleted cards follow the live ones
        sequence[i]->SetModified(true);
    }
    ChapterList reordered;
    for (Chapter *chapter : sequence) {
        const auto it = std::find_if(m_chapters.begin(), m_chapters.end(),
                                     [&](const auto &owned) { return owned.get() == chapter; });
        reordered.push_back(std::move(*it));
    }
    m_chapters = std::move(reordered);
    NumberChaptersAndCards();
    return true;
}

// ---- canvas operations ----

bool ProgramController::UnselectAllObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    forEachObject(canvas, true, [&] { canvas.SetSelected(false); });
    return true;
}

bool ProgramController::SelectAllObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    canvas.SetCurrentHandle(kNoOpHandle);
    canvas.PutProperty86(true);
    forEachObject(canvas, false, [&] { canvas.SetSelected(true); });
    return true;
}

void ProgramController::DeleteTempTypeObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    platform::CanvasBatch batch(canvas);
    forEachObject(canvas, false, [&] {
        if (canvas.GetObjectData(QStringLiteral("TempType")).isValid())
            canvas.DeleteObject(4);
    });
}

void ProgramController::ZeroProperty84OfAllObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    platform::CanvasBatch batch(canvas);
    forEachObject(canvas, false, [&] { canvas.PutProperty84(0); });
}

bool ProgramController::ActOnTypeZeroObjects(platform::CMetaDraw &canvas)
{
    forEachObject(canvas, false, [&] {
        if (canvas.GetObjectType() == 0)
            canvas.PutProperty77(1);
    });
    return true;
}

bool ProgramController::GetVisibleWorldRect(const platform::CMetaDraw &canvas, const QRect &client, WorldRect &out,
                                            QPoint *centre) const
{
    const float zoom = canvas.GetZoom();
    const float f = zoom != 0.0f ? 1.0f / zoom : 1.0f;
    const int sx = int(canvas.GetScrollX() * f);
    const int sy = int(canvas.GetScrollY() * f);
    // Each product is cut to a whole number on its own, as the view does.
    out.left = sx + int(float(client.left()) * f);
    out.top = sy + int(float(client.top()) * f);
    out.right = sx + int(float(client.left() + client.width()) * f);
    out.bottom = sy + int(float(client.top() + client.height()) * f);
    if (centre)
        *centre = QPoint(out.left + (out.right - out.left) / 2, out.top + (out.bottom - out.top) / 2);
    return true;
}

// ---- the own clipboard ----

bool ProgramController::CopyObjectsToClipboard(platform::CMetaDraw &canvas, Card *card, bool toFile)
{
    if (toFile) {
        QClipboard *system = QGuiApplication::clipboard();
        if (!system) {
            platform::ui().message(QStringLiteral("Cannot open the Clipboard"));
            return false;
        }
        system->clear();
    }
    QByteArray bytes;
    bool ok = CopySelectedObjects(canvas, card, bytes);
    if (ok && !bytes.isEmpty()) {
        if (toFile) {
            QString error;
            ok = platform::saveAtomically(ClipboardFile(), bytes, &error);
        } else {
            m_clipboardBytes = bytes;
        }
    }
    if (!ok) {
        m_notifier.ShowMessageBoxes(QStringLiteral("Clipboard write error"));
        return false;
    }
    return true;
}

bool ProgramController::CopySelectedObjects(platform::CMetaDraw &canvas, Card *card, QByteArray &out)
{
    out.clear();
    bool ok = false;
    const bool finished = platform::guarded(130, [&] {
        std::optional<CopyStateGuard> state;
        if (card) {
            state.emplace(canvas);
            forEachObject(canvas, true, [&] {
                if (CardObject *object = card->FindObjectByDrawNumber(canvas.GetCurrentHandle(), false)) {
                    object->StoreInCanvas(canvas);
                } else {
                    m_notifier.ShowMessageBoxes(QStringLiteral("Found unknown object - deleting"));
                    canvas.DeleteObject(4);
                }
            });
        }
        canvas.SetCurrentHandle(kSelectionHandle);
        if (canvas.CountObjects(4) == 0) {
            ok = true;
            return;
        }
        ok = canvas.SaveObjects(out, platform::canvas::kSaveSelected, platform::canvas::kFormatDrawing);
    });
    return finished && ok;
}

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

bool ProgramController::PasteObjectsFromClipboard(platform::CMetaDraw &canvas, const QPoint &at, bool fromFile)
{
    bool ok = true;
    QByteArray bytes;
    const bool finished = platform::guarded(306, [&] {
        if (fromFile) {
            const QFileInfo file(ClipboardFile());
            if (!file.exists())
                return;
            // Never read through a pipe or a folder of that name.
            ok = file.isFile() && file.size() <= kMaxClipboardBytes;
            QFile in(ClipboardFile());
            if (ok && in.open(QIODevice::ReadOnly))
                bytes = in.readAll();
            ok = ok && !bytes.isEmpty();
        } else {
            bytes = m_clipboardBytes;
        }
    });
    if (finished && ok && !bytes.isEmpty())
        ok = PasteObjects(canvas, bytes, at);
    if (!finished || !ok) {
        m_notifier.ShowMessageBoxes(QStringLiteral("Failed Paste of Clipboard"));
        return false;
    }
    return true;
}

bool ProgramController::PasteObjects(platform::CMetaDraw &canvas, const QByteArray &bytes, const QPoint &at)
{
    bool ok = true;
    const bool finished = platform::guarded(306, [&] {
        canvas.SetCurrentHandle(kSelectionHandle);
        if (bytes.isEmpty())
            return;
        ok = canvas.LoadObjects(bytes, platform::canvas::kLoadInsertSelected, platform::canvas::kFormatDrawing) != 0;
        if (!ok || canvas.CountObjects(2) <= 0)
            return;
        canvas.SetCurrentHandle(kSelectionHandle);
        if (canvas.CountObjects(4) <= 0)
            return;
        int left = 0, top = 0, right = 0, bottom = 0;
        canvas.GetObjectBounds(left, top, right, bottom);
        int dx = at.x() - left;
        int dy = at.y() - top;
        canvas.MoveSelection(dx, dy, 4096);
        canvas.SetCurrentHandle(kSelectionHandle);
    });
    return finished && ok;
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
