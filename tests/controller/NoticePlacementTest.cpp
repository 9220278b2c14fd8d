#include "controller/DlgTempMessage.h"
#include "controller/NoticePlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1280, 1024);
const QRect kWindow(100, 50, 1000, 800);
const QRect kCard(300, 150, 700, 600); // the card's view inside the window

struct PlacementCase
{
    const char *name;
    QRect work;
    QRect objects;
    QSize notice;
    const char *where; // "below", "right", "above", "left", "corner" or "outside"
};

// Where a placement stands: outside the window, in the window off the card's
// view (its status corner), or beside the objects inside the view.
QString whereIs(const QRect &placed, const QRect &work, const QRect &objects, const QRect &window)
{
    if (!window.contains(placed))
        return QStringLiteral("outside");
    if (work.isEmpty() || objects.isEmpty() || !work.contains(placed))
        return QStringLiteral("corner");
    if (placed.top() > objects.bottom())
        return QStringLiteral("below");
    if (placed.left() > objects.right())
        return QStringLiteral("right");
    if (placed.bottom() < objects.top())
        return QStringLiteral("above");
    if (placed.right() < objects.left())
        return QStringLiteral("left");
    return QStringLiteral("over");
}

TEST(NoticePlacement, ANoticeStandsBesideTheWorkAndNeverOverIt)
{
    const QSize wide(620, 40); // "Finished showing information. ... Please now mark yourself ..."
    const QSize small(160, 40);
    const PlacementCase cases[] = {
        {"a few ideas high up: below them", kCard, QRect(400, 200, 300, 200), wide, "below"},
        {"ideas down to the bottom: right of them", kCard, QRect(310, 300, 300, 440), small, "right"},
        {"ideas at the bottom right: above them", kCard, QRect(700, 500, 290, 240), small, "above"},
        {"ideas down the right side: left of them", kCard, QRect(700, 160, 290, 580), small, "left"},
        {"the card full of ideas: the status corner is off the card", kCard, kCard, small, "corner"},
        {"no card: the status corner", QRect(), QRect(), wide, "corner"},
        {"work over the whole window: outside it", kWindow, kWindow, small, "outside"},
        {"a wide notice beside ideas it cannot pass: not over them", kCard, QRect(320, 160, 200, 400),
         QSize(690, 60), "below"},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = placeNotice({kWindow, c.work, c.objects, kScreen}, c.notice);
        EXPECT_EQ(placed.size(), c.notice);
        EXPECT_TRUE(kScreen.contains(placed));
        if (!c.objects.isEmpty())
            EXPECT_FALSE(placed.intersects(c.objects));
        EXPECT_EQ(whereIs(placed, c.work, c.objects, kWindow), QString::fromLatin1(c.where));
        if (QString::fromLatin1(c.where) == u"corner") {
            // The status corner: bottom right, a little in from the window's edges.
            const QPoint in = kWindow.bottomRight() - placed.bottomRight();
            EXPECT_TRUE(in.x() > 0 && in.y() > 0 && in.manhattanLength() <= 24) << in.x() << "," << in.y();
        }
    }
}

// The notice window itself asks where the work is and keeps off it; the
// next notice replaces it, so two never stand over each other.
TEST(NoticePlacement, TheNoticeWindowKeepsOffTheCardsObjects)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.adjusted(20, 20, -20, -20));
    owner.show();
    const QRect view(owner.geometry().adjusted(150, 50, -20, -20));
    const QRect objects(view.center() - QPoint(150, 100), QSize(300, 200));
    DlgTempMessage::setWorkFinder([&] { return DlgTempMessage::WorkOnScreen{view, objects}; });
    DlgTempMessage *first = DlgTempMessage::Present(QStringLiteral("Finished showing information."), 99999, &owner);
    ASSERT_TRUE(first);
    const QRect placed = first->frameGeometry();
    EXPECT_FALSE(placed.intersects(objects)) << placed.x() << "," << placed.y();
    EXPECT_TRUE(view.contains(placed)) << placed.x() << "," << placed.y();
    QPointer<DlgTempMessage> firstGone(first);
    DlgTempMessage *second = DlgTempMessage::Present(QStringLiteral("Cannot delete"), 1000, &owner);
    QApplication::processEvents();
    EXPECT_TRUE(firstGone.isNull());
    EXPECT_EQ(DlgTempMessage::Current(), second);
    EXPECT_FALSE(second->frameGeometry().intersects(objects));
    DlgTempMessage::closeCurrent();
    DlgTempMessage::setWorkFinder(nullptr);
}

} // namespace
