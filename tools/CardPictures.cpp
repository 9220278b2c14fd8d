#include "tools/CardPictures.h"

#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/AtomicFile.h"

#include "platform/canvas/CanvasView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

using namespace platform::canvas;

namespace cardpictures {

namespace {

// An exported picture scaled down to fit holds this many pixels at most:
// large enough to read every idea on a web page, small enough that the
// raster and its JPEG copy stay well within memory.
constexpr qint64 kFittedPixels = 16LL * 1000 * 1000;

} // namespace

QList<Card *> liveCards(const Chapter &chapter)
{
    QList<Card *> cards;
    for (Card *card : chapter.Cards())
        if (card && !card->IsDeleted())
            cards.append(card);
    return cards;
}

bool DrawCard(Card &card, platform::CMetaDraw &canvas)
{
    canvas.Clear();
    // Without matching: every drawn object stays, tagged or not.
    if (!card.ShowOnCanvas(canvas, 0, false))
        return false;
    platform::CanvasBatch batch(canvas);
    QList<int> connectors;
    for (int handle : canvas.drawing().allHandles())
        if (const CanvasObject *o = canvas.drawing().find(handle); o && o->type == kTypeConnector)
            connectors.append(handle);
    for (int handle : connectors)
        canvas.DeleteObject(handle);
    return true;
}

bool jpegBytes(platform::CMetaDraw &canvas, QByteArray &bytes, QString *error)
{
    canvas.SetCurrentHandle(kWholeDrawing);
    bytes.clear();
    if (!canvas.SaveObjects(bytes, kSaveAll, kFormatJpeg)) {
        const bool background = !(canvas.GetOutputOptions() & kOutputTransparent);
        const QImage image =
            Renderer::renderImageWithin(canvas.drawing(), canvas.drawing().allHandles(), kFittedPixels, background);
        if (image.isNull()) {
            if (error)
                *error = canvas.LastError();
            return false;
        }
        bytes = pictureformat::encodeJpeg(image);
        if (bytes.isEmpty()) {
            if (error)
                *error = QCoreApplication::translate("CardPictures", "The picture could not be encoded.");
            return false;
        }
    }
    return true;
}

bool saveJpeg(platform::CMetaDraw &canvas, const QString &path, QString *error)
{
    QByteArray bytes;
    return jpegBytes(canvas, bytes, error) && platform::saveAtomically(path, bytes, error);
}

bool copyFitted(platform::CMetaDraw &from, platform::CMetaDraw &to, int left, int top, int right, int bottom)
{
    from.SetCurrentHandle(kWholeDrawing);
    QByteArray bytes;
    if (!from.SaveObjects(bytes, kSaveAll, kFormatPrint))
        return false;
    platform::CanvasBatch batch(to);
    to.Clear();
    if (!to.LoadObjects(bytes, kLoadInsertSelected, kFormatPrint))
        return false;
    to.SetCurrentHandle(kSelection);
    int l = 0, t = 0, r = 0, b = 0;
    if (!to.GetObjectBounds(l, t, r, b) || r <= l || b <= t) {
        to.Clear();
        return false;
    }
    const int w = r - l, h = b - t;
    const double scale = std::min(double(right - left) / w, double(bottom - top) / h);
    const int fw = std::max(1, int(w * scale)), fh = std::max(1, int(h * scale));
    const int x = left + (right - left - fw) / 2, y = top + (bottom - top - fh) / 2;
    to.SetObjectBounds(x, y, x + fw, y + fh);
    to.SetCurrentHandle(kSelection);
    to.SetSelected(false); // shown, not edited: no grips
    return true;
}

QFrame *framedPreview(platform::CMetaDraw &canvas, const QSize &size, QWidget *parent,
                      platform::canvas::CanvasView *&view)
{
    canvas.PutProperty37(true); // look, never edit
    canvas.SetEventMask(platform::canvas::kEventMaskNone);
    view = new platform::canvas::CanvasView(&canvas, parent);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setFixedSize(size);
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    return frame;
}

} // namespace cardpictures
