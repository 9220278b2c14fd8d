#include "controller/RequestDispatcher.h"

#include "controller/CommandExecutor.h"
#include "controller/MainWindowTargets.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "model/Card.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "model/TagText.h"
#include "model/TimeStamp.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int kPlaceDispatcher = 213;
constexpr int kPlaceReviewColours = 514;
constexpr int kPlaceBackup = 516;
constexpr int kPlaceRequest = 564;

} // namespace

struct RequestDispatcher::Row
{
    const char16_t *type;
    void (RequestDispatcher::*handle)(const Fields &);
    int place;
    bool goOnAfterException; // the queue keeps moving after a failure here
};

const QString RequestDispatcher::kBackupNotice =
    QStringLiteral("\r\n             Auto Backup -- Saving All As Needed....                 \r\n");
const QString RequestDispatcher::kClosingAll = QStringLiteral("\r\n\r\n\r\n\tClosing All....              \r\n\r\n\r\n");
const QString RequestDispatcher::kLastCardText =
    QStringLiteral("\r\n\t\tTrying to delete last card in chapter...\r\n\t\tTo delete a chapter, please select "
                   "File->Close and delete the file\t\t\r\n");
const QString RequestDispatcher::kDeleted = QStringLiteral("\r\n\t\tDeleted Card\t\t\t\r\n");
const QString RequestDispatcher::kDeleteFailed = QStringLiteral("\r\n\t\tDelete failed\t\t\t\r\n");

// In dispatch order.
const RequestDispatcher::Row *RequestDispatcher::FindRow(const QString &type)
{
    static const std::array<Row, 32> rows{{
        {u"ChangeIdeaWidth", &RequestDispatcher::ChangeIdeaWidth, kPlaceRequest, false},
        {u"TurnOffAutoShowModeIfActive", &RequestDispatcher::TurnOffAutoShow, kPlaceRequest, false},
        {u"AutomaticStepAuto", &RequestDispatcher::AutomaticStep, kPlaceRequest, false},
        {u"DelayedStartTesting", &RequestDispatcher::DelayedStartTesting, kPlaceRequest, false},
        {u"ChangeRevisionAndTestingToTestMode", &RequestDispatcher::ToTestMode, kPlaceRequest, false},
        {u"ReviewDueForTestingColors", &RequestDispatcher::ReviewColours, kPlaceReviewColours, true},
        {u"NotifyTimeForStandardBackup", &RequestDispatcher::StandardBackup, kPlaceBackup, true},
        {u"ActivateDockWindow", &RequestDispatcher::ActivateDockWindow, kPlaceRequest, false},
        {u"LoadAndActivateLayout", &RequestDispatcher::LoadAndActivateLayout, 110, false},
        {u"DoIdleProcessing", &RequestDispatcher::DoIdleProcessing, kPlaceRequest, false},
        {u"ShowPracticeAnswerBox", &RequestDispatcher::ShowPracticeAnswerBox, 96, false},
        {u"DestroyLibrary", &RequestDispatcher::DestroyLibrary, kPlaceRequest, false},
        {u"DeleteCard", &RequestDispatcher::DeleteCard, 105, false},
        {u"RadarClicked", &RequestDispatcher::RadarClicked, kPlaceRequest, false},
        {u"UpdateTextFontFace", &RequestDispatcher::UpdateTextFontFace, kPlaceRequest, false},
        {u"UpdateTextSize", &RequestDispatcher::UpdateTextSize, kPlaceRequest, false},
        {u"UpdateIdeaData", &RequestDispatcher::UpdateIdeaData, kPlaceRequest, false},
        {u"FinishTestModeChanges", &RequestDispatcher::FinishTestModeChanges, kPlaceRequest, false},
        {u"DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce", &RequestDispatcher::TemplateDropped,
         kPlaceRequest, false},
        {u"DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce", &RequestDispatcher::TemplateDragging,
         kPlaceRequest, false},
        {u"StartAnExampleChapter", &RequestDispatcher::StartAnExampleChapter, kPlaceRequest, false},
        {u"OpenEditorOptions", &RequestDispatcher::OpenEditorOptions, kPlaceRequest, false},
        {u"DoCommand", &RequestDispatcher::DoCommand, 109, false},
        {u"TemplateIdeaDefineForNew", &RequestDispatcher::Nothing, kPlaceRequest, false},
        {u"UpdateCardTitleFromFirstText", &RequestDispatcher::UpdateCardTitle, kPlaceRequest, false},
        {u"UpdateKnowledgeTreePerMode", &RequestDispatcher::UpdateTreePerMode, kPlaceRequest, false},
        {u"Color", &RequestDispatcher::Color, kPlaceRequest, false},
        {u"AddColor", &RequestDispatcher::AddColor, kPlaceRequest, false},
        {u"ChangeLineWidth", &RequestDispatcher::ChangeLineWidth, kPlaceRequest, false},
        {u"CtrlD", &RequestDispatcher::Nothing, kPlaceRequest, false},
        {u"Zoom", &RequestDispatcher::Zoom, kPlaceRequest, false},
        // ActivateChildHyperlinkMode carried a card's address and has no
        // sender; it is dropped like any unknown type.
        {u"UpdateZoomFactor", &RequestDispatcher::UpdateZoomFactor, kPlaceRequest, false},
    }};
    static const std::array<Row, 2> cardRows{{
        {u"ActivateCard", &RequestDispatcher::ActivateCard, 240, false},
        {u"ChangeTitle", &RequestDispatcher::ChangeTitle, kPlaceRequest, false},
    }};
    for (const Row &row : rows)
        if (type == QStringView(row.type))
            return &row;
    for (const Row &row : cardRows)
        if (type == QStringView(row.type))
            return &row;
    return nullptr;
}

RequestDispatcher::RequestDispatcher(ProgramController &controller, MainWindowTargets &targets,
                                     CommandExecutor &commands)
    : m_controller(controller), m_targets(targets), m_commands(commands)
{
}

void RequestDispatcher::ProcessRequests()
{
    platform::guarded(kPlaceDispatcher, [&] {
        for (int handled = 0; handled < kRequestsPerCall; ++handled) {
            const QString request = m_controller.PopRequest();
            if (request.isEmpty())
                return;
            const Row *row = FindRow(RequestTypeOf(request));
            if (!row)
                continue;
            const bool ok = platform::guarded(row->place, [&] { Dispatch(request); });
            if (!ok && !row->goOnAfterException)
                return;
        }
    });
}

bool RequestDispatcher::Dispatch(const QString &request)
{
    Fields fields;
    QString tag, value;
    qsizetype pos = 0, next = 0;
    if (!XmlNextElement(request, pos, tag, value, next, true))
        return false;
    const Row *row = FindRow(value);
    if (!row)
        return false;
    for (pos = next; XmlNextElement(request, pos, tag, value, next, true); pos = next) {
        fields.tags << tag;
        fields.values << value;
    }
    (this->*row->handle)(fields);
    return true;
}

void RequestDispatcher::Notice(const QString &text, int ms)
{
    m_controller.Notifier().ShowMessage(text, QString(), 0, ms);
}

void RequestDispatcher::ChangeIdeaWidth(const Fields &f)
{
    if (m_targets.CurrentCardUid().isEmpty())
        return;
    const auto width = std::int16_t(platform::num::parseInt(f.at(0)));
    m_commands.Execute(QStringLiteral("IdeaEditSetIdeaWidth") + QString::number(width));
}

void RequestDispatcher::TurnOffAutoShow(const Fields &) { m_targets.StopAutoShow(); }

void RequestDispatcher::AutomaticStep(const Fields &)
{
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.TestModeStep();
}

void RequestDispatcher::DelayedStartTesting(const Fields &)
{
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.StartTestMode();
}

void RequestDispatcher::ToTestMode(const Fields &) { m_targets.SetTestModeButtons(true); }

void RequestDispatcher::ReviewColours(const Fields &)
{
    // The buttons repaint only when the colour really changed.
    const std::uint32_t colour = m_controller.NextDueColour();
    if (colour == m_lastReviewColour)
        return;
    m_targets.SetReviewButtonColour(colour);
    m_lastReviewColour = colour;
}

void RequestDispatcher::StandardBackup(const Fields &)
{
    Notice(kBackupNotice, 99999);
    m_targets.LeaveMode();
    m_controller.SetMode(ProgramController::Navigation, 0);
    m_targets.Run(QStringLiteral("SaveChaptersForced"));
}

void RequestDispatcher::ActivateDockWindow(const Fields &f)
{
    const QString name = f.at(0);
    m_targets.Run(QStringLiteral("ActivateDockWindow"), name);
    if (name == u"Revision and Testing")
        m_targets.RefreshRevisionAndTesting();
}

void RequestDispatcher::LoadAndActivateLayout(const Fields &f)
{
    QString path = f.at(0);
    // The tutorial's layout always comes from this program's own folder.
    if (path.contains(u"Tutorial_Layout.qlx"))
        path = m_controller.ProgramFolder() + QStringLiteral("Tutorial_Layout.qlx");
    if (!m_controller.Chapters().empty())
        Notice(kClosingAll, 5000);
    m_targets.Run(QStringLiteral("LoadAndActivateLayout"), path);
    const QString current = m_targets.CurrentCardUid();
    if (!current.isEmpty())
        m_targets.PushHistory(current);
    m_controller.Notifier().CloseMessage();
}

void RequestDispatcher::DoIdleProcessing(const Fields &) { m_targets.Run(QStringLiteral("DoIdleProcessing")); }

void RequestDispatcher::ShowPracticeAnswerBox(const Fields &) { m_targets.Run(QStringLiteral("ShowPracticeAnswerBox")); }

void RequestDispatcher::DestroyLibrary(const Fields &) { m_targets.Run(QStringLiteral("DestroyLibrary")); }

void RequestDispatcher::DeleteCard(const Fields &f)
{
    const bool deleted = RemoveCard(f.at(0));
    Notice(deleted ? kDeleted : kDeleteFailed, 1000);
    m_controller.FindNextDueItem();
}

bool RequestDispatcher::RemoveCard(const QString &uid)
{
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (uid.isEmpty() || m_targets.CurrentCardUid() != uid ||
        !m_controller.FindElementByCompUid(uid, &card, &chapter, false) || !card || !chapter)
        return false;
    chapter->SetModified(true);
    if (chapter->CardCount() == 1) {
        m_controller.Notifier().ShowMessageBoxes(kLastCardText);
        return false;
    }
    m_targets.LeaveMode();
    m_controller.SetMode(ProgramController::Navigation, 0);
    if (!m_targets.DeleteCardRow(uid))
        return false;
    // The window goes first, while its card still exists: its close handling
    // may still read the card.
    m_targets.CloseCardWindow(uid);
    // The card's drawing cache goes with it.
    const QString cache = CardDrawingCache::PathFor(*card);
    if (!cache.isEmpty() && QFileInfo(cache).isFile())
        QFile::remove(cache);
    std::unique_ptr<Card> gone = chapter->TakeCard(card);
    gone.reset();
    m_controller.NumberChaptersAndCards();
    return true;
}

void RequestDispatcher::RadarClicked(const Fields &f)
{
    if (f.at(0) == u"Relocation")
        m_targets.ScrollCanvasTo(platform::num::parseDouble(f.at(1)), platform::num::parseDouble(f.at(2)));
}

// The tool bar follows the idea editor. The change time keeps the combos'
// own click (raised by the selection) from coming back as a command.
void RequestDispatcher::SelectCombo(const QString &tool, int item)
{
    NoteComboChange();
    m_targets.SelectComboItem(tool, item);
}

void RequestDispatcher::NoteComboChange() { NowStamp(m_controller.State().comboChangeTime); }

void RequestDispatcher::UpdateTextFontFace(const Fields &f)
{
    // An absent face selects the first item, as a face at position 0 does.
    const qsizetype at = m_targets.FontNames().indexOf(f.at(0));
    SelectCombo(QStringLiteral("TextEditFontCombo"), int(std::max<qsizetype>(at, 0)) + 1);
}

void RequestDispatcher::UpdateTextSize(const Fields &f)
{
    const std::int32_t size = platform::num::parseInt(f.at(0));
    const auto found = std::find(kTextSizes.begin(), kTextSizes.end(), size);
    const int at = found == kTextSizes.end() ? 0 : int(found - kTextSizes.begin());
    SelectCombo(QStringLiteral("TextEditSizeCombo"), at + 1);
    NoteComboChange();
}

void RequestDispatcher::UpdateIdeaData(const Fields &f)
{
    // Shapes 2, 3, 4 and fill styles 0, 1, 9 have items; others leave the combo.
    const std::int32_t shape = platform::num::parseInt(f.at(0));
    const std::int32_t fill = platform::num::parseInt(f.at(1));
    if (shape >= 2 && shape <= 4)
        SelectCombo(QStringLiteral("IdeaEditShapeCombo"), shape - 1);
    const int fillItem = fill == 0 ? 1 : fill == 1 ? 3 : fill == 9 ? 2 : 0;
    if (fillItem)
        SelectCombo(QStringLiteral("IdeaEditFillStyleCombo"), fillItem);
}

void RequestDispatcher::FinishTestModeChanges(const Fields &) { m_targets.FinishTestModeChanges(); }

// Every card window's canvas takes drops from the template windows, or gives
// them back their normal drag and drop.
void RequestDispatcher::TemplateDropped(const Fields &) { m_targets.Run(QStringLiteral("CanvasesAfterTemplateDrop")); }

void RequestDispatcher::TemplateDragging(const Fields &)
{
    m_targets.LeaveMode();
    m_targets.Run(QStringLiteral("CanvasesForTemplateDrag"));
}

void RequestDispatcher::UpdateZoomFactor(const Fields &) { m_targets.Run(QStringLiteral("SyncZoomPicker")); }

void RequestDispatcher::StartAnExampleChapter(const Fields &)
{
    const std::size_t before = m_controller.Chapters().size();
    m_targets.Run(QStringLiteral("NewChapter"));
    const auto &chapters = m_controller.Chapters();
    if (chapters.size() > before)
        chapters.back()->SetModified(true);
}

void RequestDispatcher::OpenEditorOptions(const Fields &) { m_targets.Run(QStringLiteral("EditorOptions")); }

void RequestDispatcher::DoCommand(const Fields &f) { m_commands.Execute(f.at(0)); }

void RequestDispatcher::Nothing(const Fields &) {}

void RequestDispatcher::UpdateCardTitle(const Fields &f)
{
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (m_controller.FindElementByCompUid(f.at(0), &card, &chapter, false) && card)
        RetitleCard(f.at(0), card->DisplayTitle());
}

void RequestDispatcher::RetitleCard(const QString &uid, const QString &title)
{
    m_targets.SetRowText(uid, title);
    m_targets.RetitleCardWindow(uid, title);
}

void RequestDispatcher::UpdateTreePerMode(const Fields &) { m_targets.UpdateTreePerMode(); }

void RequestDispatcher::Color(const Fields &f)
{
    if (m_targets.Run(QStringLiteral("HidePopup"), f.at(0)))
        m_commands.Execute(f.at(0));
}

void RequestDispatcher::AddColor(const Fields &f)
{
    // The chosen colour is kept as TextFontColor whichever popup asked.
    const QString popup = f.at(0);
    m_targets.Run(QStringLiteral("HidePopup"), popup);
    InstanceData &data = m_controller.Data();
    const auto colour = m_targets.ChooseColour(std::uint32_t(data.TextFontColor));
    if (!colour)
        return;
    data.TextFontColor = std::int32_t(*colour);
    m_targets.Run(QStringLiteral("QueueAddedColor"), QString::number(*colour));
    m_commands.Execute(popup);
}

void RequestDispatcher::ChangeLineWidth(const Fields &f)
{
    const double width = platform::num::parseDouble(f.at(0));
    InstanceData &data = m_controller.Data();
    data.EnhancementLineWidth = float(width);
    // In idea enhancement the width is the enhancement's alone.
    const bool defaults = m_controller.GetMode() != ProgramController::IdeaEnhancement;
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

void RequestDispatcher::Zoom(const Fields &f) { m_commands.Execute(QStringLiteral("EditZoom") + f.at(0)); }

void RequestDispatcher::ActivateCard(const Fields &f)
{
    const QString uid = f.at(0);
    QString ideaUid;
    QString reference = QStringLiteral("CenterOnThisPoint");
    bool startTesting = false;
    std::optional<QPoint> at;
    for (int i = 1; i < f.tags.size(); ++i) {
        const QString &tag = f.tags[i];
        if (tag == u"CompUIDOfIdea")
            ideaUid = f.values[i];
        else if (tag == u"StartTesting")
            startTesting = true;
        else if (tag == u"X") {
            // The element after X is y, whatever its tag.
            at = QPoint(platform::num::parseInt(f.values[i]), platform::num::parseInt(f.at(i + 1)));
            ++i;
        } else if (tag == u"RefersTo")
            reference = f.values[i];
    }
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (!m_controller.FindElementByCompUid(uid, &card, &chapter, false)) {
        Notice(QStringLiteral("Failed to find card '%1' to open").arg(uid), 3000);
        return;
    }
    if (!card) {
        Notice(QStringLiteral("Card '%1' is NULL").arg(uid), 3000);
        return;
    }
    bool redraw = false;
    if (startTesting ||
        (m_controller.GetMode() == ProgramController::Navigation && !m_targets.ForceStartTestPressed() &&
         m_controller.Data().ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF && m_targets.OfferTestModeOnOpen(uid))) {
        startTesting = true;
        m_targets.SetTestModeButtons(true);
        redraw = true;
    }
    if (m_targets.HasCardWindow(uid)) {
        Notice(QStringLiteral("Activating Card"), 1000);
        m_targets.CenterCardOnPoint(uid, at, startTesting, reference);
    } else {
        Notice(QStringLiteral("Opening Card"), 1000);
        m_targets.OpenCardAt(uid, at, startTesting, reference);
    }
    if (!ideaUid.isEmpty())
        m_targets.GlideToObject(ideaUid);
    if (redraw)
        m_targets.RedrawCanvas();
}

void RequestDispatcher::ChangeTitle(const Fields &f)
{
    const QString uid = f.at(0);
    const QString name = f.at(1);
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (!m_controller.FindElementByCompUid(uid, &card, &chapter, false) || !chapter)
        return;
    chapter->SetModified(true);
    if (!card) {
        chapter->CreateFileWithName(name);
        return;
    }
    card->SetTitle(name);
    RetitleCard(uid, card->DisplayTitle());
}
