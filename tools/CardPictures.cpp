#include "tools/CardPictures.h"

#include "model/Card.h"
#include "model/CardObject.h"
#include "model/Chapter.h"
#include "model/SBuffer.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasObject.h"
#include "platform/canvas/Drawing.h"
#include "platform/canvas/ViewState.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"

#include "platform/canvas/CanvasView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

#include <QHash>
#include <QHashFunctions>

#include <algorithm>

using namespace platform::canvas;

namespace cardpictures {

namespace {

// An exported picture scaled down to fit holds this many pixels at most:
// large enough to read every idea on a web page, small enough that the
// raster and its JPEG copy stay well within memory.
constexpr qint64 kFittedPixels = 16LL * 1000 * 1000;
// The drawn cards kept for output, in kilobytes of their pictures' pixels:
// a chapter of some dozens of cards with their text pictures. Cards past it
// are drawn again, their texts then mostly from the text renderer's own
// pictures.
constexpr int kKeptKilobytes = 96 * 1024;

} // namespace

QList<Card *> liveCards(const Chapter &chapter)
{
    QList<Card *> cards;
    for (Card *card : chapter.Cards())
        if (card && !card->IsDeleted())
            cards.append(card);
    return cards;
}

namespace {

// What matching a card on a canvas changes of its objects: the canvas
// objects they are bound to and an old tag name still to be matched. An
// output canvas borrows them and gives them back, so an open card window
// keeps its own binding and a renewal still waiting is not used up.
struct Binding
{
    CardObject *object;
    int handle1;
    int handle2;
    QString oldTag;
    bool modified;
};

QList<Binding> bindingOf(const Card &card)
{
    QList<Binding> kept;
    for (CardObject *object : card.Objects()) {
        int handle2 = 0;
        const int handle1 = object->GetHandles(&handle2);
        kept.append({object, handle1, handle2, object->OldTagname(), object->IsModified()});
    }
    return kept;
}

void restore(const QList<Binding> &kept)
{
    for (const Binding &b : kept) {
        b.object->SetHandles(b.handle1, b.handle2);
        if (b.object->OldTagname() != b.oldTag)
            b.object->setOldTagname(b.oldTag);
        b.object->SetModified(b.modified);
    }
}

// Binds every live object to the canvas objects carrying its tag (the
// old tag name while a renewal waits), as the card window's matching does,
// but reading the canvas only: nothing of the drawing is deleted or
// re-tagged, and the card keeps its renewal for its own window.
void bindOn(Card &card, const platform::CMetaDraw &canvas)
{
    const std::vector<CanvasObject> &objects = canvas.drawing().objects();
    QHash<QString, std::pair<int, int>> byTag;
    byTag.reserve(qsizetype(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const CanvasObject &o = objects[i];
        if (o.tagName.isEmpty() || byTag.contains(o.tagName))
            continue;
        const bool paired = i + 1 < objects.size() && objects[i + 1].tagName == o.tagName
            && objects[i + 1].handle >= kFirstObjectHandle;
        byTag.insert(o.tagName, {o.handle, paired ? objects[i + 1].handle : 0});
    }
    for (CardObject *object : card.Objects()) {
        if (object->IsDeleted())
            continue;
        const QString tag = object->OldTagname().isEmpty() ? object->GetCompUID() : object->OldTagname();
        const auto found = byTag.constFind(tag);
        object->SetHandles(found == byTag.cend() ? 0 : found->first, found == byTag.cend() ? 0 : found->second);
    }
}

} // namespace

bool DrawCard(Card &card, platform::CMetaDraw &canvas)
{
    canvas.Clear();
    canvas.SetPictureMaker({});
    const QList<Binding> kept = bindingOf(card);
    const bool modified = card.IsModified();
    // Bound to this canvas for as long as the drawing takes, so each idea
    // finds its shape and its text picture is made here, now: an output
    // canvas is never painted by a view that would make them later.
    const bool shown = card.ShowOnCanvas(canvas, 0, false);
    if (shown) {
        bindOn(card, canvas);
        canvas.MakeOwedPictures();
    }
    canvas.SetPictureMaker({});
    restore(kept);
    card.SetModified(modified);
    if (!shown)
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

// A card's drawing as output shows it, and what it was drawn from. Its
// objects are kept as drawn, pictures decoded: encoding every idea's text
// picture to keep it as bytes cost an export five times its own work.
struct DrawnCards::Kept
{
    size_t stamp = 0;
    std::vector<CanvasObject> objects;
    platform::COLORREF background = 0xFFFFFF; // the card's own back colour
};

namespace {

// What a card's look is drawn from: its stored drawing and the drawing
// cache file that stands for it.
size_t stampOf(const Card &card)
{
    const SBuffer &picture = card.PictureBytes();
    const QByteArrayView bytes(reinterpret_cast<const char *>(picture.Data()), qsizetype(picture.Size()));
    return qHashMulti(0, bytes, card.getLastSavedFullPictureFilename());
}

// What the objects hold in memory, in kilobytes: their pictures' pixels or
// stored bytes, and a little for each object.
int kilobytesOf(const std::vector<CanvasObject> &objects)
{
    qint64 bytes = 0;
    for (const CanvasObject &o : objects) {
        bytes += 256;
        if (o.picture.isNull())
            continue;
        bytes += o.picture.isDecoded() ? o.picture.image().sizeInBytes() : o.picture.bytes().size();
    }
    return int(std::min<qint64>(std::max<qint64>(1, bytes / 1024), kKeptKilobytes));
}

} // namespace

DrawnCards::DrawnCards() : m_work(std::make_unique<platform::CMetaDraw>()), m_kept(kKeptKilobytes)
{
    m_work->SetDrawingWidth(20000.0f);
    m_work->SetDrawingHeight(20000.0f);
    m_work->SetUndoLevels(0);
    m_work->SetEventMask(kEventMaskNone);
}

DrawnCards::~DrawnCards() = default;

std::vector<CanvasObject> DrawnCards::objectsOf(Card &card, platform::COLORREF *background)
{
    const QString uid = card.GetCompUID();
    const size_t stamp = stampOf(card);
    if (const Kept *kept = m_kept.object(uid); kept && kept->stamp == stamp) {
        if (background)
            *background = kept->background;
        return kept->objects;
    }
    ++m_drawn;
    auto kept = std::make_unique<Kept>();
    kept->stamp = stamp;
    if (DrawCard(card, *m_work)) {
        kept->objects = m_work->drawing().objects();
        kept->background = m_work->drawing().view().backColor;
    }
    m_work->Clear();
    if (background)
        *background = kept->background;
    std::vector<CanvasObject> objects = kept->objects;
    const int cost = kilobytesOf(objects);
    m_kept.insert(uid, kept.release(), cost);
    return objects;
}

bool DrawnCards::drawInto(Card &card, platform::CMetaDraw &canvas)
{
    canvas.Clear();
    platform::COLORREF background = 0xFFFFFF;
    std::vector<CanvasObject> objects = objectsOf(card, &background);
    if (objects.empty() || !canvas.drawing().insert(std::move(objects), true)) {
        canvas.Clear();
        return false;
    }
    canvas.drawing().setCurrent(kNoHandle);
    canvas.SetBackColor(background);
    return true;
}

bool DrawnCards::addTo(Card &card, platform::CMetaDraw &canvas)
{
    std::vector<CanvasObject> objects = objectsOf(card);
    if (objects.empty() || !canvas.drawing().insert(std::move(objects), false))
        return false;
    canvas.drawing().setCurrent(kSelection);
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
