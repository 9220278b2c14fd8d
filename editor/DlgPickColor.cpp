#include "editor/DlgPickColor.h"

#include "editor/CanvasPadView.h"
#include "editor/ColorPopups.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QScrollArea>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace platform;
using namespace platform::canvas;

namespace {
constexpr int kPlaceSwatchClick = 1764;
constexpr int kPlaceTakeColors = 1765;

constexpr int kPaletteFlags = kFlagClickable | kFlagLocked | kFlagKept; // 7
constexpr int kRecentPosition = 1;
constexpr int kAddPosition = 2;
constexpr int kDeletePosition = 3;
constexpr int kGridLeft = 8;
constexpr int kGridTop = 88;

const QString kRecentTag = QStringLiteral("Recent");
const QString kAddTag = QStringLiteral("Add");
const QString kDeleteTag = QStringLiteral("Delete");
const QString kDeleteOff = QStringLiteral(" Delete-Off ");
const QString kDeleteOn = QStringLiteral(" Delete-ON ");
} // namespace

DlgPickColor::DlgPickColor(RequestSender send, SettingWriter writeSetting, QString paletteFile, QWidget *parent)
    : QWidget(parent)
    , m_send(std::move(send))
    , m_writeSetting(std::move(writeSetting))
    , m_paletteFile(std::move(paletteFile))
    , m_canvas(std::make_unique<CMetaDraw>())
{
    m_view = new CanvasPadView(*m_canvas);
    m_view->setDisplayScale(kDisplayScale);
    // At the swatches' scale " Add " and " Delete-Off " would be a few
    // pixels tall: they are drawn in the program's own font size instead.
    m_view->setLeastTextPixelSize(QFontInfo(font()).pixelSize());
    m_scroll = m_view->fillWithScrollArea(*this);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_canvas.get(), &CMetaDraw::ObjectClicked, this,
            [this](int handle, int position) { OnSwatchClick(handle, position); });
    LoadPalette();
    TakeAddedColors();
}

DlgPickColor::~DlgPickColor() = default;

QString DlgPickColor::defaultPaletteFile()
{
    return AppPaths::programFolder() + QStringLiteral("ColorPallete.ocx");
}

const QList<COLORREF> &DlgPickColor::starterColors()
{
    static const QList<COLORREF> colours = {
        rgb(255, 255, 255), rgb(240, 255, 240), rgb(255, 250, 205), rgb(255, 228, 196),
        rgb(255, 220, 225), rgb(232, 224, 255), rgb(220, 236, 255), rgb(214, 245, 245),
        rgb(200, 200, 200), rgb(245, 150, 30),  rgb(215, 48, 39),   rgb(60, 160, 70),
        rgb(40, 90, 200),   rgb(128, 64, 170),  rgb(90, 90, 90),    rgb(0, 0, 0),
    };
    return colours;
}

QString DlgPickColor::settingForPopup(const QString &popupType)
{
    for (const colorpopups::ColorPopup &p : colorpopups::kColorPopups)
        if (popupType == QStringView(p.popup))
            return QString::fromUtf16(p.setting);
    return {};
}

// --- the palette file

bool DlgPickColor::LoadPalette()
{
    CMetaDraw &c = *m_canvas;
    bool loaded = false;
    // Only a regular file of a sane size is read: a pipe or a device named
    // like the palette would hang or flood the popup.
    const QFileInfo info(m_paletteFile);
    if (info.isFile() && info.size() <= kMaxPaletteFileBytes) {
        QFile file(m_paletteFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.read(kMaxPaletteFileBytes + 1);
            loaded = bytes.size() <= kMaxPaletteFileBytes
                && c.LoadObjects(bytes, kLoadReplace, kFormatDrawing) == 1 && looksLikePalette();
        }
    }
    if (!loaded) {
        // The file stays as it is until a colour is added; then it is kept
        // aside first.
        m_unreadablePaletteFile = info.exists() || info.isSymLink();
        if (m_unreadablePaletteFile)
            tellUnreadablePalette();
        c.Clear();
        buildDefaultPalette();
    }
    c.SetUndoLevels(0);
    c.SetDrawTool(kToolNone);
    c.PutProperty21(0);
    LayoutSwatches();
    return loaded;
}

// A palette file that is there but cannot be read (damaged, empty, another
// program's drawing) is left as it is while the standard colours are shown;
// the learner hears of it once.
void DlgPickColor::tellUnreadablePalette()
{
    static QSet<QString> told;
    if (told.contains(m_paletteFile))
        return;
    told.insert(m_paletteFile);
    platform::ui().message(
        QStringLiteral("The colour palette \"%1\" could not be read, so the standard colours are used. The file is "
                       "left as it is until a colour is added.")
            .arg(m_paletteFile));
}

// Whether the palette may be saved into its file. Before the first save over
// an unreadable palette file, the file goes aside as "<name>.damaged"; when
// it cannot (no regular file, no room), no colour is ever saved over it. The
// learner hears where it went.
bool DlgPickColor::mayWritePaletteFile()
{
    if (!std::exchange(m_unreadablePaletteFile, false))
        return !m_keepPaletteFile;
    static QSet<QString> told;
    const QString kept = platform::keepDamagedFile(m_paletteFile, platform::KeepDamaged::Move);
    m_keepPaletteFile = kept.isEmpty();
    if (!m_keepPaletteFile)
        platform::ui().message(QStringLiteral("The unreadable colour palette was kept as \"%1\".").arg(kept));
    else if (!told.contains(m_paletteFile)) {
        told.insert(m_paletteFile);
        platform::ui().message(QStringLiteral("The colour palette \"%1\" cannot be kept aside, so new colours are "
                                              "not saved over it.")
                                   .arg(m_paletteFile));
    }
    return !m_keepPaletteFile;
}

// A drawing without the three controls in front is not a palette the popup
// can work with (the learner could neither add nor delete).
bool DlgPickColor::looksLikePalette() const
{
    const Drawing &d = m_canvas->drawing();
    return d.count() >= kDeletePosition && d.at(kRecentPosition - 1).tagName == kRecentTag
        && d.at(kAddPosition - 1).tagName == kAddTag && d.at(kDeletePosition - 1).tagName == kDeleteTag;
}

void DlgPickColor::buildDefaultPalette()
{
    CMetaDraw &c = *m_canvas;
    c.PutProperty21(0);
    c.SetDrawingWidth(2000);
    c.SetDrawingHeight(2000);
    c.SetZoom(1.0f);
    c.SetExtentRight(5000);
    c.SetExtentBottom(5000);
    if (c.AddObject(kTypeRectangle, 8, 8, 75, 75)) {
        c.SetLineColor(0);
        c.SetFillColor(0);
        c.SetLineWidth(1.3f);
        c.SetFillStyle(kFillSolid);
        c.PutProperty84(kPaletteFlags);
        c.SetTagname(kRecentTag);
    }
    // The two texts stand right of "Recent", 100 and 183 units from the left.
    const struct { int dx; QString text; const QString &tag; } texts[] = {
        {100, QStringLiteral(" Add "), kAddTag},
        {183, kDeleteOff, kDeleteTag},
    };
    for (const auto &t : texts) {
        if (!c.AddObject(kTypeText, 0 + t.dx, 16, 75 + t.dx, 58))
            continue;
        c.PutProperty72(3);
        c.PutProperty74(1);
        c.SetObjectText(t.text);
        c.PutProperty84(kPaletteFlags);
        c.SetTagname(t.tag);
    }
    // A palette of nothing but "Recent" leaves the learner no colour to
    // pick; the starter swatches are written with the first added colour.
    for (COLORREF colour : starterColors())
        addSwatch(colour);
}

// --- layout

int DlgPickColor::Columns() const
{
    // As many 58-unit cells as the visible width holds at the palette's zoom.
    const double zoom = std::max<double>(m_canvas->GetZoom(), 0.05);
    const int width = m_scroll->viewport()->width();
    return std::max(1, int(width * kColumnsPerPixel / zoom));
}

void DlgPickColor::LayoutSwatches()
{
    Drawing &d = m_canvas->drawing();
    const int columns = Columns();
    m_laidOutColumns = columns;
    for (int index = kFirstSwatchPosition - 1; index < d.count(); ++index) {
        const int k = index - (kFirstSwatchPosition - 1);
        const int column = k % columns;
        const int row = k / columns;
        const Bounds cell{kGridLeft + kSwatchPitch * column, kGridTop + kSwatchPitch * row,
                          kGridLeft + kSwatchSize + kSwatchPitch * column, kGridTop + kSwatchSize + kSwatchPitch * row};
        const CanvasObject &o = d.at(index);
        if (o.bounds == cell)
            continue;
        const int handle = o.handle;
        d.modify(handle, [&](CanvasObject &object) { object.bounds = cell; });
    }
    refreshView();
}

void DlgPickColor::refreshSwatches() { LayoutSwatches(); }

void DlgPickColor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (Columns() != m_laidOutColumns)
        LayoutSwatches();
}

bool DlgPickColor::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll bar coming or going changes the visible width as well.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && Columns() != m_laidOutColumns)
        LayoutSwatches();
    return QWidget::eventFilter(watched, event);
}

void DlgPickColor::refreshView()
{
    m_view->drawingChanged();
}

// --- colours

QList<COLORREF> DlgPickColor::swatchColors() const
{
    QList<COLORREF> colours;
    const Drawing &d = m_canvas->drawing();
    for (int index = kFirstSwatchPosition - 1; index < d.count(); ++index)
        colours.append(d.at(index).attr.fillColor);
    return colours;
}

COLORREF DlgPickColor::recentColor() const
{
    const Drawing &d = m_canvas->drawing();
    return d.count() >= kRecentPosition ? d.at(kRecentPosition - 1).attr.fillColor : 0;
}

void DlgPickColor::setRecentColor(COLORREF colour)
{
    Drawing &d = m_canvas->drawing();
    if (d.count() < kRecentPosition)
        return;
    d.modify(d.at(kRecentPosition - 1).handle, [&](CanvasObject &o) { o.attr.fillColor = colour; });
    refreshView();
}

bool DlgPickColor::hasSwatch(COLORREF colour) const
{
    const Drawing &d = m_canvas->drawing();
    for (int index = kFirstSwatchPosition - 1; index < d.count(); ++index)
        if (d.at(index).attr.fillColor == colour)
            return true;
    return false;
}

void DlgPickColor::QueueAddedColor(COLORREF colour)
{
    XmlWriteInt(QStringLiteral("C"), std::int32_t(colour), m_pendingColors);
}

void DlgPickColor::TakeAddedColors()
{
    guarded(kPlaceTakeColors, [&] {
        SetDeleteMode(false);
        if (m_pendingColors.isEmpty())
            return;
        const QString pending = std::exchange(m_pendingColors, QString());
        QString tag, value;
        qsizetype at = 0, next = 0;
        bool any = false;
        COLORREF last = 0;
        while (XmlNextElement(pending, at, tag, value, next, false)) {
            at = next;
            bool ok = false;
            const COLORREF colour = COLORREF(value.toLongLong(&ok)) & 0xFFFFFF;
            if (!ok)
                continue;
            AddColorToPalette(colour);
            last = colour;
            any = true;
        }
        if (any)
            setRecentColor(last);
    });
}

void DlgPickColor::AddColorToPalette(COLORREF colour)
{
    if (hasSwatch(colour) || !addSwatch(colour))
        return;
    CMetaDraw &c = *m_canvas;
    LayoutSwatches();
    // The palette is a convenience: a palette that cannot be written costs
    // the learner nothing but the new swatch next time, so the failure stays
    // quiet. The save itself is atomic, so the old palette survives it.
    if (mayWritePaletteFile())
        c.SaveObjects(m_paletteFile, kSaveAll, kFormatDrawing);
}

// A swatch at the grid's origin; the layout puts it in its cell.
bool DlgPickColor::addSwatch(COLORREF colour)
{
    CMetaDraw &c = *m_canvas;
    if (!c.AddObject(kTypeRectangle, 0, 0, kSwatchSize, kSwatchSize))
        return false;
    c.SetFillStyle(kFillSolid);
    c.SetFillColor(colour);
    c.SetLineColor(0);
    c.SetLineWidth(0.1f);
    c.PutProperty84(kPaletteFlags);
    return true;
}

void DlgPickColor::SetDeleteMode(bool on)
{
    m_deleteMode = on;
    CMetaDraw &c = *m_canvas;
    const int previous = c.GetCurrentHandle();
    if (c.drawing().count() >= kDeletePosition) {
        c.SetCurrentNo(kDeletePosition);
        c.SetObjectText(on ? kDeleteOn : kDeleteOff);
    }
    c.SetCurrentHandle(previous);
    refreshView();
}

// --- clicks

void DlgPickColor::OnSwatchClick(int handle, int position)
{
    guarded(kPlaceSwatchClick, [&] {
        CMetaDraw &c = *m_canvas;
        if (c.GetCurrentHandle() != handle)
            return;
        const QString tag = c.GetTagname();
        if (tag == kDeleteTag) {
            SetDeleteMode(!m_deleteMode);
            return;
        }
        if (tag == kAddTag) {
            SetDeleteMode(false);
            if (m_send)
                m_send(pickerrequests::AddColor(m_popupType));
            return;
        }
        if (m_deleteMode) {
            if (position < kFirstSwatchPosition) {
                SetDeleteMode(false);
                return;
            }
            // Deleting is not saved: the file is written again with the next
            // added colour.
            c.DeleteObject(handle);
            LayoutSwatches();
            return;
        }
        const COLORREF colour = c.GetFillColor();
        setRecentColor(colour);
        const QString setting = settingForPopup(m_popupType);
        if (!setting.isEmpty() && m_writeSetting)
            m_writeSetting(setting, colour);
        if (m_send)
            m_send(pickerrequests::Color(m_popupType));
    });
}
