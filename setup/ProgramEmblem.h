#pragma once
// The program's emblem: three ideas joined by associations, drawn rather
// than loaded so that it is sharp at every size and device ratio.
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

namespace emblem {

void Draw(QPainter &painter, const QRectF &place);
// The emblem at `size` logical pixels for a screen of `devicePixelRatio`.
QPixmap Pixmap(int size, qreal devicePixelRatio);
QIcon Icon();

} // namespace emblem
