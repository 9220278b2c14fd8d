// Drawing bytes come from chapter files, clipboard files and drops: the loader
// must refuse anything it cannot read, within its caps, and what it accepts
// must survive being inserted, drawn (pictures are decoded only then), saved
// and read again, and save the same bytes drawn or not.
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The program sets the image reader's limit once at start-up; so does this.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    platform::canvas::pictureformat::initImageReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace platform;
    using namespace platform::canvas;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    auto objects = drawingformat::read(bytes, &error);
    if (!objects) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        // A dropped file goes through the sniffing loader: a picture or a refusal.
        CMetaDraw dropped;
        if (dropped.LoadObjects(bytes, kLoadInsert, kFormatSniff) == 0 && dropped.LastError().isEmpty())
            std::abort();
        return 0;
    }
    CMetaDraw canvas;
    canvas.AddObject(kTypeRectangle, 0, 0, 10, 10);
    if (canvas.LoadObjects(bytes, size % 2 ? kLoadReplace : kLoadInsertSelected, kFormatDrawing) != 1)
        std::abort(); // the same bytes read once must load
    QByteArray again;
    canvas.SaveObjects(again, kSaveAll, kFormatDrawing);
    if (!drawingformat::read(again, &error))
        std::abort(); // what we write we can read
    // Draw every picture, small, as a view showing the whole drawing would.
    QList<int> pictures;
    for (const CanvasObject &o : canvas.drawing().objects())
        if (o.type == kTypePicture)
            pictures.append(o.handle);
    if (!pictures.isEmpty()) {
        QImage frame(32, 32, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        RenderOptions options;
        options.source = {-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};
        options.zoom = 32.0 / double(1 << 29);
        Renderer::render(canvas.drawing(), painter, options, pictures);
    }
    QByteArray drawn;
    canvas.SaveObjects(drawn, kSaveAll, kFormatDrawing);
    if (drawn != again)
        std::abort(); // a decoded picture saves as the bytes it came in
    // Walk and hit test what came in.
    canvas.WalkObjects(kWalkFirst);
    while (canvas.GetCurrentHandle() >= kFirstObjectHandle) {
        canvas.GetConnectorCount();
        canvas.WalkObjects(kWalkNext);
    }
    canvas.ObjectAtPoint(5, 5, kHitSelects);
    return 0;
}
