/*
 * Draws horizontal sample lines, each thicker than the one before, and turns a click on one into a
 * request for its width. The samples are built once in the constructor, before the view and the
 * click handler are attached. No table ties handles to widths: the handler reads the width back
 * from the clicked line.
 */
#include "editor/DlgPickWidth.h"

#include "editor/CanvasPadView.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Guard.h"


using namespace platform;
using namespace platform::canvas;

namespace {
constexpr int kPlaceSampleClick = 1761;
constexpr int kSampleLength = 1000;
constexpr int kSampleFlags = kFlagClickable | kFlagLocked | kFlagKept; // 7
} // namespace

DlgPickWidth::DlgPickWidth(RequestSender send, QWidget *parent)
    : QWidget(parent)
    , m_send(std::move(send))
    , m_canvas(std::make_unique<CMetaDraw>())
{
    setWindowTitle(QStringLiteral("WidthPicker"));
    addSamples();
    m_view = new CanvasPadView(*m_canvas);
    m_view->fillWithScrollArea(*this);
    connect(m_canvas.get(), &CMetaDraw::ObjectClicked, this,
            [this](int handle, int position) { OnSampleClick(handle, position); });
}

DlgPickWidth::~DlgPickWidth() = default;

void DlgPickWidth::addSamples()
{
    CMetaDraw &c = *m_canvas;
    // The event mask and redrawing are restored after the loop, so this method must not return in
    // between.
    c.SetEventMask(kEventMaskNone);
    c.SetRedraw(false);
    c.SetUndoLevels(0);
    c.SetDrawTool(kToolNone);
    c.PutProperty21(0);
    c.SetCurrentHandle(kAttributeSet3);
    c.SetLineColor(0);
    // The gap grows with the width so that the thick samples do not touch.
    float y = 5;
    // y stays a float and is cut only for drawing: the first lines lie at 5, 17, 33 and 53, the
    // last at 850.
    for (int width = 1; width <= kSampleCount; ++width) {
        const int at = int(y);
        if (c.AddObject(kTypeLine, 0, at, kSampleLength, at)) {
            c.SetLineWidth(float(width));
            c.PutProperty84(kSampleFlags);
        }
        y += 4.1f * float(width) + 8;
    }
    c.SetEventMask(kEventMaskAll);
    c.SetRedraw(true);
}

void DlgPickWidth::OnSampleClick(int handle, int)
{
    guarded(kPlaceSampleClick, [&] {
        // The width below is read from the current object, so that must be the clicked line, or
        // another object's width would be sent.
        if (m_canvas->GetCurrentHandle() != handle || m_canvas->GetObjectType() != kTypeLine)
            return;
        if (m_send)
            m_send(pickerrequests::ChangeLineWidth(m_canvas->GetLineWidth()));
    });
}
