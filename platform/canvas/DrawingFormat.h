#pragma once
// Our own drawing format (formats 10 and 20): a magic header, a version, then
// CBOR holding the objects with every field and their stored handles. The
// reader is the one place that turns outside drawing bytes into objects; it
// is bounds-checked, capped and fuzzed.
#include "platform/canvas/CanvasObject.h"
#include "platform/canvas/PictureFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace platform::canvas {

class Drawing;

namespace drawingformat {

// Caps on what a reader accepts, whatever the bytes claim.
constexpr int kMaxObjects = kMaxDrawingObjects;
constexpr int kMaxPoints = 100000;       // per object
constexpr int kMaxNamedData = 10000;     // per object
constexpr qsizetype kMaxStringUnits = 16 * 1024 * 1024;
constexpr int kVersion = 1;

// True when the bytes start with our magic header.
bool hasMagic(const QByteArray &bytes);
// The given objects of `drawing`, in drawing order, as drawing bytes.
QByteArray write(const Drawing &drawing, const QList<int> &handles);
// The objects the bytes hold (stored handles and links as written), or
// nothing with `error` set; never throws, whatever the bytes. Pictures keep
// their bytes and are decoded when first drawn; the read looks at their
// headers only. The pictures of one read share a pixel budget
// (pictureformat::kReadPixelBudget): those past it are never decoded and draw
// as placeholders, as do those whose pixels turn out damaged.
std::optional<std::vector<CanvasObject>> read(const QByteArray &bytes, QString *error,
                                              qint64 pixelBudget = pictureformat::kReadPixelBudget);

} // namespace drawingformat
} // namespace platform::canvas
