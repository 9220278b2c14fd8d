#pragma once
// A shown canvas view with every event of its canvas written to a log, and
// synthetic mouse input in window pixels. Canvas and view live on the heap so
// a handler under test may delete either.
#include "CanvasFixture.h"

#include "platform/canvas/CanvasView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace canvastest {

using platform::canvas::CanvasView;

struct ViewFixture {
    explicit ViewFixture(QSize size = QSize(400, 300))
        : canvas(new CMetaDraw), view(new CanvasView(canvas))
    {
        view->resize(size);
        view->show();
        CMetaDraw *c = canvas;
        auto log = [this](QString entry) { events.append(entry); };
        QObject::connect(c, &CMetaDraw::MouseDown, [=](int b, int s, int, int) { log(QString("Down%1%2").arg(b).arg(mods(s))); });
        QObject::connect(c, &CMetaDraw::MouseUp, [=](int b, int s, int, int) { log(QString("Up%1%2").arg(b).arg(mods(s))); });
        QObject::connect(c, &CMetaDraw::MouseMove, [=](int, int, int, int) {
            if (events.isEmpty() || events.last() != "Move")
                log("Move"); // one entry for a run of moves
        });
        QObject::connect(c, &CMetaDraw::Click, [=] { log("Click"); });
        QObject::connect(c, &CMetaDraw::DblClick, [=] { log("Dbl"); });
        QObject::connect(c, &CMetaDraw::KeyDown, [=](int k, int s) { log(QString("Key%1%2").arg(k).arg(mods(s))); });
        QObject::connect(c, &CMetaDraw::ObjectChanged, [=](int kind) { log(QString("Changed%1").arg(kind)); });
        QObject::connect(c, &CMetaDraw::ObjectClicked, [=](int h, int) { log(QString("Clicked%1").arg(tagOf(h))); });
        QObject::connect(c, &CMetaDraw::FileDropped, [=](int, int, const QString &p) { log("File:" + p.section('/', -1)); });
        QObject::connect(c, &CMetaDraw::DragBegin, [=] { log("DragBegin"); });
        QObject::connect(c, &CMetaDraw::DragEnd, [=] { log("DragEnd"); });
    }
    ~ViewFixture()
    {
        delete view.data();
        delete canvas.data();
    }

    static QString mods(int shift) { return shift ? QString("+%1").arg(shift) : QString(); }
    QString tagOf(int handle) const
    {
        const auto *o = canvas ? canvas->drawing().find(handle) : nullptr;
        return o ? o->tagName : QString::number(handle);
    }
    QString log() const { return events.join(' '); }

    // Mouse input straight to the viewport, as the window system gives it.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = {})
    {
        QPointer<QWidget> target = view ? view->viewport() : nullptr;
        if (!target)
            return;
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(target, &event);
    }
    // A drop as the drag manager delivers it, to the viewport that accepted
    // the drag: without a drag in progress QApplication would not pass it on.
    void deliver(QDropEvent &event) { static_cast<QObject *>(view->viewport())->event(&event); }
    void press(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonPress, at, b, b, m);
    }
    void release(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonRelease, at, b, Qt::NoButton, m);
    }
    void move(QPoint at, Qt::MouseButtons held = Qt::LeftButton) { send(QEvent::MouseMove, at, Qt::NoButton, held); }
    void click(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        press(at, b, m);
        release(at, b, m);
    }
    void doubleClick(QPoint at)
    {
        click(at);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }
    // Press, a few moves on the way, release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {})
    {
        press(from, Qt::LeftButton, m);
        for (int i = 1; i <= 4; ++i)
            move(from + (to - from) * i / 4);
        release(to, Qt::LeftButton, m);
    }

    QPointer<CMetaDraw> canvas;
    QPointer<CanvasView> view;
    QStringList events;
};

// Two ideas joined by an arrowed connector, a text, a shaded background:
// the card the view's repaint and back-buffer tests draw.
struct TwoIdeaCard {
    int first = 0, second = 0, text = 0;
};

inline TwoIdeaCard buildTwoIdeaCard(CMetaDraw &c)
{
    TwoIdeaCard card;
    c.SetBackColor(rgb(255, 255, 255));
    c.SetBackShadeColor(rgb(200, 220, 255));
    c.SetDrawTool(kToolPointer);
    card.first = addBox(c, "A", 20, 30, 120, 80);
    c.SetObjectType(kTypeRoundedRectangle);
    c.SetFillColor(rgb(255, 230, 150));
    c.SetLineWidth(2);
    card.second = addBox(c, "B", 220, 140, 320, 190);
    c.SetFillColor(rgb(180, 230, 180));
    c.SetCurrentHandle(kNewObjectAttributes);
    c.SetLineWidth(2);
    c.SetLineEndStyle(1, kLineEndArrow);
    c.SetLineEndLength(1, 8);
    c.SetLineEndWidth(1, 8);
    c.Connect(card.first, card.second, 0);
    c.SetCurrentHandle(kNewObjectAttributes);
    c.SetFontSize(12);
    card.text = addBox(c, "T", 30, 200, 170, 222);
    c.SetObjectType(kTypeText);
    c.SetObjectText("Sample idea text");
    c.drawing().selectAll(false);
    return card;
}

// Pixels whose channels lie further apart than `tolerance`; -1 when the
// sizes differ.
inline int pixelsApart(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            n += d > tolerance;
        }
    return n;
}

} // namespace canvastest
