#pragma once
// DlgPickColor: the colour palette that moves between the popups
// "fPickerTextColor", "fPickerIdeaColor", "fPickerLineColor" and
// "fPickerFillColor". The palette is a canvas drawing kept in
// "ColorPallete.ocx" in the program folder:
//   position 1 "Recent"  a square filled with the colour chosen last,
//   position 2 "Add"     the text " Add ",
//   position 3 "Delete"  the text " Delete-Off " or " Delete-ON ",
//   position 4 and up    one 50 x 50 swatch per colour.
// It is drawn at kDisplayScale pixels to the unit, its two texts in the
// program's own font size.
// A swatch click sets the colour's setting for the popup and asks the main
// window to apply it ("Color"); " Add " asks for a new colour ("AddColor"),
// which comes back through QueueAddedColor and TakeAddedColors.
#include "editor/PickerRequests.h"
#include "platform/system/ColorRef.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CanvasPadView;
class QScrollArea;
namespace platform {
class CMetaDraw;
}

class DlgPickColor : public QWidget
{
    Q_OBJECT
public:
    // Writes one colour setting of the settings file ("TextFontColor" and
    // the like).
    using SettingWriter = std::function<void(const QString &key, platform::COLORREF colour)>;

    // Width and pitch of the swatch grid, in drawing units.
    static constexpr int kSwatchSize = 50;
    static constexpr int kSwatchPitch = 58;
    // The palette's drawing units are larger than pixels: at zoom 1 a
    // 58-unit cell takes 23.2 pixels, four columns to a 100-pixel popup,
    // and the columns are the visible width times kColumnsPerPixel.
    static constexpr double kDisplayScale = 0.4;
    static constexpr double kColumnsPerPixel = 0.043103445;
    static constexpr int kFirstSwatchPosition = 4;
    // A palette file larger than this is not read (a palette of the most
    // objects a drawing may hold stays well below it).
    static constexpr qint64 kMaxPaletteFileBytes = 64LL * 1024 * 1024;

    // Loads the palette from `paletteFile` (or builds the default one) and
    // takes any colours already queued. Neither function is required.
    DlgPickColor(RequestSender send, SettingWriter writeSetting,
                 QString paletteFile = defaultPaletteFile(), QWidget *parent = nullptr);
    ~DlgPickColor() override;

    // "ColorPallete.ocx" in the program folder.
    static QString defaultPaletteFile();
    // The swatches of the palette built when no palette file can be read, in
    // palette order: light fills for ideas first (the default idea fill among
    // them), then strong colours for lines and text.
    static const QList<platform::COLORREF> &starterColors();
    // The setting a colour chosen in the popup `popupType` goes to; empty for
    // a popup that has none.
    static QString settingForPopup(const QString &popupType);

    // The picker command that shows the palette; it travels back in the
    // requests as ColorPopupType or ColorReferringTo.
    void setPopupType(const QString &popupType) { m_popupType = popupType; }
    const QString &PopupType() const { return m_popupType; }
    // Lays the swatches out again for the current size (when the palette is
    // moved into another popup).
    void refreshSwatches();

    // Appends "<C>colour</C>" to the colours waiting to be added.
    void QueueAddedColor(platform::COLORREF colour);
    // Delete mode off; adds every waiting colour and shows the last in
    // "Recent".
    void TakeAddedColors();
    const QString &PendingColors() const { return m_pendingColors; }

    bool deleteMode() const { return m_deleteMode; }
    // The colours of the swatches in palette order.
    QList<platform::COLORREF> swatchColors() const;
    platform::COLORREF recentColor() const;
    // Columns of the swatch grid for the current width: its pixels times
    // kColumnsPerPixel at zoom 1, at least one.
    int Columns() const;

    platform::CMetaDraw &canvas() { return *m_canvas; }
    CanvasPadView &view() { return *m_view; }

    // ObjectClicked of the canvas: the clicked object is current.
    void OnSwatchClick(int handle, int position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool LoadPalette();
    void buildDefaultPalette();
    void LayoutSwatches();
    void AddColorToPalette(platform::COLORREF colour);
    bool addSwatch(platform::COLORREF colour);
    void SetDeleteMode(bool on);
    void setRecentColor(platform::COLORREF colour);
    bool hasSwatch(platform::COLORREF colour) const;
    bool looksLikePalette() const;
    void tellUnreadablePalette();
    bool mayWritePaletteFile();
    void refreshView();

    RequestSender m_send;
    SettingWriter m_writeSetting;
    QString m_paletteFile;
    // A palette file that is there but could not be read: it is kept aside
    // before the first save, and never written over when that fails.
    bool m_unreadablePaletteFile = false;
    bool m_keepPaletteFile = false; // it could not be kept aside: never written
    QString m_popupType;
    QString m_pendingColors;
    bool m_deleteMode = false;
    int m_laidOutColumns = 0;
    std::unique_ptr<platform::CMetaDraw> m_canvas;
    QScrollArea *m_scroll = nullptr;
    CanvasPadView *m_view = nullptr;
};
