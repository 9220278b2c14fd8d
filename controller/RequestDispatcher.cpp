#include "controller/RequestDispatcher.h"

#include "controller/CommandExecutor.h"
#include "controller/MainWindowTargets.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "model/Card.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "model/Request.h"
#include "model/TimeStamp.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace {

constexpr int kPlaceDispatcher = 213;
constexpr int kPlaceReviewColours = 514;
constexpr int kPlaceBackup = 516;
constexpr int kPlaceRequest = 564;

} // namespace

struct RequestDispatcher::Row
{
    const char16_t *type;
    std::function<void(RequestDispatcher &, const RequestReader &)> handle;
    int place;
    bool goOnAfterException; // the queue keeps moving after a failure here
};

namespace {

// How a handler's parameter is read from the field named `tag`, which its
// row lists at `position`:
// - a text or a number: the field of that name; a sender that named it
//   otherwise still reaches it at its place in the row's order;
// - an optional text: only a field of that name after the first field, the
//   last one when there are several;
// - a flag: whether a field of that name follows the first field;
// - an optional point: the field of that name after the first field as x and
//   the field after it, whatever its tag, as y.
template <typename T>
struct FieldReader;

template <>
struct FieldReader<QString>
{
    static QString read(const RequestReader &r, QStringView tag, qsizetype position)
    {
        const qsizetype at = r.IndexOf(tag);
        return r.ValueAt(at >= 0 ? at : position);
    }
};

template <>
struct FieldReader<std::int32_t>
{
    static std::int32_t read(const RequestReader &r, QStringView tag, qsizetype position)
    {
        return platform::num::parseInt(FieldReader<QString>::read(r, tag, position));
    }
};

template <>
struct FieldReader<double>
{
    static double read(const RequestReader &r, QStringView tag, qsizetype position)
    {
        return platform::num::parseDouble(FieldReader<QString>::read(r, tag, position));
    }
};

template <>
struct FieldReader<std::optional<QString>>
{
    static std::optional<QString> read(const RequestReader &r, QStringView tag, qsizetype)
    {
        const qsizetype at = r.LastIndexOf(tag, 1);
        return at < 0 ? std::nullopt : std::optional<QString>(r.ValueAt(at));
    }
};

template <>
struct FieldReader<bool>
{
    static bool read(const RequestReader &r, QStringView tag, qsizetype) { return r.IndexOf(tag, 1) >= 0; }
};

template <>
struct FieldReader<std::optional<QPoint>>
{
    static std::optional<QPoint> read(const RequestReader &r, QStringView tag, qsizetype)
    {
        const qsizetype at = r.LastIndexOf(tag, 1);
        if (at < 0)
            return std::nullopt;
        return QPoint(platform::num::parseInt(r.ValueAt(at)), platform::num::parseInt(r.ValueAt(at + 1)));
    }
};

} // namespace

template <typename... Args>
RequestDispatcher::Row RequestDispatcher::Bind(const char16_t *type, void (RequestDispatcher::*handle)(Args...),
                                               std::array<const char16_t *, sizeof...(Args)> fields, int place,
                                               bool goOnAfterException)
{
    auto run = [handle, fields](RequestDispatcher &dispatcher, const RequestReader &request) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (dispatcher.*handle)(
                FieldReader<std::decay_t<Args>>::read(request, QStringView(fields[I]), qsizetype(I))...);
        }(std::index_sequence_for<Args...>{});
    };
    return Row{type, std::move(run), place, goOnAfterException};
}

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
    using D = RequestDispatcher;
    constexpr bool goOn = true;
    static const std::array<Row, 34> rows{{
        Bind(u"ChangeIdeaWidth", &D::ChangeIdeaWidth, {u"W"}, kPlaceRequest, false),
        Bind(u"TurnOffAutoShowModeIfActive", &D::TurnOffAutoShow, {}, kPlaceRequest, false),
        Bind(u"AutomaticStepAuto", &D::AutomaticStep, {}, kPlaceRequest, false),
        Bind(u"DelayedStartTesting", &D::DelayedStartTesting, {}, kPlaceRequest, false),
        Bind(u"ChangeRevisionAndTestingToTestMode", &D::ToTestMode, {}, kPlaceRequest, false),
        Bind(u"ReviewDueForTestingColors", &D::ReviewColours, {}, kPlaceReviewColours, goOn),
        Bind(u"NotifyTimeForStandardBackup", &D::StandardBackup, {}, kPlaceBackup, goOn),
        Bind(u"ActivateDockWindow", &D::ActivateDockWindow, {u"NameOfDockWindow"}, kPlaceRequest, false),
        Bind(u"LoadAndActivateLayout", &D::LoadAndActivateLayout, {u"FilenameOfLayout"}, 110, false),
        Bind(u"DoIdleProcessing", &D::DoIdleProcessing, {}, kPlaceRequest, false),
        Bind(u"ShowPracticeAnswerBox", &D::ShowPracticeAnswerBox, {}, 96, false),
        Bind(u"DestroyLibrary", &D::DestroyLibrary, {}, kPlaceRequest, false),
        Bind(u"DeleteCard", &D::DeleteCard, {u"UIDOfCard"}, 105, false),
        Bind(u"RadarClicked", &D::RadarClicked, {u"OperationType", u"Left", u"Top"}, kPlaceRequest, false),
        Bind(u"UpdateTextFontFace", &D::UpdateTextFontFace, {u"F"}, kPlaceRequest, false),
        Bind(u"UpdateTextSize", &D::UpdateTextSize, {u"S"}, kPlaceRequest, false),
        Bind(u"UpdateIdeaData", &D::UpdateIdeaData, {u"OT", u"FS"}, kPlaceRequest, false),
        Bind(u"FinishTestModeChanges", &D::FinishTestModeChanges, {}, kPlaceRequest, false),
        Bind(u"DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce", &D::TemplateDropped, {}, kPlaceRequest,
             false),
        Bind(u"DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce", &D::TemplateDragging, {}, kPlaceRequest,
             false),
        Bind(u"StartAnExampleChapter", &D::StartAnExampleChapter, {}, kPlaceRequest, false),
        Bind(u"OpenEditorOptions", &D::OpenEditorOptions, {}, kPlaceRequest, false),
        Bind(u"DoCommand", &D::DoCommand, {u"Cmd"}, 109, false),
        Bind(u"TemplateIdeaDefineForNew", &D::Nothing, {}, kPlaceRequest, false),
        Bind(u"UpdateCardTitleFromFirstText", &D::UpdateCardTitle, {u"CompUIDOfCard"}, kPlaceRequest, false),
        Bind(u"UpdateKnowledgeTreePerMode", &D::UpdateTreePerMode, {}, kPlaceRequest, false),
        Bind(u"Color", &D::Color, {u"ColorPopupType"}, kPlaceRequest, false),
        Bind(u"AddColor", &D::AddColor, {u"ColorReferringTo"}, kPlaceRequest, false),
        Bind(u"ChangeLineWidth", &D::ChangeLineWidth, {u"W"}, kPlaceRequest, false),
        Bind(u"CtrlD", &D::Nothing, {}, kPlaceRequest, false),
        Bind(u"Zoom", &D::Zoom, {u"Z"}, kPlaceRequest, false),
        // ActivateChildHyperlinkMode carried a card's address and has no
        // sender; it is dropped like any unknown type.
        Bind(u"UpdateZoomFactor", &D::UpdateZoomFactor, {}, kPlaceRequest, false),
        // The card requests come after every other.
        Bind(u"ActivateCard", &D::ActivateCard, {u"CompUIDOfCard", u"CompUIDOfIdea", u"StartTesting", u"X", u"RefersTo"},
             240, false),
        Bind(u"ChangeTitle", &D::ChangeTitle, {u"CompUIDOfElement", u"NewName"}, kPlaceRequest, false),
    }};
    for (const Row &row : rows)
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
    const RequestReader reader(request);
    const Row *row = FindRow(reader.Type());
    if (!row)
        return false;
    row->handle(*this, reader);
    return true;
}

void RequestDispatcher::Notice(const QString &text, int ms)
{
    m_controller.Notifier().ShowMessage(text, QString(), 0, ms);
}

void RequestDispatcher::ChangeIdeaWidth(std::int32_t width)
{
    if (m_targets.CurrentCardUid().isEmpty())
        return;
    m_commands.Execute(QStringLiteral("IdeaEditSetIdeaWidth") + QString::number(std::int16_t(width)));
}

void RequestDispatcher::TurnOffAutoShow() { m_targets.StopAutoShow(); }

void RequestDispatcher::AutomaticStep()
{
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.TestModeStep();
}

void RequestDispatcher::DelayedStartTesting()
{
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.StartTestMode();
}

void RequestDispatcher::ToTestMode() { m_targets.SetTestModeButtons(true); }

void RequestDispatcher::ReviewColours()
{
    // The buttons repaint only when the colour really changed.
    const std::uint32_t colour = m_controller.NextDueColour();
    if (colour == m_lastReviewColour)
        return;
    m_targets.SetReviewButtonColour(colour);
    m_lastReviewColour = colour;
}

void RequestDispatcher::StandardBackup()
{
    Notice(kBackupNotice, 99999);
    m_targets.LeaveMode();
    m_controller.SetMode(ProgramController::Navigation, 0);
    m_targets.SaveChaptersForced();
}

void RequestDispatcher::ActivateDockWindow(const QString &name)
{
    m_targets.ActivateDockWindow(name);
    if (name == u"Revision and Testing")
        m_targets.RefreshRevisionAndTesting();
}

void RequestDispatcher::LoadAndActivateLayout(const QString &layout)
{
    QString path = layout;
    // The tutorial's layout always comes from this program's own folder.
    if (path.contains(u"Tutorial_Layout.qlx"))
        path = m_controller.ProgramFolder() + QStringLiteral("Tutorial_Layout.qlx");
    if (!m_controller.Chapters().empty())
        Notice(kClosingAll, 5000);
    m_targets.LoadAndActivateLayout(path);
    const QString current = m_targets.CurrentCardUid();
    if (!current.isEmpty())
        m_targets.PushHistory(current);
    m_controller.Notifier().CloseMessage();
}

void RequestDispatcher::DoIdleProcessing() { m_targets.DoIdleProcessing(); }

void RequestDispatcher::ShowPracticeAnswerBox() { m_targets.ShowPracticeAnswerBox(); }

void RequestDispatcher::DestroyLibrary() { m_targets.DestroyLibrary(); }

void RequestDispatcher::DeleteCard(const QString &uid)
{
    const bool deleted = RemoveCard(uid);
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

void RequestDispatcher::RadarClicked(const QString &operation, double left, double top)
{
    if (operation == u"Relocation")
        m_targets.ScrollCanvasTo(left, top);
}

// The tool bar follows the idea editor. The change time keeps the combos'
// own click (raised by the selection) from coming back as a command.
void RequestDispatcher::SelectCombo(const QString &tool, int item)
{
    NoteComboChange();
    m_targets.SelectComboItem(tool, item);
}

void RequestDispatcher::NoteComboChange() { m_controller.NoteComboChange(); }

void RequestDispatcher::UpdateTextFontFace(const QString &face)
{
    // The box names the face the text is drawn with: a face this desktop
    // lacks ("Arial") shows as the face it gets in its place, as the box does
    // from the start; one neither listed nor replaced by a listed face shows
    // no item rather than another face.
    const qsizetype at = platform::CIdeaRichEdit::IndexOfFace(m_targets.FontNames(), face);
    SelectCombo(QStringLiteral("TextEditFontCombo"), int(at) + 1);
}

void RequestDispatcher::UpdateTextSize(std::int32_t size)
{
    const auto found = std::find(kTextSizes.begin(), kTextSizes.end(), size);
    const int at = found == kTextSizes.end() ? 0 : int(found - kTextSizes.begin());
    SelectCombo(QStringLiteral("TextEditSizeCombo"), at + 1);
    NoteComboChange();
}

void RequestDispatcher::UpdateIdeaData(std::int32_t shape, std::int32_t fill)
{
    // Shapes 2, 3, 4 and fill styles 0, 1, 9 have items; others leave the combo.
    if (shape >= 2 && shape <= 4)
        SelectCombo(QStringLiteral("IdeaEditShapeCombo"), shape - 1);
    const int fillItem = fill == 0 ? 1 : fill == 1 ? 3 : fill == 9 ? 2 : 0;
    if (fillItem)
        SelectCombo(QStringLiteral("IdeaEditFillStyleCombo"), fillItem);
}

void RequestDispatcher::FinishTestModeChanges() { m_targets.FinishTestModeChanges(); }

// Every card window's canvas takes drops from the template windows, or gives
// them back their normal drag and drop.
void RequestDispatcher::TemplateDropped() { m_targets.SetTemplateDragModes(false); }

void RequestDispatcher::TemplateDragging()
{
    m_targets.LeaveMode();
    m_targets.SetTemplateDragModes(true);
}

void RequestDispatcher::UpdateZoomFactor() { m_targets.SyncZoomPicker(); }

void RequestDispatcher::StartAnExampleChapter()
{
    const std::size_t before = m_controller.Chapters().size();
    m_targets.NewChapter();
    const auto &chapters = m_controller.Chapters();
    if (chapters.size() > before)
        chapters.back()->SetModified(true);
}

void RequestDispatcher::OpenEditorOptions() { m_targets.ShowEditorOptions(); }

void RequestDispatcher::DoCommand(const QString &command) { m_commands.Execute(command); }

void RequestDispatcher::Nothing() {}

void RequestDispatcher::UpdateCardTitle(const QString &uid)
{
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (m_controller.FindElementByCompUid(uid, &card, &chapter, false) && card)
        RetitleCard(uid, card->DisplayTitle());
}

void RequestDispatcher::RetitleCard(const QString &uid, const QString &title)
{
    m_targets.SetRowText(uid, title);
    m_targets.RetitleCardWindow(uid, title);
}

void RequestDispatcher::UpdateTreePerMode() { m_targets.UpdateTreePerMode(); }

void RequestDispatcher::Color(const QString &popup)
{
    if (m_targets.HidePopup(popup))
        m_commands.Execute(popup);
}

void RequestDispatcher::AddColor(const QString &popup)
{
    // The chosen colour is kept as TextFontColor whichever popup asked.
    m_targets.HidePopup(popup);
    InstanceData &data = m_controller.Data();
    const auto colour = m_targets.ChooseColour(std::uint32_t(data.TextFontColor));
    if (!colour)
        return;
    data.TextFontColor = std::int32_t(*colour);
    m_targets.QueueAddedColour(*colour);
    m_commands.Execute(popup);
}

void RequestDispatcher::ChangeLineWidth(double width)
{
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

void RequestDispatcher::Zoom(const QString &percent) { m_commands.Execute(QStringLiteral("EditZoom") + percent); }

void RequestDispatcher::ActivateCard(const QString &uid, const std::optional<QString> &ideaUid, bool startTesting,
                                     std::optional<QPoint> at, const std::optional<QString> &refersTo)
{
    const QString reference = refersTo.value_or(QStringLiteral("CenterOnThisPoint"));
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
    // The idea travels as its UID pair from here on.
    if (CompUID idea; ideaUid && ParseCompUID(*ideaUid, idea))
        m_targets.GlideToObject(idea);
    if (redraw)
        m_targets.RedrawCanvas();
}

void RequestDispatcher::ChangeTitle(const QString &uid, const QString &name)
{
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
