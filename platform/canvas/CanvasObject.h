#pragma once
// One object of a drawing. A plain value: copying it is cheap because its
// strings, points, named data and picture are implicitly shared, which is what
// makes the undo snapshots cheap.
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Picture.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

namespace platform::canvas {

// The most objects a drawing holds: what its reader accepts, so a drawing
// made here is always read back whole.
inline constexpr int kMaxDrawingObjects = 100000;

struct NamedValue {
    QString name;
    QVariant value; // an int or a QString
    bool operator==(const NamedValue &o) const { return name == o.name && value == o.value; }
};

struct CanvasObject {
    int handle = 0;
    int type = kTypeRectangle;
    Bounds bounds;
    QList<QPoint> points;          // line kinds only; bounds follow them
    Attributes attr;
    QString text;
    Picture picture;               // pictures only: its stored bytes, decoded when first drawn
    QString tagName;
    QList<NamedValue> data;        // named data in the order it was first set
    bool selected = false;
    bool visible = true;
    bool opened = false;           // property 86: opened by the card window (view state; not stored)
    quint64 generation = 0;        // new with every change of the object, so a view can cache per object
    int connectorEnds[2] = {0, 0}; // a connector's end objects (0: none)
    QList<int> connectors;         // the connectors attached to this object, in creation order

    // Named data: value or an invalid QVariant; setting an empty value removes.
    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);

    bool isLine() const { return isLineType(type); }
    bool isConnector() const { return type == kTypeConnector; }
    // Recomputes the bounds of a line from its points.
    void fitBoundsToPoints();
    // Moves the object by (dx, dy), points included.
    void translate(int dx, int dy);
    // Maps the object from its bounds into `to` (points and all).
    void mapInto(const Bounds &to);
};

// A VARIANT-like reading of a named value: an int reads as its decimal text
// and a numeric text as its int.
QString valueText(const QVariant &value);

// The normalised rectangle of two corners.
Bounds normalised(int left, int top, int right, int bottom);
Bounds unite(const Bounds &a, const Bounds &b);
Bounds boundsOfPoints(const QList<QPoint> &points);

} // namespace platform::canvas
