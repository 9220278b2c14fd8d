/*
 * Runs a pane with two canvases, a list of templates and the current default. Signals from the
 * list canvas drive it: a double-click copies the selection into the default canvas, keys delete
 * or undo, and drags are passed to templatefiles with the shared jobs. What differs between panes,
 * such as captions, guard places and the flag slot for the default canvas, comes in through Parts.
 * finishSetUp publishes the default canvas in that slot and the destructor takes it out again.
 */
#include "tools/TemplateColumnPane.h"

#include "controller/CanvasClipboard.h"
#include "controller/ProgramFlags.h"
#include "controller/ProgramFolders.h"
#include "editor/CImageButton.h"
#include "editor/DlgChild.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "tools/TemplateFiles.h"

#include <QCursor>

using platform::CMetaDraw;
using platform::canvas::CanvasView;

namespace {

constexpr int kKeyDelete = 46;
constexpr int kKeyZ = 90;
constexpr int kShiftControl = 2;

} // namespace

void setTemplateCanvasArea(CMetaDraw &canvas, int undoLevels, int right, int bottom)
{
    canvas.SetScrollX(0);
    canvas.SetScrollY(0);
    canvas.SetUndoLevels(undoLevels);
    canvas.SetExtentLeft(0);
    canvas.SetExtentTop(0);
    canvas.SetExtentRight(right);
    canvas.SetExtentBottom(bottom);
}

TemplateColumnPane::TemplateColumnPane(const ProgramJobs &jobs, CardWindowFinder findCardWindow,
                                       const Parts &parts, QWidget *parent)
    : QWidget(parent), m_jobs(jobs), m_findCardWindow(std::move(findCardWindow)),
      m_list(std::make_unique<CMetaDraw>()), m_default(std::make_unique<CMetaDraw>()),
      m_dragBeginPlace(parts.dragBeginPlace), m_dragEndPlace(parts.dragEndPlace), m_keysPlace(parts.keysPlace),
      m_defaultSlot(parts.defaultSlot), m_setDefaultSlot(parts.setDefaultSlot), m_preferredSize(parts.preferredSize)
{
    // The view gets a plain pointer, while the canvas stays owned by m_list. The destructor has to
    // respect that order.
    m_listView = new CanvasView(m_list.get(), this);
    m_listView->setObjectName(parts.listViewId);
    m_defaultView = new CanvasView(m_default.get(), this);
    m_defaultView->setObjectName(parts.defaultViewId);
    m_defaultView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_defaultView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_defaultView->setToolTip(parts.defaultTip);
    for (CanvasView *view : {m_defaultView, m_listView})
        view->setFrameShape(QFrame::StyledPanel);
    m_clear = new CImageButton(parts.clearCaption, this);
    m_clear->setObjectName(QStringLiteral("1035"));
    m_clear->setToolTip(parts.clearTip);

    connect(m_list.get(), &CMetaDraw::DragBegin, this, &TemplateColumnPane::onDragBegin);
    connect(m_list.get(), &CMetaDraw::DragEnd, this, &TemplateColumnPane::onDragEnd);
    connect(m_list.get(), &CMetaDraw::MouseMove, this, &TemplateColumnPane::onMouseMove);
    // The place is copied into the lambda because parts is only a reference and may be gone when a
    // double-click comes.
    connect(m_list.get(), &CMetaDraw::DblClick, this,
            [this, place = parts.doubleClickPlace] { platform::guarded(place, [&] { makeSelectedDefault(); }); });
    connect(m_list.get(), &CMetaDraw::KeyDown, this, &TemplateColumnPane::onListKey);
    // The list's own keys are the list's while it has the focus: the main
    // window's Delete and Undo would act on the card instead.
    m_listView->setOwnKeys([](int key, int shift) {
        return (key == kKeyDelete && shift == 0) || (key == kKeyZ && shift == kShiftControl);
    });
    // The default canvas covers part of the pane, so moves over it do not reach the list canvas.
    // With this link a drop that ends there is noticed as well.
    if (parts.defaultForgetsDrops)
        connect(m_default.get(), &CMetaDraw::MouseMove, this, &TemplateColumnPane::onMouseMove);
}

TemplateColumnPane::~TemplateColumnPane()
{
    ProgramFlags &flags = m_jobs.flags;
    // The slot is cleared only if it still holds this pane's canvas, so a canvas published later
    // by another pane stays. Left alone, it would point at a canvas about to be destroyed.
    if ((flags.*m_defaultSlot)() == m_default.get())
        (flags.*m_setDefaultSlot)(nullptr);
    // As Qt children the views would be deleted only in the QWidget destructor, after the canvas
    // members are gone. Deleting them here keeps them from outliving the canvases they point at.
    delete m_listView;
    delete m_defaultView;
}

void TemplateColumnPane::finishSetUp()
{
    (m_jobs.flags.*m_setDefaultSlot)(m_default.get());
    setMinimumSize(200, 200);
    resize(sizeHint());
}

QString TemplateColumnPane::ProgramFolder() const { return m_jobs.folders.ProgramFolder(); }

DlgChild *TemplateColumnPane::cardWindowOf(const QString &cardUid) const
{
    // A window without a card counts as no window, so a caller that gets a non-null result can use
    // its card.
    DlgChild *child = m_findCardWindow ? m_findCardWindow(cardUid) : nullptr;
    return child && child->GetCard() ? child : nullptr;
}

bool TemplateColumnPane::saveCanvas(CMetaDraw &canvas, const QString &path, const QString &failureText)
{
    QString error;
    if (templatefiles::Save(canvas, path, &error))
        return true;
    platform::ui().messageBox(failureText, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning, error);
    return false;
}

void TemplateColumnPane::placeDefaultRow(const QRect &defaultArea, const QRect &clearArea)
{
    m_defaultView->setGeometry(defaultArea);
    m_clear->setGeometry(clearArea);
    m_clear->BuildImages(CImageButton::kStyleCushion, 8, 10, 0, 0);
    m_clear->update();
}

void TemplateColumnPane::makeSelectedDefault()
{
    QByteArray bytes;
    {
        platform::CanvasBatch batch(*m_list);
        // Must come before the selection is cleared, since the selection is what gets copied.
        m_jobs.clipboard.copySelectedObjects(*m_list, nullptr, bytes);
        m_list->drawing().selectAll(false);
    }
    // Tested before the default is emptied, so a double-click with nothing copied keeps the old
    // default and saves nothing.
    if (bytes.isEmpty())
        return;
    platform::CanvasBatch batch(*m_default);
    emptyDefault();
    m_jobs.clipboard.pasteObjects(*m_default, bytes, QPoint(5, 5));
    // Cleared before saveAfterNewDefault, so the new default is saved with nothing selected.
    m_default->drawing().selectAll(false);
    saveAfterNewDefault();
}

void TemplateColumnPane::onListKey(int key, int shift)
{
    platform::guarded(m_keysPlace, [&] {
        if (key == kKeyDelete)
            deleteOnKey();
        else if (key == kKeyZ && shift == kShiftControl)
            m_list->Undo(1); // not written until the next change
    });
}

void TemplateColumnPane::onDragBegin()
{
    platform::guarded(m_dragBeginPlace, [&] { templatefiles::beginDrag(m_jobs); });
}

void TemplateColumnPane::onDragEnd()
{
    platform::guarded(m_dragEndPlace, [&] {
        m_list->drawing().selectAll(false);
        templatefiles::endDrag(m_jobs);
    });
}

// A drop that came back onto the template window is nobody's. The move the
// drag's end leaves with the view it started from does not count: the
// pointer is over the card window then.
void TemplateColumnPane::onMouseMove()
{
    // The cursor's screen position is mapped into the pane, and rect() spans the whole pane, so
    // the clear button and the gaps between the canvases count as inside too.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        templatefiles::forgetReturnedDrop(m_jobs);
}
