/*
 * Connects the main window to the idea text editor, the math symbol bar, the sound recorder, the
 * notices and the picker popups. The constructor builds the services before the editor that uses
 * them, then hands out callbacks that look up the current card window each time they run, so they
 * follow the learner from card to card. The destructor withdraws the program-wide registrations
 * before the members those callbacks reach are gone.
 */
#include "editor/MainEditorWindows.h"

#include "controller/DlgMain.h"
#include "controller/DlgTempMessage.h"
#include "controller/ProgramController.h"
#include "editor/CMathSymbolsDlg.h"
#include "editor/DlgRecordSound.h"
#include "platform/system/VoiceDevice.h"
#include "editor/DlgChild.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/PickerPopups.h"
#include "editor/ProgramIdeaEditServices.h"
#include "platform/canvas/CanvasView.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/system/AppPaths.h"

#include <QToolButton>

#include <array>

namespace {

// The colour settings the palette writes, by name.
struct ColourSetting
{
    const char16_t *name;
    std::int32_t InstanceData::*field;
};
// A colour the palette is to write needs a row here: writeSetting compares its key with these
// names exactly and ignores a key it doesn't find.
constexpr std::array<ColourSetting, 4> kColourSettings{{
    {u"TextFontColor", &InstanceData::TextFontColor},
    {u"IdeaBGFillColor", &InstanceData::IdeaBGFillColor},
    {u"EnhancementLineColor", &InstanceData::EnhancementLineColor},
    {u"EnhancementFillColor", &InstanceData::EnhancementFillColor},
}};

DlgChild *currentCardWindow(const DlgMain &window) { return DlgChild::Of(window.CurrentCardWindow()); }

} // namespace

namespace {

// Where the tool that opens the math symbol bar shows (the first tool bar
// button of it the learner can see), global; empty when none shows.
QRect symbolsButtonOnScreen(DlgMain &window)
{
    const platform::DockTool *tool = window.GetDockControl()->tool(QStringLiteral("TextEditSymbols"));
    if (!tool)
        return QRect();
    // An action can also be attached to objects that are not tool buttons, such as menus; the cast
    // gives null for those and they are passed over.
    for (QObject *object : tool->action()->associatedObjects())
        if (auto *button = qobject_cast<QToolButton *>(object); button && button->isVisible())
            return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    return QRect();
}

} // namespace

MainEditorWindows::MainEditorWindows(DlgMain &window) : m_window(window)
{
    ProgramController &pc = window.Controller();
    m_services = std::make_unique<ProgramIdeaEditServices>(pc, &window);
    m_editor = std::make_unique<DlgIdeaEdit>(*m_services, &window);
    m_services->setMathSymbols(
        [this](DlgIdeaEdit &, platform::CIdeaRichEdit &edit) {
            // The bar is made on first use and then reused, so Symbols.dat isn't needed until the
            // learner asks for the symbols.
            if (!m_mathSymbols)
                m_mathSymbols = new CMathSymbolsDlg(&m_window, platform::AppPaths::programFolder() + QStringLiteral("Symbols.dat"));
            m_mathSymbols->showFor(&edit, symbolsButtonOnScreen(m_window));
        },
        [this] {
            if (m_mathSymbols) {
                // The target is cleared before hiding, so the bar keeps no pointer to an edit
                // control whose editing has ended.
                m_mathSymbols->setTarget(nullptr);
                m_mathSymbols->hide();
            }
        });

    // Notices stand beside the active card's objects, never over them.
    DlgTempMessage::setWorkFinder([this] {
        DlgTempMessage::WorkOnScreen work;
        DlgChild *child = DlgChild::Of(m_window.CurrentCardWindow());
        // Without a visible card both areas stay empty.
        if (!child || !child->isVisible())
            return work;
        const QWidget *viewport = child->canvasWidget().viewport();
        const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
        // Both areas go from viewport to screen coordinates: with the viewport's corner at (300,
        // 200), an object at (10, 20) is reported at (310, 220).
        work.view = viewport->rect().translated(origin);
        const QRect objects = child->canvasWidget().visibleObjectsArea();
        if (!objects.isEmpty())
            work.objects = objects.translated(origin);
        return work;
    });

    pc.setSoundRecorderWindow([this, &pc] {
        // The dialog keeps a reference to the device, so the device is declared first and is
        // destroyed last. Both live only while exec() runs; the path is copied out before they go,
        // and is empty when the dialog is not accepted.
        platform::QtVoiceDevice device;
        DlgRecordSound dialog(&m_window, device, platform::AppPaths::programFolder(), pc.folders().Settings().WorkingDirectory);
        return dialog.exec() == QDialog::Accepted ? dialog.GetPath() : QString();
    });

    PickerPopups::Sources sources;
    // A picker's request is a learner's click (a swatch, a width, a zoom):
    // it runs on the next turn of the event loop, as the menu's commands
    // do, not on the main window's next tick.
    sources.send = [&pc](const QString &request) {
        pc.SendRequest(request);
        pc.processRequestsSoon();
    };
    sources.writeSetting = [&pc](const QString &key, platform::COLORREF colour) {
        // For "IdeaBGFillColor" the second row matches, and the colour goes through its member
        // pointer into InstanceData::IdeaBGFillColor.
        for (const ColourSetting &s : kColourSettings)
            if (key == QStringView(s.name))
                pc.folders().Data().*s.field = std::int32_t(colour);
    };
    sources.activeCardZoom = [this]() -> std::optional<double> {
        DlgChild *child = currentCardWindow(m_window);
        // No card gives nullopt rather than a number, so it can't be mistaken for a zoom.
        return child ? std::optional<double>(child->GetCanvas().GetZoom()) : std::nullopt;
    };
    sources.activeCardCanvas = [this]() -> platform::CMetaDraw * {
        DlgChild *child = currentCardWindow(m_window);
        return child ? &child->GetCanvas() : nullptr;
    };
    sources.ideaEditorWidth = [this]() -> std::optional<int> {
        return m_editor->IsOpen() ? std::optional<int>(m_editor->EditorWidth()) : std::nullopt;
    };
    // The sources are moved from here, so every callback must be set before this line.
    m_pickers = std::make_unique<PickerPopups>(*window.GetDockControl(), std::move(sources));
    // With the pickers as context object, Qt drops the connection when they are destroyed, and no
    // dock event reaches a dead popup.
    QObject::connect(window.GetDockControl(), &platform::DockFrame::dockEvent, m_pickers.get(),
                     [this](const platform::DockEvent &event) { m_pickers->onDockEvent(event); });

    DlgChild::setIdeaEditor(m_editor.get());
    window.setPickers(this);
}

MainEditorWindows::~MainEditorWindows()
{
    // This callback and the next capture this object, so they must be cleared while the controller
    // can still be reached through the window.
    m_window.Controller().setSoundRecorderWindow({});
    DlgTempMessage::setWorkFinder(nullptr);
    // Another object may have registered itself since; its registration is left in place.
    if (m_window.Pickers() == this)
        m_window.setPickers(nullptr);
    DlgChild::setIdeaEditor(nullptr);
    // The editor is hidden while the symbol bar still exists, because the services' hide callback
    // uses the bar.
    m_editor->HideEditor();
    // The tool bar keeps its set now, while the program folder is still the
    // one it was read from.
    delete m_mathSymbols.data();
}

void MainEditorWindows::QueueAddedColour(platform::COLORREF colour)
{
    DlgPickColor &palette = m_pickers->makeColorPicker();
    // Queueing and taking happen in one call, so the colour doesn't wait for a later step to
    // collect it.
    palette.QueueAddedColor(colour);
    palette.TakeAddedColors();
}

bool MainEditorWindows::SyncZoomPicker()
{
    // The popups are made on demand. The call below uses the zoom picker without another null
    // check, so createPopups() must leave one in place.
    if (!m_pickers->ZoomPicker())
        m_pickers->createPopups();
    return m_pickers->ZoomPicker()->SyncFromActiveCard();
}
