/*
 * Makes the pickers on demand, wraps each in a CDSWnd host and puts the hosts into the docking
 * frame's popups. Dock events enter at onDockEvent: a tool about to open its popup goes to
 * OnToolPopup, which makes or refreshes the picker behind it, and a closing popup goes to
 * OnPopupClosed. The palette has one host shared by the colour popups, and that host's InPopup
 * mark decides whether the palette is free to move.
 */
#include "editor/PickerPopups.h"

#include "controller/CDSWnd.h"
#include "editor/ColorPopups.h"
#include "editor/DlgPickIdeaWidth.h"
#include "editor/DlgPickWidth.h"
#include "editor/DlgRadarView.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockEvent.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockTool.h"
#include "platform/system/Guard.h"

namespace {

// Each guarded method below hands platform::guarded its own number from here.
constexpr int kPlaceColorPopup = 98;
constexpr int kPlaceToolPopup = 97;
constexpr int kPlacePopupClosed = 100;
constexpr int kPlaceCreate = 612;

const QString kZoomPopup = QStringLiteral("fPickerCardZoom");
const QString kIdeaWidthPopup = QStringLiteral("fPickerIdeaWidth");
const QString kLineWidthPopup = QStringLiteral("fPickerLineWidth");
const QString kRadarPopup = QStringLiteral("fPickerRadarViewNavigate");

} // namespace

PickerPopups::PickerPopups(platform::DockFrame &frame, Sources sources, QObject *parent)
    : QObject(parent), m_frame(frame), m_sources(std::move(sources))
{
}

// Defaulted here and not in the header, because the unique_ptr members need the complete picker
// and CDSWnd types to delete them.
PickerPopups::~PickerPopups() = default;

QString PickerPopups::colorPopupForTool(const QString &toolName)
{
    for (const colorpopups::ColorPopup &c : colorpopups::kColorPopups)
        if (toolName == QStringView(c.tool))
            return QString::fromUtf16(c.popup);
    return {};
}

template <typename Picker>
void PickerPopups::host(std::unique_ptr<CDSWnd> &host, Picker *picker, const QString &popup)
{
    // The host is made and attached once, but the popup is looked up on each call, so calling
    // again puts the same host back into its popup.
    if (!host) {
        host = std::make_unique<CDSWnd>();
        host->AttachDialog(picker);
    }
    if (platform::DockPopup *p = m_frame.popup(popup))
        p->setHostedObject(host.get());
}

void PickerPopups::createPopups()
{
    platform::guarded(kPlaceCreate, [&] {
        // Pickers that exist are kept, so OnToolPopup can call this again when just one of them is
        // missing.
        if (!m_zoom)
            m_zoom = std::make_unique<DlgPickZoom>(m_sources.send, m_sources.activeCardZoom);
        host(m_zoomHost, m_zoom.get(), kZoomPopup);
        if (!m_radar)
            m_radar = std::make_unique<DlgRadarView>(m_sources.send);
        host(m_radarHost, m_radar.get(), kRadarPopup);
        if (!m_ideaWidth)
            m_ideaWidth = std::make_unique<DlgPickIdeaWidth>(m_sources.send);
        host(m_ideaWidthHost, m_ideaWidth.get(), kIdeaWidthPopup);
    });
}

DlgPickColor &PickerPopups::makeColorPicker()
{
    if (m_color)
        return *m_color;
    m_color = std::make_unique<DlgPickColor>(m_sources.send, m_sources.writeSetting, m_sources.paletteFile);
    // The palette's host is made without a popup, unlike in host(); ShowColorPickerInPopup chooses
    // one later.
    m_colorHost = std::make_unique<CDSWnd>();
    m_colorHost->AttachDialog(m_color.get());
    return *m_color;
}

bool PickerPopups::ShowColorPickerInPopup(const QString &name)
{
    bool shown = false;
    platform::guarded(kPlaceColorPopup, [&] {
        makeColorPicker();
        platform::DockPopup *popup = m_frame.popup(name);
        if (!popup)
            return;
        // The lookup comes first, so a missing popup leaves the palette's place and mark as they
        // were.
        popup->setHostedObject(m_colorHost.get());
        m_colorHost->setInPopup(true);
        // The palette must know its popup's name before it is shown, as one palette serves several
        // popups.
        m_color->setPopupType(name);
        m_color->refreshSwatches();
        shown = true;
    });
    return shown;
}

QString PickerPopups::colorPopup() const
{
    if (!m_colorHost || !m_colorHost->InPopup())
        return {};
    for (const colorpopups::ColorPopup &c : colorpopups::kColorPopups) {
        const QString name = QString::fromUtf16(c.popup);
        // The answer comes from what the popups hold, not from a stored name, so it follows the
        // host wherever it was moved.
        if (platform::DockPopup *p = m_frame.popup(name); p && p->hostedObject() == m_colorHost.get())
            return name;
    }
    return {};
}

bool PickerPopups::OnToolPopup(const QString &toolName)
{
    bool known = false;
    platform::guarded(kPlaceToolPopup, [&] {
        if (toolName == u"IdeaEditWidth") {
            // Set before the work, so the tool counts as known even when its popup is missing from
            // the layout.
            known = true;
            if (!m_ideaWidth)
                createPopups();
            const std::optional<int> width = m_sources.ideaEditorWidth ? m_sources.ideaEditorWidth() : std::nullopt;
            // -1 stands for no width, both when the editor is closed and when no source was given.
            m_ideaWidth->SetWidth(width.value_or(-1));
        } else if (toolName == u"EditZoomPopup") {
            known = true;
            if (!m_zoom)
                createPopups();
            m_zoom->SyncFromActiveCard();
        } else if (toolName == u"EditRadarView") {
            known = true;
            if (!m_radar)
                createPopups();
            // Without a current card canvas the radar is not refreshed.
            if (platform::CMetaDraw *card = m_sources.activeCardCanvas ? m_sources.activeCardCanvas() : nullptr)
                m_radar->Refresh(*card);
        } else if (toolName == u"IdeaEnhancersLineWidthPopup") {
            known = true;
            if (!m_lineWidth) {
                m_lineWidth = std::make_unique<DlgPickWidth>(m_sources.send);
                host(m_lineWidthHost, m_lineWidth.get(), kLineWidthPopup);
            }
        } else if (const QString popup = colorPopupForTool(toolName); !popup.isEmpty()) {
            known = true;
            makeColorPicker();
            // A palette still marked as in a popup stays there; this path moves it only once
            // OnPopupClosed has cleared the mark.
            if (!m_colorHost->InPopup())
                ShowColorPickerInPopup(popup);
        }
    });
    return known;
}

void PickerPopups::OnPopupClosed(platform::DockPopup *popup)
{
    platform::guarded(kPlacePopupClosed, [&] {
        if (!m_colorHost || !m_colorHost->InPopup())
            return;
        // The host is taken out only of the popup that holds it, so another popup's content is
        // left alone.
        if (popup && popup->hostedObject() == m_colorHost.get())
            popup->setHostedObject(nullptr);
        m_colorHost->setInPopup(false);
    });
}

bool PickerPopups::onDockEvent(const platform::DockEvent &event)
{
    // A tool outside the pickers gives false here, while a closed popup is always reported as
    // handled.
    if (event.id == platform::DockEventId::ToolPopup && event.tool)
        return OnToolPopup(event.tool->name());
    if (event.id == platform::DockEventId::PopupClosed) {
        // The cast gives null for a window that is no DockPopup; OnPopupClosed accepts that and
        // still clears the mark.
        OnPopupClosed(qobject_cast<platform::DockPopup *>(event.window));
        return true;
    }
    return false;
}
