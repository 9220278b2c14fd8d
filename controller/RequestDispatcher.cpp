#include "controller/RequestDispatcher.h"

#include "controller/CommandExecutor.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/MainWindowTargets.h"
#include "controller/ChapterRegistry.h"
#include "controller/MessageNotifier.h"
#include "controller/ProgramFlags.h"
#include "controller/ProgramFolders.h"
#include "controller/ProgramMode.h"
#include "controller/RequestQueue.h"
#include "controller/StudySchedule.h"
#include "model/Card.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "model/Requests.h"
#include "model/TimeStamp.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace {

// The numbers under which an exception in the dispatcher is reported (the
// line in "ExceptionList.txt" and the box name them, so a learner's report
// points at the handling that failed). They are the numbers these places
// have always had. 213 guards the loop as a whole and 564 every request that
// has no place of its own; the handlings that load files, open windows or
// delete a card have their own.
constexpr int kPlaceDispatcher = 213;
constexpr int kPlaceRequest = 564;
constexpr int kPlaceReviewColours = 514;
constexpr int kPlaceBackup = 516;
constexpr int kPlaceLoadLayout = 110;
constexpr int kPlacePracticeAnswer = 96;
constexpr int kPlaceDeleteCard = 105;
constexpr int kPlaceCommand = 109;
constexpr int kPlaceActivateCard = 240;

} // namespace

struct RequestDispatcher::Row
{
    QStringView type;
    // Reads the request into its declared struct and runs the handler; the
    // refusal when the request does not read.
    std::optional<requests::Refusal> (*run)(RequestDispatcher &, const RequestReader &);
    int place;
    bool goOnAfterException; // the queue keeps moving after a failure here
};

// A row of the declared request R: the handler takes R, or nothing when R
// has no fields.
template <typename R, auto Handle>
RequestDispatcher::Row RequestDispatcher::Bind(int place, bool goOnAfterException)
{
    auto run = [](RequestDispatcher &dispatcher, const RequestReader &reader) -> std::optional<requests::Refusal> {
        const requests::Parsed<R> request = requests::from<R>(reader);
        if (!request)
            return request.refusal();
        if constexpr (std::is_invocable_v<decltype(Handle), RequestDispatcher &, const R &>)
            (dispatcher.*Handle)(*request);
        else
            (dispatcher.*Handle)();
        return std::nullopt;
    };
    return Row{QStringView(R::kType), run, place, goOnAfterException};
}

const QString RequestDispatcher::kBackupNotice =
    QStringLiteral("\r\n             Auto Backup -- Saving All As Needed....                 \r\n");
const QString RequestDispatcher::kLastCardText =
    QStringLiteral("\r\n\t\tTrying to delete last card in chapter...\r\n\t\tTo delete a chapter, please select "
                   "File->Close and delete the file\t\t\r\n");
const QString RequestDispatcher::kDeleted = QStringLiteral("\r\n\t\tDeleted Card\t\t\t\r\n");
const QString RequestDispatcher::kDeleteFailed = QStringLiteral("\r\n\t\tDelete failed\t\t\t\r\n");

// One row a declared type; no two rows share a type (a test holds that), so
// the order below, that of the request table, decides nothing.
const RequestDispatcher::Row *RequestDispatcher::findRow(QStringView type)
{
    using D = RequestDispatcher;
    namespace r = requests;
    constexpr bool goOn = true;
    static const std::array<Row, 34> rows{{
        Bind<r::ChangeIdeaWidth, &D::ChangeIdeaWidth>(kPlaceRequest),
        Bind<r::TurnOffAutoShowModeIfActive, &D::turnOffAutoShow>(kPlaceRequest),
        Bind<r::AutomaticStepAuto, &D::automaticStep>(kPlaceRequest),
        Bind<r::DelayedStartTesting, &D::DelayedStartTesting>(kPlaceRequest),
        Bind<r::ChangeRevisionAndTestingToTestMode, &D::toTestMode>(kPlaceRequest),
        Bind<r::ReviewDueForTestingColors, &D::reviewColours>(kPlaceReviewColours, goOn),
        Bind<r::NotifyTimeForStandardBackup, &D::standardBackup>(kPlaceBackup, goOn),
        Bind<r::ActivateDockWindow, &D::ActivateDockWindow>(kPlaceRequest),
        Bind<r::LoadAndActivateLayout, &D::LoadAndActivateLayout>(kPlaceLoadLayout),
        Bind<r::DoIdleProcessing, &D::DoIdleProcessing>(kPlaceRequest),
        Bind<r::ShowPracticeAnswerBox, &D::ShowPracticeAnswerBox>(kPlacePracticeAnswer),
        Bind<r::DestroyLibrary, &D::DestroyLibrary>(kPlaceRequest),
        Bind<r::DeleteCard, &D::DeleteCard>(kPlaceDeleteCard),
        Bind<r::RadarClicked, &D::RadarClicked>(kPlaceRequest),
        Bind<r::UpdateTextFontFace, &D::UpdateTextFontFace>(kPlaceRequest),
        Bind<r::UpdateTextSize, &D::UpdateTextSize>(kPlaceRequest),
        Bind<r::UpdateIdeaData, &D::UpdateIdeaData>(kPlaceRequest),
        Bind<r::FinishTestModeChanges, &D::FinishTestModeChanges>(kPlaceRequest),
        Bind<r::DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce, &D::templateDropped>(kPlaceRequest),
        Bind<r::DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce, &D::templateDragging>(kPlaceRequest),
        Bind<r::StartAnExampleChapter, &D::StartAnExampleChapter>(kPlaceRequest),
        Bind<r::OpenEditorOptions, &D::OpenEditorOptions>(kPlaceRequest),
        Bind<r::DoCommand, &D::DoCommand>(kPlaceCommand),
        Bind<r::TemplateIdeaDefineForNew, &D::Nothing>(kPlaceRequest),
        Bind<r::UpdateCardTitleFromFirstText, &D::UpdateCardTitle>(kPlaceRequest),
        Bind<r::UpdateKnowledgeTreePerMode, &D::UpdateTreePerMode>(kPlaceRequest),
        Bind<r::Color, &D::Color>(kPlaceRequest),
        Bind<r::AddColor, &D::AddColor>(kPlaceRequest),
        Bind<r::ChangeLineWidth, &D::ChangeLineWidth>(kPlaceRequest),
        Bind<r::CtrlD, &D::Nothing>(kPlaceRequest),
        Bind<r::Zoom, &D::Zoom>(kPlaceRequest),
        // ActivateChildHyperlinkMode carried a card's address and has no
        // sender; it is refused like any unknown type.
        Bind<r::UpdateZoomFactor, &D::UpdateZoomFactor>(kPlaceRequest),
        Bind<r::ActivateCard, &D::ActivateCard>(kPlaceActivateCard),
        Bind<r::ChangeTitle, &D::ChangeTitle>(kPlaceRequest),
    }};
    for (const Row &row : rows)
        if (type == row.type)
            return &row;
    return nullptr;
}

bool RequestDispatcher::Handles(QStringView type) { return findRow(type) != nullptr; }

RequestDispatcher::RequestDispatcher(const ProgramJobs &jobs, ProgramMode &mode, MainWindowTargets &targets,
                                     CommandExecutor &commands)
    : m_jobs(jobs), m_mode(mode), m_targets(targets), m_commands(commands)
{
}

void RequestDispatcher::ProcessRequests()
{
    platform::guarded(kPlaceDispatcher, [&] {
        for (int handled = 0; handled < kRequestsPerCall; ++handled) {
            const QString request = m_jobs.requests.Pop();
            if (request.isEmpty())
                return;
            const RequestReader reader(request);
            const Row *row = findRow(reader.Type());
            if (!row) {
                Refuse(requests::refuseType(reader));
                continue;
            }
            const bool ok = platform::guarded(row->place, [&] { Run(*row, reader); });
            if (!ok && !row->goOnAfterException)
                return;
        }
    });
}

bool RequestDispatcher::Run(const Row &row, const RequestReader &reader)
{
    const std::optional<requests::Refusal> refused = row.run(*this, reader);
    if (refused)
        Refuse(*refused);
    return !refused;
}

void RequestDispatcher::Refuse(const requests::Refusal &refusal)
{
    ++m_refusedCount;
    m_lastRefusal = refusal;
    requests::logRefusal(refusal);
}

void RequestDispatcher::Notice(const QString &text, int ms)
{
    m_jobs.notifier.ShowMessage(text, QString(), 0, ms);
}

void RequestDispatcher::ChangeIdeaWidth(const requests::ChangeIdeaWidth &request)
{
    if (m_targets.CurrentCardUid().isEmpty())
        return;
    m_commands.Execute(QStringLiteral("IdeaEditSetIdeaWidth") + QString::number(std::int16_t(request.width)));
}

void RequestDispatcher::turnOffAutoShow() { m_targets.StopAutoShow(); }

void RequestDispatcher::automaticStep()
{
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.TestModeStep();
}

void RequestDispatcher::DelayedStartTesting()
{
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.StartTestMode();
}

void RequestDispatcher::toTestMode() { m_targets.SetTestModeButtons(true); }

void RequestDispatcher::reviewColours()
{
    // The buttons repaint only when the colour really changed.
    const std::uint32_t colour = m_jobs.schedule.NextDueColour();
    if (colour == m_lastReviewColour)
        return;
    m_targets.SetReviewButtonColour(colour);
    m_lastReviewColour = colour;
}

void RequestDispatcher::standardBackup()
{
    Notice(kBackupNotice, 99999);
    // The notice tells of the save and goes with it, however the save ends.
    const auto saved = qScopeGuard([this] { m_jobs.notifier.closeNotice(kBackupNotice); });
    m_targets.LeaveMode();
    m_mode.SetMode(ProgramMode::Navigation, 0);
    m_targets.onWorkspace([](WorkspaceCommands &w) { return w.SaveChaptersForced(); });
}

void RequestDispatcher::ActivateDockWindow(const requests::ActivateDockWindow &request)
{
    const QString &name = request.name;
    m_targets.ActivateDockWindow(name);
    if (name == u"Revision and Testing")
        m_targets.RefreshRevisionAndTesting();
}

void RequestDispatcher::LoadAndActivateLayout(const requests::LoadAndActivateLayout &request)
{
    QString path = request.path;
    // The tutorial's layout always comes from this program's own folder.
    if (path.contains(u"Tutorial_Layout.qlx"))
        path = m_jobs.folders.ProgramFolder() + QStringLiteral("Tutorial_Layout.qlx");
    // The workspace says "Closing All" once the layout was read and checked:
    // one that cannot be used closes nothing.
    m_targets.onWorkspace([&path](WorkspaceCommands &w) { return w.LoadAndActivateLayout(path); });
    const QString current = m_targets.CurrentCardUid();
    if (!current.isEmpty())
        m_targets.PushHistory(current);
    m_jobs.notifier.CloseMessage();
}

void RequestDispatcher::DoIdleProcessing() { m_targets.DoIdleProcessing(); }

void RequestDispatcher::ShowPracticeAnswerBox() { m_targets.ShowPracticeAnswerBox(); }

void RequestDispatcher::DestroyLibrary() { m_targets.DestroyLibrary(); }

void RequestDispatcher::DeleteCard(const requests::DeleteCard &request)
{
    const bool deleted = removeCard(request.cardUid);
    Notice(deleted ? kDeleted : kDeleteFailed, 1000);
    m_jobs.schedule.FindNextDueItem();
}

bool RequestDispatcher::removeCard(const QString &uid)
{
    // A run that walks the cards (an export, a print, a load) holds them
    // until it ends.
    if (m_jobs.flags.isBusy()) {
        m_jobs.notifier.ShowMessageBoxes(ProgramFlags::busyText());
        return false;
    }
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (uid.isEmpty() || m_targets.CurrentCardUid() != uid ||
        !m_jobs.chapters.FindElementByCompUid(uid, &card, &chapter, false) || !card || !chapter)
        return false;
    chapter->SetModified(true);
    if (chapter->CardCount() == 1) {
        m_jobs.notifier.ShowMessageBoxes(kLastCardText);
        return false;
    }
    m_targets.LeaveMode();
    m_mode.SetMode(ProgramMode::Navigation, 0);
    // The chapter knows the card's children whether or not the Knowledge
    // Tree is open; the tree's row then goes with the card.
    if (!chapter->childCards(card).empty()) {
        m_jobs.notifier.ShowMessageBoxes(KnowledgeTreePane::kHasChildrenMessage);
        return false;
    }
    if (!m_targets.DeleteCardRow(uid))
        return false;
    // The window goes first, while its card still exists: its close handling
    // may still read the card.
    m_targets.CloseCardWindow(uid);
    // The card's drawing cache goes with it.
    const QString cache = CardDrawingCache::pathFor(*card);
    if (!cache.isEmpty() && QFileInfo(cache).isFile())
        QFile::remove(cache);
    std::unique_ptr<Card> gone = chapter->takeCard(card);
    gone.reset();
    m_jobs.chapters.NumberChaptersAndCards();
    return true;
}

void RequestDispatcher::RadarClicked(const requests::RadarClicked &request)
{
    // A relocation always carries both (its reader refuses it otherwise).
    if (request.operation == u"Relocation" && request.left && request.top)
        m_targets.ScrollCanvasTo(*request.left, *request.top);
}

// The tool bar follows the idea editor. The change time keeps the combos'
// own click (raised by the selection) from coming back as a command.
void RequestDispatcher::selectCombo(const QString &tool, int item)
{
    noteComboChange();
    m_targets.SelectComboItem(tool, item);
}

void RequestDispatcher::noteComboChange() { m_jobs.flags.noteComboChange(); }

void RequestDispatcher::UpdateTextFontFace(const requests::UpdateTextFontFace &request)
{
    // The box names the face the text is drawn with: a face this desktop
    // lacks ("Arial") shows as the face it gets in its place, as the box does
    // from the start; one neither listed nor replaced by a listed face shows
    // no item rather than another face.
    const qsizetype at = platform::CIdeaRichEdit::IndexOfFace(m_targets.FontNames(), request.face);
    selectCombo(QStringLiteral("TextEditFontCombo"), int(at) + 1);
}

void RequestDispatcher::UpdateTextSize(const requests::UpdateTextSize &request)
{
    const auto found = std::find(kTextSizes.begin(), kTextSizes.end(), request.points);
    const int at = found == kTextSizes.end() ? 0 : int(found - kTextSizes.begin());
    selectCombo(QStringLiteral("TextEditSizeCombo"), at + 1);
    noteComboChange();
}

void RequestDispatcher::UpdateIdeaData(const requests::UpdateIdeaData &request)
{
    const std::int32_t shape = request.shape;
    const std::int32_t fill = request.fillStyle;
    // Shapes 2, 3, 4 and fill styles 0, 1, 9 have items; others leave the combo.
    if (shape >= 2 && shape <= 4)
        selectCombo(QStringLiteral("IdeaEditShapeCombo"), shape - 1);
    const int fillItem = fill == 0 ? 1 : fill == 1 ? 3 : fill == 9 ? 2 : 0;
    if (fillItem)
        selectCombo(QStringLiteral("IdeaEditFillStyleCombo"), fillItem);
}

void RequestDispatcher::FinishTestModeChanges() { m_targets.FinishTestModeChanges(); }

// Every card window's canvas takes drops from the template windows, or gives
// them back their normal drag and drop.
void RequestDispatcher::templateDropped() { m_targets.SetTemplateDragModes(false); }

void RequestDispatcher::templateDragging()
{
    m_targets.LeaveMode();
    m_targets.SetTemplateDragModes(true);
}

void RequestDispatcher::UpdateZoomFactor() { m_targets.SyncZoomPicker(); }

void RequestDispatcher::StartAnExampleChapter()
{
    const std::size_t before = m_jobs.chapters.Chapters().size();
    m_targets.onWorkspace([](WorkspaceCommands &w) { return w.NewChapter(); });
    const auto &chapters = m_jobs.chapters.Chapters();
    if (chapters.size() > before)
        chapters.back()->SetModified(true);
}

void RequestDispatcher::OpenEditorOptions() { m_targets.ShowEditorOptions(); }

void RequestDispatcher::DoCommand(const requests::DoCommand &request) { m_commands.Execute(request.command); }

void RequestDispatcher::Nothing() {}

void RequestDispatcher::UpdateCardTitle(const requests::UpdateCardTitleFromFirstText &request)
{
    const QString &uid = request.cardUid;
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (m_jobs.chapters.FindElementByCompUid(uid, &card, &chapter, false) && card)
        retitleCard(uid, card->DisplayTitle());
}

void RequestDispatcher::retitleCard(const QString &uid, const QString &title)
{
    m_targets.SetRowText(uid, title);
    m_targets.RetitleCardWindow(uid, title);
}

void RequestDispatcher::UpdateTreePerMode() { m_targets.UpdateTreePerMode(); }

void RequestDispatcher::Color(const requests::Color &request)
{
    const QString &popup = request.popupType;
    if (m_targets.HidePopup(popup))
        m_commands.Execute(popup);
}

void RequestDispatcher::AddColor(const requests::AddColor &request)
{
    const QString &popup = request.popupType;
    // The chosen colour is kept as TextFontColor whichever popup asked.
    m_targets.HidePopup(popup);
    InstanceData &data = m_jobs.folders.Data();
    const auto colour = m_targets.ChooseColour(std::uint32_t(data.TextFontColor));
    if (!colour)
        return;
    data.TextFontColor = std::int32_t(*colour);
    m_targets.QueueAddedColour(*colour);
    m_commands.Execute(popup);
}

void RequestDispatcher::ChangeLineWidth(const requests::ChangeLineWidth &request)
{
    const double width = request.width;
    InstanceData &data = m_jobs.folders.Data();
    data.EnhancementLineWidth = float(width);
    // In idea enhancement the width is the enhancement's alone.
    const bool defaults = m_mode.GetMode() != ProgramMode::IdeaEnhancement;
    switch (m_targets.ApplyLineWidth(width, defaults)) {
    case MainWindowTargets::Selected::Assoc:
        if (defaults) {
            data.AssocWidth = float(width);
            Notice(QStringLiteral("Changed Association Default Width"), 2000);
        }
        break;
    case MainWindowTargets::Selected::Idea:
        if (defaults) {
            data.IdeaEdgeWidth = float(width);
            Notice(QStringLiteral("Changed Idea Edge Default Width"), 2000);
        }
        break;
    case MainWindowTargets::Selected::Nothing: break;
    }
}

void RequestDispatcher::Zoom(const requests::Zoom &request)
{
    m_commands.Execute(QStringLiteral("EditZoom") + platform::num::fromInt(request.percent));
}

void RequestDispatcher::ActivateCard(const requests::ActivateCard &request)
{
    const QString &uid = request.cardUid;
    const std::optional<QPoint> &at = request.at;
    const std::optional<QString> &ideaUid = request.ideaUid;
    bool startTesting = request.startTesting.has_value();
    const QString reference = request.refersTo.value_or(QStringLiteral("CenterOnThisPoint"));
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (!m_jobs.chapters.FindElementByCompUid(uid, &card, &chapter, false)) {
        Notice(QStringLiteral("Failed to find card '%1' to open").arg(uid), 3000);
        return;
    }
    if (!card) {
        Notice(QStringLiteral("Card '%1' is NULL").arg(uid), 3000);
        return;
    }
    bool redraw = false;
    if (startTesting ||
        (m_mode.GetMode() == ProgramMode::Navigation && !m_targets.forceStartTestPressed() &&
         m_jobs.folders.Data().ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF && m_targets.OfferTestModeOnOpen(uid))) {
        startTesting = true;
        m_targets.SetTestModeButtons(true);
        redraw = true;
    }
    if (m_targets.hasCardWindow(uid)) {
        Notice(QStringLiteral("Activating Card"), 1000);
        m_targets.CenterCardOnPoint(uid, at, startTesting, reference);
    } else {
        Notice(QStringLiteral("Opening Card"), 1000);
        m_targets.OpenCardAt(uid, at, startTesting, reference);
    }
    // The idea travels as its UID pair from here on.
    if (CompUID idea; ideaUid && ParseCompUID(*ideaUid, idea))
        m_targets.GlideToObject(idea);
    if (redraw)
        m_targets.RedrawCanvas();
}

void RequestDispatcher::ChangeTitle(const requests::ChangeTitle &request)
{
    const QString &uid = request.uid;
    const QString &name = request.name;
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (!m_jobs.chapters.FindElementByCompUid(uid, &card, &chapter, false) || !chapter)
        return;
    chapter->SetModified(true);
    if (!card) {
        chapter->CreateFileWithName(name);
        return;
    }
    card->SetTitle(name);
    retitleCard(uid, card->DisplayTitle());
}
