#pragma once
// A programmatic batch: events and redraw off for the scope, both restored on
// every exit, exceptions included, so a failed batch can never leave a canvas
// that no longer repaints or raises events. A canvas destroyed inside the
// batch (its card window closed) is simply not restored. By default the
// canvas gets back what it had; a batch that ends a learner's change hands it
// back in the state after any change of theirs (every event, redraw on).
#include "platform/canvas/CMetaDraw.h"

#include <QPointer>

namespace platform {

class CanvasBatch {
public:
    struct RestoreTo {
        int mask;
        bool redraw;
    };
    static constexpr RestoreTo kAfterLearnersChange{canvas::kEventMaskAll, true};

    explicit CanvasBatch(CMetaDraw &canvas) : CanvasBatch(canvas, {canvas.GetEventMask(), canvas.GetRedraw()}) {}
    CanvasBatch(CMetaDraw &canvas, RestoreTo restore)
        : m_canvas(&canvas), m_mask(restore.mask), m_redraw(restore.redraw)
    {
        canvas.SetEventMask(canvas::kEventMaskNone);
        canvas.SetRedraw(false);
    }
    ~CanvasBatch()
    {
        if (!m_canvas)
            return;
        m_canvas->SetEventMask(m_mask);
        m_canvas->SetRedraw(m_redraw);
    }
    CanvasBatch(const CanvasBatch &) = delete;
    CanvasBatch &operator=(const CanvasBatch &) = delete;

private:
    QPointer<CMetaDraw> m_canvas;
    int m_mask;
    bool m_redraw;
};

} // namespace platform
