#pragma once
// Small builders for canvas tests: a canvas with named rectangles, and the
// drawing order or selection read back as tags.
#include "platform/canvas/CMetaDraw.h"

#include <QStringList>

#include <ostream>

// Readable QString values in test failures.
inline void printTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace canvastest {

using platform::CMetaDraw;

// Adds a rectangle tagged `tag` and returns its handle (left current).
inline int addBox(CMetaDraw &canvas, const QString &tag, int l, int t, int r, int b)
{
    const int h = canvas.AddObject(platform::canvas::kTypeRectangle, l, t, r, b);
    canvas.SetTagname(tag);
    return h;
}

// Adds boxes tagged "A", "B", ... side by side, 20 wide, 30 apart.
inline QList<int> addBoxes(CMetaDraw &canvas, const QString &tags)
{
    QList<int> handles;
    int x = 0;
    for (QChar c : tags) {
        handles.append(addBox(canvas, QString(c), x, 0, x + 20, 20));
        x += 30;
    }
    return handles;
}

// The tags in drawing order, as one string ("ABC").
inline QString order(const CMetaDraw &canvas)
{
    QString s;
    for (const auto &o : canvas.drawing().objects())
        s += o.tagName;
    return s;
}

inline QString selectedTags(const CMetaDraw &canvas)
{
    QString s;
    for (const auto &o : canvas.drawing().objects())
        if (o.selected)
            s += o.tagName;
    return s;
}

inline void select(CMetaDraw &canvas, const QString &tags)
{
    canvas.drawing().selectAll(false);
    for (const auto &o : canvas.drawing().objects())
        if (!o.tagName.isEmpty() && tags.contains(o.tagName))
            canvas.drawing().setSelected(o.handle, true);
}

// Walks all objects the way the card code does and returns the tags seen.
inline QString walkAll(CMetaDraw &canvas, int first, int next)
{
    QString s;
    canvas.SetCurrentHandle(platform::canvas::kResetHandle);
    canvas.WalkObjects(first);
    for (int guard = 0; canvas.GetCurrentHandle() >= 11 && guard < 1000; ++guard) {
        s += canvas.GetTagname();
        canvas.WalkObjects(next);
    }
    return s;
}

} // namespace canvastest
