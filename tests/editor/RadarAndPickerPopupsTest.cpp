// The radar view, and the pickers in the docking frame's popups.
#include "editor/DlgPickColor.h"
#include "editor/DlgPickIdeaWidth.h"
#include "editor/DlgPickWidth.h"
#include "editor/DlgPickZoom.h"
#include "editor/DlgRadarView.h"
#include "editor/PickerPopups.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockHost.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockTool.h"
#include "platform/system/ColorRef.h"
#include "tests/support/BuiltInLayout.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::canvas;

namespace {

// Collects the request strings a dialog sends. The lambda from sender() captures this, so a Sent
// has to outlive the dialog that holds the sender and must stay at the same address; the tests
// declare it first for that reason.
struct Sent
{
    QStringList requests;
    RequestSender sender()
    {
        return [this](const QString &r) { requests << r; };
    }
};

// Selects the object to read its bounds and leaves it selected, so a caller that then edits "the
// current object" is working on this handle.
QRect edges(platform::CMetaDraw &canvas, int handle)
{
    canvas.SetCurrentHandle(handle);
    int l = 0, t = 0, r = 0, b = 0;
    canvas.GetObjectBounds(l, t, r, b);
    // A QRect built from two points includes both corners: left 50 and right 150 give a width() of
    // 101. Comparisons below therefore use either right() - left() or an extra 1.
    return QRect(QPoint(l, t), QPoint(r, b));
}

// A card canvas with a few shapes, shown in a view of a known size; a real
// card's objects lie far from the drawing's origin (`at`).
struct CardCanvas
{
    static constexpr platform::COLORREF kFill = 0xC0F0C0;
    // Moves the three shapes as a group: with `at` (8000, 8000) the first one runs from (8040,
    // 8030) to (8260, 8080), and the distances between them stay the same.
    explicit CardCanvas(QPoint at = {})
    {
        for (QRect r : {QRect(QPoint(40, 30), QPoint(260, 80)), QRect(QPoint(500, 400), QPoint(700, 460)),
                        QRect(QPoint(900, 700), QPoint(1100, 760))}) {
            r.translate(at);
            canvas.AddObject(kTypeRectangle, r.left(), r.top(), r.right(), r.bottom());
            canvas.SetFillColor(kFill);
        }
        view.resize(400, 300);
        view.show();
        // Lets the pending show and resize events arrive before a test reads the view's extent.
        QApplication::processEvents();
    }
    // The canvas must stay declared before the view, whose initializer takes its address; members
    // are destroyed in reverse, so the view goes before the canvas it points to.
    platform::CMetaDraw canvas;
    CanvasView view{&canvas};
};

TEST(radarView, MarksTheVisibleAreaOfTheCard)
{
    Sent sent;
    DlgRadarView radar(sent.sender());
    CardCanvas card;
    card.canvas.SetZoom(2);
    card.canvas.SetScrollX(100);
    card.canvas.SetScrollY(60);
    QApplication::processEvents();
    const float viewW = card.canvas.GetViewWidth(), viewH = card.canvas.GetViewHeight();
    // A view without a size would shrink both rectangles to points and make the size checks below
    // meaningless.
    ASSERT_GT(viewW, 0);

    EXPECT_EQ(radar.Refresh(card.canvas), 0);
    ASSERT_NE(radar.outlineHandle(), 0);
    ASSERT_NE(radar.viewportHandle(), 0);
    platform::CMetaDraw &r = radar.canvas();
    // The view's extent is in screen units and is divided by the zoom to get card units: a view
    // 400 wide at zoom 2 would cover 200.
    const int w = int(viewW / 2), h = int(viewH / 2);
    // Scroll is in zoomed units too, so (100, 60) at zoom 2 becomes the top-left (50, 30).
    EXPECT_EQ(edges(r, radar.outlineHandle()), QRect(QPoint(50, 30), QPoint(50 + w, 30 + h)));
    EXPECT_EQ(r.GetLineColor(), DlgRadarView::kOutlineColour);
    EXPECT_EQ(r.GetFillStyle(), kFillHollow);
    EXPECT_EQ(edges(r, radar.viewportHandle()).size(), QSize(w + 1, h + 1));
    EXPECT_EQ(r.CountObjects(kCountAll), 5) << "the card's three shapes and the two rectangles";
    // Refreshing only redraws the radar; requests come from mouse releases.
    EXPECT_TRUE(sent.requests.isEmpty());

    // A second refresh replaces the copy, it does not add to it.
    radar.Refresh(card.canvas);
    EXPECT_EQ(r.CountObjects(kCountAll), 5);
}

TEST(radarView, AZoomAtOrBelowZeroCountsAsOne)
{
    Sent sent;
    DlgRadarView radar(sent.sender());
    CardCanvas card;
    // Nothing the canvas offers sets it, but a stored view could carry it.
    card.canvas.drawing().setViewField(&ViewState::zoom, 0.0f);
    card.canvas.SetScrollX(30);
    radar.Refresh(card.canvas);
    EXPECT_EQ(radar.CardZoom(), 1.0f);
    const QRect outline = edges(radar.canvas(), radar.outlineHandle());
    // With the zoom taken as 1 the scroll of 30 and the view's width pass through undivided;
    // dividing by the stored 0 would have no usable result.
    EXPECT_EQ(outline.left(), 30);
    EXPECT_EQ(outline.right() - outline.left(), int(card.canvas.GetViewWidth()));
}

TEST(radarView, TheViewportFollowsTheMouseAndAReleaseAsksToScrollThere)
{
    Sent sent;
    DlgRadarView radar(sent.sender());
    radar.resize(240, 180);
    radar.show();
    CardCanvas card;
    card.canvas.SetZoom(2);

    QWidget &surface = *radar.view().viewport();
    // Before the first refresh nothing moves and nothing is sent.
    QTest::mouseMove(&surface, QPoint(100, 80));
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_TRUE(sent.requests.isEmpty());

    radar.Refresh(card.canvas);
    QApplication::processEvents();
    platform::CMetaDraw &r = radar.canvas();
    // The size from before the move is kept to show that following the mouse shifts the viewport
    // and does not resize it.
    const QRect before = edges(r, radar.viewportHandle());
    QTest::mouseMove(&surface, QPoint(120, 90));
    const QRect moved = edges(r, radar.viewportHandle());
    EXPECT_EQ(moved.size(), before.size());
    // The viewport is centred on the mouse: if x maps to 150 in the drawing and the viewport is
    // 200 wide, its left edge lands at 50.
    EXPECT_EQ(moved.left(), r.ToDrawingX(120) - (before.right() - before.left()) / 2);
    EXPECT_EQ(moved.top(), r.ToDrawingY(90) - (before.bottom() - before.top()) / 2);

    // A left release at a viewport whose top-left is (150, 80) on a card at
    // zoom 2 scrolls the card to (300, 160).
    r.SetCurrentHandle(radar.viewportHandle());
    // moved.width() is one more than right minus left, so the box grows by one unit. That does not
    // matter here, because the request carries just the top-left: 150 * 2 = 300 and 80 * 2 = 160.
    r.SetObjectBounds(150, 80, 150 + moved.width(), 80 + moved.height());
    // The handler is called directly so that no mouse event on the surface can recentre the
    // viewport and replace the bounds just set.
    radar.OnCanvasMouseUp(1, 0, 0, 0);
    // Comparing the whole list also shows that the earlier mouse move sent nothing.
    EXPECT_EQ(sent.requests, QStringList{QStringLiteral("<RequestType>RadarClicked</RequestType><OperationType>Relocation"
                                                        "</OperationType><Left>300</Left><Top>160</Top>")});
}

TEST(radarView, ARightClickOnlyHidesTheRadarsPopup)
{
    Sent sent;
    QWidget popup;
    auto *radar = new DlgRadarView(sent.sender(), &popup);
    popup.resize(240, 180);
    popup.show();
    CardCanvas card;
    radar->Refresh(card.canvas);
    QTest::mouseClick(radar->view().viewport(), Qt::RightButton, {}, QPoint(50, 50));
    // One exact entry means the right click did not also ask for a relocation, although the
    // refresh had given the radar a viewport to report.
    EXPECT_EQ(sent.requests, QStringList{QStringLiteral("<RequestType>RadarClicked</RequestType><OperationType>HideRadar"
                                                        "</OperationType>")});
    // Sent merely records the request and nothing answers it, so the popup was hidden by the radar
    // itself.
    EXPECT_FALSE(popup.isVisible());
}

// A tool of the frame and the popup it opens.
struct ToolPopup
{
    const char *tool;
    const char *popup;
};

class PickerPopupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a frame
        // without its layout.
        ASSERT_TRUE(frame.loadLayout(testenv::builtInLayout(), &error)) << error.toStdString();
        frame.resize(900, 600);
        frame.show();
        // Every dock event is passed on to the pickers, which is how a tool click reaches them.
        // Naming pickers as the context object ends the connection when it is destroyed.
        QObject::connect(&frame, &platform::DockFrame::dockEvent, &pickers,
                         [this](const platform::DockEvent &e) { pickers.onDockEvent(e); });
    }
    // Runs while the fixture is still being constructed, from the initializer of pickers. The
    // lambdas read activeCard and editorWidth when called, so a test can change either one later
    // and the next query sees it.
    PickerPopups::Sources sources()
    {
        PickerPopups::Sources s;
        s.send = sent.sender();
        s.writeSetting = [this](const QString &key, platform::COLORREF c) { settings << QStringLiteral("%1=%2").arg(key).arg(c); };
        s.activeCardZoom = [this]() -> std::optional<double> {
            if (!activeCard)
                return std::nullopt;
            return activeCard->canvas.GetZoom();
        };
        s.activeCardCanvas = [this]() { return activeCard ? &activeCard->canvas : nullptr; };
        s.ideaEditorWidth = [this] { return editorWidth; };
        // The file name is appended without a separator, so the folder string has to end in one.
        s.paletteFile = testenv::freshFolder(QStringLiteral("palette")) + QStringLiteral("ColorPallete.ocx");
        return s;
    }
    // Gives the widget inside a popup, or null both for an unknown popup and for one that hosts
    // nothing.
    QWidget *hosted(const QString &popup)
    {
        platform::DockPopup *p = frame.popup(popup);
        return p && p->hostedObject() ? p->hostedObject()->hWnd() : nullptr;
    }
    // Goes through the frame as a learner's click would, then runs the event loop so the popup has
    // settled before the caller checks it.
    void openTool(const QString &tool)
    {
        frame.clickTool(frame.tool(tool), frame.mapToGlobal(QPoint(20, 40)));
        QApplication::processEvents();
    }

    // Order matters here: the initializer of pickers uses frame and sent, so both must be declared
    // above it, and they are then destroyed after it.
    Sent sent;
    QStringList settings;
    // Null stands for no open card; the zoom and canvas sources then answer nullopt and nullptr.
    std::unique_ptr<CardCanvas> activeCard;
    std::optional<int> editorWidth;
    platform::DockFrame frame;
    PickerPopups pickers{frame, sources()};
};

TEST_F(PickerPopupsTest, ZoomIdeaWidthAndRadarLiveInTheirPopups)
{
    pickers.createPopups();
    EXPECT_EQ(hosted(QStringLiteral("fPickerCardZoom")), pickers.ZoomPicker());
    EXPECT_EQ(hosted(QStringLiteral("fPickerIdeaWidth")), pickers.ideaWidthPicker());
    EXPECT_EQ(hosted(QStringLiteral("fPickerRadarViewNavigate")), pickers.radarView());
    EXPECT_EQ(pickers.lineWidthPicker(), nullptr) << "made when its popup first shows";
    openTool(QStringLiteral("IdeaEnhancersLineWidthPopup"));
    // Checked first because hosted() may return null as well, and two nulls would compare equal in
    // the next line.
    ASSERT_NE(pickers.lineWidthPicker(), nullptr);
    EXPECT_EQ(hosted(QStringLiteral("fPickerLineWidth")), pickers.lineWidthPicker());
}

TEST_F(PickerPopupsTest, ThePaletteMovesToThePopupThatShowsAndSendsItsName)
{
    const ToolPopup cases[] = {
        {"IdeaEnhancersLineColorPopup", "fPickerLineColor"},
        {"IdeaEnhancersFillColorPopup", "fPickerFillColor"},
        {"IdeaEditColorPopup", "fPickerIdeaColor"},
        {"TextEditColorPopup", "fPickerTextColor"},
    };
    for (const auto &c : cases) {
        const QString popup = QString::fromLatin1(c.popup);
        openTool(QString::fromLatin1(c.tool));
        // The same palette serves all four popups, so each round must close its popup and find it
        // empty before the next one opens.
        ASSERT_NE(pickers.ColorPicker(), nullptr);
        EXPECT_EQ(hosted(popup), pickers.ColorPicker()) << c.tool;
        EXPECT_EQ(pickers.ColorPicker()->PopupType(), popup);
        EXPECT_EQ(pickers.colorPopup(), popup);
        frame.popup(popup)->hide(); // the learner clicked elsewhere
        QApplication::processEvents();
        EXPECT_EQ(hosted(popup), nullptr) << "the palette left the closed popup";
        EXPECT_TRUE(pickers.colorPopup().isEmpty());
    }
    // An unknown popup name is refused with false.
    EXPECT_FALSE(pickers.ShowColorPickerInPopup(QStringLiteral("NoSuchPopup")));
}

TEST_F(PickerPopupsTest, PopupsAreBroughtUpToDateBeforeTheyShow)
{
    // The idea width picker shows the open editor's width, else -1 (as 0).
    editorWidth = 180;
    openTool(QStringLiteral("IdeaEditWidth"));
    ASSERT_NE(pickers.ideaWidthPicker(), nullptr);
    EXPECT_EQ(pickers.ideaWidthPicker()->findChild<QSlider *>()->value(), 180);
    editorWidth.reset();
    openTool(QStringLiteral("IdeaEditWidth"));
    // Had the picker kept its last value, the slider would still stand at 180.
    EXPECT_EQ(pickers.ideaWidthPicker()->findChild<QSlider *>()->value(), 0);

    // The radar copies the current card window's canvas, when there is one.
    openTool(QStringLiteral("EditRadarView"));
    // Handle 0 means the radar has not copied a card yet, since there is no active one at this
    // point.
    EXPECT_EQ(pickers.radarView()->viewportHandle(), 0);
    activeCard = std::make_unique<CardCanvas>();
    activeCard->canvas.SetZoom(1.5f);
    openTool(QStringLiteral("EditRadarView"));
    EXPECT_NE(pickers.radarView()->viewportHandle(), 0);

    // The zoom picker follows the card's zoom.
    openTool(QStringLiteral("EditZoomPopup"));
    // The picker works in percent: zoom 1.5 gives position 150.
    EXPECT_EQ(pickers.ZoomPicker()->Position(), 150);
}

// What the learner sees: the radar in its popup, opened over a card whose
// objects and view lie where a real card's do, far from the origin.
TEST_F(PickerPopupsTest, TheRadarInItsPopupShowsTheCardsObjects)
{
    // Counts exact matches, so blended pixels at a shape's edge are left out. Format_RGB32 reads
    // back as opaque, like QColor::rgb(), which keeps alpha from spoiling the comparison.
    auto fillPixels = [](QWidget &w) {
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb fill = platform::toQColor(CardCanvas::kFill).rgb();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixel(x, y) == fill;
        return n;
    };
    const struct
    {
        // `at` shifts the shapes and `scroll` the view. In the third case the last shape starts at
        // (8900, 8700), just inside a view scrolled to (8800, 8600) at zoom 1, while the other two
        // lie above and to the left of it.
        const char *name;
        QPoint at;
        QPoint scroll;
    } cases[] = {
        {"near the origin", {0, 0}, {0, 0}},
        {"far from the origin", {8000, 8000}, {8000, 8000}},
        {"far away, scrolled to its last shape", {8000, 8000}, {8800, 8600}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        activeCard = std::make_unique<CardCanvas>(c.at);
        activeCard->canvas.SetScrollX(float(c.scroll.x()));
        activeCard->canvas.SetScrollY(float(c.scroll.y()));
        QApplication::processEvents();
        openTool(QStringLiteral("EditRadarView"));
        platform::DockPopup *popup = frame.popup(QStringLiteral("fPickerRadarViewNavigate"));
        ASSERT_TRUE(popup && popup->isOpen());
        DlgRadarView &radar = *pickers.radarView();
        // The three shapes' fill, shrunk to the popup: far more than the
        // specks a fit stretched to the origin leaves.
        EXPECT_GT(fillPixels(radar), 800);
        // Closed before the next round so that opening the tool shows the popup anew and refreshes
        // the radar from the new card.
        popup->hide();
        QApplication::processEvents();
    }
}

// Checks that each popup opens and that its picture is written; the pictures themselves are not
// compared with anything.
TEST_F(PickerPopupsTest, Screenshots)
{
    activeCard = std::make_unique<CardCanvas>();
    activeCard->canvas.SetScrollX(80);
    const ToolPopup cases[] = {
        {"TextEditColorPopup", "fPickerTextColor"},
        {"IdeaEnhancersLineWidthPopup", "fPickerLineWidth"},
        {"EditZoomPopup", "fPickerCardZoom"},
        {"IdeaEditWidth", "fPickerIdeaWidth"},
        {"EditRadarView", "fPickerRadarViewNavigate"},
    };
    // Opened ahead of the loop because the palette has to exist before colours can be queued on
    // it.
    openTool(QStringLiteral("TextEditColorPopup"));
    for (platform::COLORREF colour : {0x3030E0u, 0x30C0F0u, 0x40B040u, 0xE08030u, 0xA040A0u, 0x808080u})
        pickers.ColorPicker()->QueueAddedColor(colour);
    pickers.ColorPicker()->TakeAddedColors();
    // Hidden again so that the loop opens this popup the same way as the others.
    frame.popup(QStringLiteral("fPickerTextColor"))->hide();
    for (const auto &c : cases) {
        openTool(QString::fromLatin1(c.tool));
        platform::DockPopup *popup = frame.popup(QString::fromLatin1(c.popup));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isOpen()) << c.popup;
        QWidget &shown = *popup->frameWidget();
        for (qreal ratio : {1.0, 2.0}) {
            // The suffix keeps the two ratios in separate files, such as popup-fPickerCardZoom and
            // popup-fPickerCardZoom-ratio2.
            const QString name = QStringLiteral("popup-%1%2").arg(QLatin1String(c.popup), ratio > 1 ? QStringLiteral("-ratio2") : QString());
            EXPECT_FALSE(testenv::saveScreenshot(shown, name, ratio).isEmpty());
        }
        popup->hide();
    }
}

} // namespace
