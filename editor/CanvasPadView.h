#pragma once
// CanvasPadView: a small interactive surface over a CMetaDraw for the picker
// popups and the practice pad. It paints the drawing with the shared renderer
// at the canvas zoom (and the screen's device ratio), raises the canvas's
// ObjectClicked event for a left click on a clickable object (flag word bit
// 1), and with drawing tool 8 turns a drag into a freehand line. It knows
// nothing of cards: the full card view (selection, dragging, editing) is a
// different widget.
#include <QFont>
#include <QList>
#include <QRect>
#include <QPoint>
#include <QWidget>

class QScrollArea;

namespace platform {
class CMetaDraw;
namespace canvas {
struct CanvasObject;
}
}

class CanvasPadView : public QWidget
{
    Q_OBJECT
public:
    // `canvas` is not owned and must outlive the view.
    explicit CanvasPadView(platform::CMetaDraw &canvas, QWidget *parent = nullptr);

    // The size that shows every object at the canvas zoom, from the origin.
    QSize sizeHint() const override;
    // In a scroll area the view is kept tall enough for every object (the
    // pickers); otherwise it takes whatever size its window gives it (the
    // practice pad).
    void setTallAsContent(bool on);
    QSize minimumSizeHint() const override;
    // For the pickers: puts the view, kept tall as its content, into a
    // frameless scroll area that scrolls up and down only and fills `owner`.
    // Gives the scroll area, owned by `owner`.
    QScrollArea *fillWithScrollArea(QWidget &owner);
    // To be called after the owner changed the drawing from code.
    void drawingChanged();
    // Pixels per drawing unit at the canvas zoom 1 (1 unless set): a
    // drawing laid out in larger units than the screen's is drawn smaller.
    void setDisplayScale(double scale);
    // Texts the zoom would draw smaller than `pixels` (the palette's
    // labels) are drawn at that pixel size on one line, in a box as large as
    // the text then needs, right of any such box before it; a click on that
    // box goes to the text. 0 (the default): texts are drawn at the zoom.
    void setLeastTextPixelSize(int pixels);
    struct Label {
        int handle = 0;
        QRect box; // in the view
        QFont font;
    };
    // The texts drawn at the least pixel size, in drawing order.
    QList<Label> labels() const;

    QPoint toDrawing(QPointF windowPoint) const;
    // Where a point of the drawing shows in the view.
    QPoint toView(QPointF drawingPoint) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double zoom() const;
    bool eventsOn() const;
    bool freehandTool() const;
    void clickAt(QPoint drawingPoint, QPoint viewPoint);
    void selectClicked(int handle);
    void finishStroke();
    platform::canvas::CanvasObject strokeObject(const QList<QPoint> &points) const;

    platform::CMetaDraw &m_canvas;
    QList<QPoint> m_stroke; // the freehand line being drawn, in drawing units
    bool m_stroking = false;
    bool m_tallAsContent = false;
    double m_scale = 1.0;
    int m_leastTextPixels = 0;
    struct SizeHint {
        quint64 revision = ~quint64(0);
        double zoom = 0;
        QSize size;
    };
    mutable SizeHint m_hint; // the content size for one drawing revision and zoom
};
