#pragma once
// PickerPopups: the pickers and the radar view in the docking frame's popups.
// The zoom picker, the idea width picker and the radar go into their popups
// when the popups are made; the line width picker on the first showing of its
// popup; the colour palette moves between the four colour popups and goes
// into whichever is about to show. The main window owns one, hands it the
// frame's ToolPopup and PopupClosed events, and reads the pickers from it.
#include "editor/DlgPickColor.h"
#include "editor/DlgPickZoom.h"
#include "editor/PickerRequests.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CDSWnd;
class DlgPickIdeaWidth;
class DlgPickWidth;
class DlgRadarView;
namespace platform {
class CMetaDraw;
struct DockEvent;
class DockFrame;
class DockPopup;
} // namespace platform

class PickerPopups : public QObject
{
    Q_OBJECT
public:
    // What the pickers need of the main window.
    struct Sources
    {
        RequestSender send;                                // the program's request queue
        DlgPickColor::SettingWriter writeSetting;          // colour settings
        DlgPickZoom::ZoomSource activeCardZoom;            // the current card window's zoom
        std::function<platform::CMetaDraw *()> activeCardCanvas; // null without a current card window
        std::function<std::optional<int>()> ideaEditorWidth;     // nothing while the editor is closed
        QString paletteFile = DlgPickColor::defaultPaletteFile();
    };

    // `frame` must outlive this object or be destroyed with it.
    PickerPopups(platform::DockFrame &frame, Sources sources, QObject *parent = nullptr);
    ~PickerPopups() override;

    // Puts the zoom picker, the idea width picker and the radar view into
    // their popups ("fPickerCardZoom", "fPickerIdeaWidth",
    // "fPickerRadarViewNavigate"); a popup missing from the layout leaves its
    // picker unhosted.
    void createPopups();
    // Hands the colour palette to the popup `name`; false when the layout has
    // no such popup.
    bool ShowColorPickerInPopup(const QString &name);
    // A tool's popup is about to show: the picker behind it is brought up to
    // date. True when the tool is one of the pickers'.
    bool OnToolPopup(const QString &toolName);
    // A popup closed: the palette leaves it.
    void OnPopupClosed(platform::DockPopup *popup);
    // The frame's ToolPopup and PopupClosed events go to the two above;
    // true when the event was one of those.
    bool onDockEvent(const platform::DockEvent &event);

    // The colour palette, made when first asked for.
    DlgPickColor &makeColorPicker();

    // The pickers, made on first use (null before).
    DlgPickColor *ColorPicker() const { return m_color.get(); }
    DlgPickZoom *ZoomPicker() const { return m_zoom.get(); }
    DlgPickIdeaWidth *ideaWidthPicker() const { return m_ideaWidth.get(); }
    DlgPickWidth *lineWidthPicker() const { return m_lineWidth.get(); }
    DlgRadarView *radarView() const { return m_radar.get(); }
    // The popup holding the palette now; empty when none.
    QString colorPopup() const;

    // The colour popup a tool opens; empty for any other tool.
    static QString colorPopupForTool(const QString &toolName);

private:
    template <typename Picker> void host(std::unique_ptr<CDSWnd> &host, Picker *picker, const QString &popup);

    platform::DockFrame &m_frame;
    Sources m_sources;
    // Hosts go before the pickers they point at.
    std::unique_ptr<DlgPickColor> m_color;
    std::unique_ptr<DlgPickZoom> m_zoom;
    std::unique_ptr<DlgPickIdeaWidth> m_ideaWidth;
    std::unique_ptr<DlgPickWidth> m_lineWidth;
    std::unique_ptr<DlgRadarView> m_radar;
    std::unique_ptr<CDSWnd> m_colorHost, m_zoomHost, m_ideaWidthHost, m_lineWidthHost, m_radarHost;
};
