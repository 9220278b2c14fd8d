/*
 * Drives the zoom, idea width, line width and colour pickers with synthetic mouse and key events
 * and checks the request texts they send. Each picker gets its sender as a callback, which the
 * tests point at a list that keeps the requests in order. The colour picker also reports a chosen
 * colour through a second callback and keeps its swatches in a palette file, so its tests follow
 * that file through missing, good, unreadable and unwritable states. Added colours are first
 * queued and become swatches when the queue is taken.
 */
#include "controller/InstanceData.h"
#include "editor/CanvasPadView.h"
#include "editor/DlgPickColor.h"
#include "editor/DlgPickIdeaWidth.h"
#include "editor/DlgPickWidth.h"
#include "editor/DlgPickZoom.h"
#include "editor/PickerRequests.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QFontMetrics>
#include <QFontInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

using platform::COLORREF;
using platform::rgb;
using namespace platform::canvas;

namespace {

// Collects what a picker sends, in order.
struct SentRequests {
    QStringList requests;
    // The returned callback holds a pointer to this object, so the object must outlive the picker
    // and stay where it is. The fixtures declare it ahead of the picker for that reason.
    RequestSender sender()
    {
        return [this](const QString &r) { requests.append(r); };
    }
};

// Sends a press and a release straight to the widget, at a point in its own coordinates. During
// the press the button counts as held, and on release none is, as with a real mouse. sendEvent is
// synchronous, so the results can be checked on return.
void click(QWidget &w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w.mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w.mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &release);
}

// A file that cannot be opened gives the same empty bytes as an empty one.
QByteArray pickerFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The numbers are formatted differently: line widths carry six decimals, idea widths and zooms are
// whole. A zoom below 1 is sent as 1, while an idea width of 0 goes out unchanged because it means
// automatic sizing.
TEST(pickerrequests, TextsAreExactlyWhatTheDispatcherReads)
{
    const struct { QString got; const char *want; } cases[] = {
        {pickerrequests::Color(QStringLiteral("fPickerLineColor")),
         "<RequestType>Color</RequestType><ColorPopupType>fPickerLineColor</ColorPopupType>"},
        {pickerrequests::AddColor(QStringLiteral("fPickerTextColor")),
         "<RequestType>AddColor</RequestType><ColorReferringTo>fPickerTextColor</ColorReferringTo>"},
        {pickerrequests::ChangeIdeaWidth(0), "<RequestType>ChangeIdeaWidth</RequestType><W>0</W>"},
        {pickerrequests::ChangeLineWidth(7), "<RequestType>ChangeLineWidth</RequestType><W>7.000000</W>"},
        {pickerrequests::Zoom(150), "<RequestType>Zoom</RequestType><Z>150</Z>"},
        {pickerrequests::Zoom(0), "<RequestType>Zoom</RequestType><Z>1</Z>"},
        {pickerrequests::Zoom(-40), "<RequestType>Zoom</RequestType><Z>1</Z>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.want));
}

// --- zoom picker

class ZoomPicker : public ::testing::Test
{
protected:
    std::optional<double> cardZoom;
    SentRequests sent;
    // The picker calls back for the zoom whenever it synchronises, so a test changes cardZoom and
    // asks again. An empty value means that no card window is open.
    DlgPickZoom picker{sent.sender(), [this] { return cardZoom; }};

    void SetUp() override
    {
        picker.resize(240, 30);
        picker.show();
    }

    // Sends both halves of a keystroke to the trackbar, so a test sees what a complete key press
    // sends, however many events that takes.
    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker.trackbar(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker.trackbar(), &release);
    }
};

// Of the 240 pixels set in SetUp the button takes 40 and the trackbar the other 200. The minimum
// of 1 keeps Home from reaching a zoom of 0.
TEST_F(ZoomPicker, StartsAtOneToOneAndCannotReachZero)
{
    EXPECT_EQ(picker.Position(), 100);
    EXPECT_EQ(picker.trackbar().minimum(), 1);
    EXPECT_EQ(picker.trackbar().maximum(), 200);
    EXPECT_EQ(picker.oneToOneButton().text(), QStringLiteral("1:1"));
    EXPECT_EQ(picker.oneToOneButton().geometry(), QRect(0, 0, 40, 30));
    EXPECT_EQ(picker.trackbar().geometry(), QRect(40, 0, 200, 30));

    key(Qt::Key_Home);
    EXPECT_EQ(picker.Position(), 1);
    ASSERT_EQ(sent.requests.size(), 1);
    EXPECT_EQ(sent.requests.last(), QStringLiteral("<RequestType>Zoom</RequestType><Z>1</Z>"));
}

TEST_F(ZoomPicker, LettingTheTrackbarGoSendsItsPosition)
{
    QSlider &bar = picker.trackbar();
    bar.setValue(150);
    // Drops whatever the change of value itself may have sent, so that just the release is
    // counted.
    sent.requests.clear();
    // A press and release on the handle, as a drag that ends where it began.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    const QRect handle = bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
    click(bar, handle.center());
    ASSERT_EQ(sent.requests.size(), 1);
    EXPECT_EQ(sent.requests.last(), QStringLiteral("<RequestType>Zoom</RequestType><Z>150</Z>"));
    click(bar, handle.center(), Qt::RightButton);
    EXPECT_EQ(sent.requests.size(), 1) << "only the left button lets go";
}

TEST_F(ZoomPicker, OneToOneSendsOneHundredAndMovesTheTrackbar)
{
    // Any value other than 100 will do here; it makes the jump back to 100 visible.
    picker.trackbar().setValue(37);
    picker.oneToOneButton().click();
    EXPECT_EQ(picker.Position(), 100);
    EXPECT_EQ(sent.requests, QStringList{QStringLiteral("<RequestType>Zoom</RequestType><Z>100</Z>")});
}

TEST_F(ZoomPicker, FollowsTheCurrentCardWindow)
{
    picker.trackbar().setValue(80);
    // Without a card window the call returns false and the trackbar keeps its place.
    EXPECT_FALSE(picker.SyncFromActiveCard()) << "no card window";
    EXPECT_EQ(picker.Position(), 80);
    // The position is the zoom times 100, held between 1 and 200: 0.333 gives 33, 0.004 would be 0
    // and becomes 1, and 20.0 would be 2000 and becomes 200.
    const struct { double zoom; int position; } cases[] = {
        {1.5, 150}, {0.333, 33}, {1.0, 100}, {0.0, 1}, {0.004, 1}, {20.0, 200}, {-3.0, 1},
    };
    for (const auto &c : cases) {
        cardZoom = c.zoom;
        EXPECT_TRUE(picker.SyncFromActiveCard());
        EXPECT_EQ(picker.Position(), c.position) << c.zoom;
    }
    EXPECT_TRUE(sent.requests.isEmpty()) << "following the card asks for nothing";
}

// --- idea width picker

namespace {
QString ideaWidth(int w)
{
    return QStringLiteral("<RequestType>ChangeIdeaWidth</RequestType><W>%1</W>").arg(w);
}
} // namespace

// Setting the width from outside moves the trackbar and the text field together and sends nothing,
// since a request would change the very idea being shown. A width of -1 is shown as 0.
TEST(DlgPickIdeaWidth, ShowsTheEditedIdeasWidth)
{
    SentRequests sent;
    DlgPickIdeaWidth picker(sent.sender());
    EXPECT_EQ(picker.trackbar().minimum(), 0);
    EXPECT_EQ(picker.trackbar().maximum(), 1000);
    EXPECT_EQ(picker.Position(), 0);
    EXPECT_TRUE(picker.SetWidth(345));
    EXPECT_EQ(picker.Position(), 345);
    EXPECT_EQ(picker.widthEdit().text(), QStringLiteral("345"));
    EXPECT_TRUE(picker.SetWidth(-1));
    EXPECT_EQ(picker.Position(), 0);
    EXPECT_EQ(picker.widthEdit().text(), QStringLiteral("0"));
    EXPECT_TRUE(sent.requests.isEmpty());
}

// In the table -1 means that nothing is sent. The typed width has to be above 10, so 10 is refused
// and 11 accepted; 1500 is cut to the trackbar's maximum of 1000, and blanks around a number are
// ignored.
TEST(DlgPickIdeaWidth, EnterSendsTypedWidthsAboveTenWithinTheTrackbar)
{
    const struct { const char *typed; int sent; } cases[] = {
        {"8", -1}, {"10", -1}, {"11", 11}, {"1500", 1000}, {" 250 ", 250}, {"abc", -1}, {"", -1}, {"-40", -1},
    };
    for (const auto &c : cases) {
        SentRequests sent;
        DlgPickIdeaWidth picker(sent.sender());
        // A start at 60 tells a refused entry, which leaves the trackbar at 60, from one taken as
        // 0.
        picker.SetWidth(60);
        picker.widthEdit().setText(QString::fromLatin1(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&picker.widthEdit(), &enter);
        if (c.sent < 0) {
            EXPECT_TRUE(sent.requests.isEmpty()) << c.typed;
            EXPECT_EQ(picker.Position(), 60) << c.typed;
        } else {
            EXPECT_EQ(sent.requests, QStringList{ideaWidth(c.sent)}) << c.typed;
            EXPECT_EQ(picker.Position(), c.sent) << c.typed;
        }
    }
}

TEST(DlgPickIdeaWidth, ResetAndTrackbarSendThePosition)
{
    SentRequests sent;
    DlgPickIdeaWidth picker(sent.sender());
    picker.resize(320, 80);
    picker.show();
    picker.SetWidth(420);
    // One page is 50, so Page Up goes from 420 to 470. The reset then sends 0, and the list shows
    // one request for each action.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker.trackbar(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker.trackbar(), &release);
    picker.resetButton().click();
    EXPECT_EQ(picker.resetButton().text(), QStringLiteral("Reset To Auto/Default Sizing"));
    EXPECT_EQ(sent.requests, (QStringList{ideaWidth(470), ideaWidth(0)}));
    EXPECT_EQ(picker.Position(), 0);
}

// --- line width picker

TEST(DlgPickWidth, NineteenSamplesOfGrowingWidthAndGap)
{
    SentRequests sent;
    DlgPickWidth picker(sent.sender());
    const Drawing &d = picker.canvas().drawing();
    ASSERT_EQ(d.count(), DlgPickWidth::kSampleCount);
    // The heights at which the samples lie. The gaps widen from 12 between the first two to 82
    // between the last two, leaving room for the thicker lines.
    const int ys[] = {5, 17, 33, 53, 78, 106, 139, 175, 216, 261, 310, 363, 420, 482, 547, 617, 690, 768, 850};
    for (int i = 0; i < d.count(); ++i) {
        const CanvasObject &line = d.at(i);
        EXPECT_EQ(line.type, kTypeLine);
        EXPECT_EQ(line.points, (QList<QPoint>{QPoint(0, ys[i]), QPoint(1000, ys[i])})) << i;
        // The width is the index plus one, so the sample at height 78, index 4, is 5 wide. The
        // click test below relies on this.
        EXPECT_FLOAT_EQ(line.attr.lineWidth, float(i + 1));
        EXPECT_EQ(line.attr.lineColor, 0u);
        EXPECT_EQ(line.attr.flags, 7);
    }
    EXPECT_EQ(picker.canvas().GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(picker.canvas().GetRedraw());
}

TEST(DlgPickWidth, ClickOnASampleSendsItsWidth)
{
    SentRequests sent;
    DlgPickWidth picker(sent.sender());
    picker.resize(200, 300);
    picker.show();
    // The heights are those of the samples in the test above: 78 belongs to width 5 and 216 to
    // width 9. The click at 66 lies 13 below one line and 12 above the next, hits neither and
    // sends nothing.
    click(picker.view(), {120, 78});
    click(picker.view(), {120, 66}); // between the samples of 4 and 5
    click(picker.view(), {120, 216});
    EXPECT_EQ(sent.requests, (QStringList{QStringLiteral("<RequestType>ChangeLineWidth</RequestType><W>5.000000</W>"),
                                          QStringLiteral("<RequestType>ChangeLineWidth</RequestType><W>9.000000</W>")}));
}

// --- colour palette

class ColorPicker : public ::testing::Test
{
protected:
    platform::ScopedRecordingUi ui; // an unusable palette tells the learner
    QString folder = testenv::freshFolder(QStringLiteral("palette"));
    // A member, not a constant, so that a test can point it elsewhere before calling open().
    QString file = folder + QStringLiteral("ColorPallete.ocx");
    SentRequests sent;
    QList<QPair<QString, COLORREF>> settings;

    // Opens a picker on the fixture's current file and records both callbacks in sent and
    // settings. Several pickers may be opened one after the other in a test; they share these
    // lists, so a test that counts has to clear them in between.
    std::unique_ptr<DlgPickColor> open(const QString &popup = QStringLiteral("fPickerFillColor"), int width = 240)
    {
        auto picker = std::make_unique<DlgPickColor>(
            sent.sender(), [this](const QString &key, COLORREF c) { settings.append({key, c}); }, file);
        picker->setPopupType(popup);
        picker->resize(width, 300);
        picker->show();
        return picker;
    }

    // Clicks the object at `position` (1-based) in the middle of its bounds.
    static void clickPosition(DlgPickColor &picker, int position)
    {
        // Positions 1 to 3 are Recent, Add and Delete, and position 4 is the first swatch, at
        // index 3. toView turns the middle of the bounds into pixels, so the click lands right at
        // any display scale.
        const Bounds b = picker.canvas().drawing().at(position - 1).bounds;
        click(picker.view(), picker.view().toView(QPointF((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0)));
    }

    // A palette file of the three controls alone, for the cases that count
    // swatches from none.
    void writeBarePalette()
    {
        // Starts from whatever open() shows, the default palette or the file of an earlier round.
        // Deleting index 3 until three objects are left works because the later ones move down
        // each time.
        auto picker = open();
        platform::CMetaDraw &c = picker->canvas();
        while (c.drawing().count() > 3)
            c.DeleteObject(c.drawing().at(3).handle);
        ASSERT_TRUE(c.SaveObjects(file, kSaveAll, kFormatDrawing));
    }

    static QString textAt(DlgPickColor &picker, int position)
    {
        return picker.canvas().drawing().at(position - 1).text;
    }
};

// The first three objects are the controls, and the swatches follow from index 3 on. The order
// matters, as positions and indexes throughout these tests count on it.
TEST_F(ColorPicker, WithoutAFileTheDefaultPaletteIsBuiltAndNotSaved)
{
    auto picker = open();
    const Drawing &d = picker->canvas().drawing();
    const QList<COLORREF> &starters = DlgPickColor::starterColors();
    ASSERT_EQ(d.count(), 3 + starters.size());
    EXPECT_EQ(d.at(0).tagName, QStringLiteral("Recent"));
    EXPECT_EQ(d.at(0).bounds, (Bounds{8, 8, 75, 75}));
    EXPECT_EQ(d.at(0).attr.fillColor, 0u);
    EXPECT_FLOAT_EQ(d.at(0).attr.lineWidth, 1.3f);
    EXPECT_EQ(d.at(1).tagName, QStringLiteral("Add"));
    EXPECT_EQ(d.at(1).text, QStringLiteral(" Add "));
    EXPECT_EQ(d.at(1).bounds, (Bounds{100, 16, 175, 58}));
    EXPECT_EQ(d.at(2).tagName, QStringLiteral("Delete"));
    EXPECT_EQ(d.at(2).text, QStringLiteral(" Delete-Off "));
    EXPECT_EQ(d.at(2).bounds, (Bounds{183, 16, 258, 58}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.at(i).attr.flags, 7);
    // Swatches to choose from, among them the fill a new idea starts with.
    EXPECT_EQ(picker->swatchColors(), starters);
    EXPECT_GE(starters.size(), 12);
    EXPECT_TRUE(starters.contains(COLORREF(InstanceData().IdeaBGFillColor)));
    // A set drops duplicates, so equal sizes mean that no starter colour occurs twice.
    EXPECT_EQ(std::set<COLORREF>(starters.begin(), starters.end()).size(), size_t(starters.size()));
    // The first swatch is a square of 50 at (8, 88). The later tests derive the others from it in
    // steps of 58: 50 for the square and 8 for the gap.
    EXPECT_EQ(d.at(3).bounds, (Bounds{8, 88, 58, 138}));
    EXPECT_EQ(d.at(3).attr.flags, 7);
    EXPECT_FLOAT_EQ(d.at(3).attr.lineWidth, 0.1f);
    // Merely opening the picker must not create a file; one is written when a colour is added.
    EXPECT_FALSE(QFile::exists(file));
}

// The grid holds the visible width times 0.043103445 columns at the
// palette's zoom 1 (four to a 100-pixel popup), and at least one.
TEST_F(ColorPicker, ColumnsFollowTheVisibleWidth)
{
    // Without swatches, so that no scroll bar narrows the view.
    writeBarePalette();
    // Inside a host, so that no window minimum gets in the way.
    QWidget host;
    host.resize(800, 400);
    auto picker = open();
    // The host now owns the picker as a child as well. The unique_ptr is declared after the host
    // and so is destroyed first, which takes the picker off the host's list before the host clears
    // it.
    picker->setParent(&host);
    host.show();
    QScrollArea *scroll = picker->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The product is cut, not rounded: 46 gives 1.98 and so 1 column, 47 gives 2.03 and so 2, and
    // 580 gives just under 25 and so 24. Zoom 2 halves the 10.3 of width 240 to 5, and 20 pixels
    // would give 0 but are held at 1.
    const struct { int width; float zoom; int columns; } cases[] = {
        {20, 1, 1}, {46, 1, 1}, {47, 1, 2}, {100, 1, 4}, {240, 1, 10}, {580, 1, 24}, {240, 2, 5}, {100, 0.5f, 8},
    };
    for (const auto &c : cases) {
        picker->canvas().SetZoom(c.zoom);
        picker->setGeometry(0, 0, c.width, 300);
        // Columns depend on the viewport, so a frame or scroll bar taking some of the width would
        // make the expected numbers wrong.
        ASSERT_EQ(scroll->viewport()->width(), c.width);
        EXPECT_EQ(picker->Columns(), c.columns) << c.width << " at zoom " << c.zoom;
    }
}

// A popup 100 pixels wide shows four columns of swatches 20 pixels square,
// 23.2 pixels apart, the fifth swatch on the second row: the palette is
// drawn at 0.4 pixels to its unit.
TEST_F(ColorPicker, APopupAHundredPixelsWideShowsFourColumnsOfSmallSwatches)
{
    writeBarePalette();
    auto picker = open(QStringLiteral("fPickerFillColor"), 100);
    const QList<COLORREF> colours = {rgb(255, 0, 0), rgb(0, 128, 0), rgb(0, 0, 255), rgb(200, 200, 0), rgb(1, 2, 3)};
    // The colours are queued first and placed together by TakeAddedColors; until then the palette
    // does not change.
    for (COLORREF c : colours)
        picker->QueueAddedColor(c);
    picker->TakeAddedColors();
    ASSERT_EQ(picker->Columns(), 4);
    const QImage shot = picker->view().grab().toImage();
    const auto colourAt = [&](double x, double y) {
        const QRgb p = shot.pixel(int(x), int(y));
        return rgb(qRed(p), qGreen(p), qBlue(p));
    };
    for (int k = 0; k < colours.size(); ++k) {
        // The first swatch starts at 8 * 0.4 = 3.2, is 20 pixels wide and the next starts 23.2
        // further on. An offset of 10 is therefore its middle and 21.5 falls into the gap of 3.2.
        // The fifth, k = 4, is back at the left with its top at 146 * 0.4 = 58.4.
        const double left = (8 + 58 * (k % 4)) * 0.4;
        const double top = (88 + 58 * (k / 4)) * 0.4;
        EXPECT_EQ(colourAt(left + 10, top + 10), colours[k]) << "the middle of swatch " << k;
        EXPECT_NE(colourAt(left + 21.5, top + 10), colours[k]) << "the gap right of swatch " << k;
    }
}

// At the swatches' 0.4 pixels to the unit the two texts are drawn in the
// program's own font size, whole, beside "Recent" and above the swatches;
// a click where a text shows is a click on it.
TEST_F(ColorPicker, TheTextsAreDrawnReadableAndWhole)
{
    auto picker = open(QStringLiteral("fPickerFillColor"), 220);
    const int readable = QFontInfo(picker->font()).pixelSize();
    ASSERT_GE(readable, 9);
    const QImage shot = picker->view().grab().toImage();
    // The header ends where the first swatch begins, at 88 units. "Recent" ends at 75 units, and
    // two pixels more keep its edge out of the search for dark pixels.
    const int gridTop = int(88 * DlgPickColor::kDisplayScale);
    const int recentRight = int(75 * DlgPickColor::kDisplayScale) + 2;
    // The dark pixels of the texts: the header right of "Recent".
    QRect ink;
    for (int y = 0; y < gridTop - 1; ++y)
        for (int x = recentRight; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // " Delete-Off ": a capital D and an f as tall as the font makes them,
    // and the two texts as wide as they are at that size.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(readable);
    const QFontMetrics metrics(font);
    // One pixel is allowed for edges that antialiasing leaves lighter than the threshold.
    EXPECT_GE(ink.height(), metrics.capHeight() - 1) << "the texts are " << ink.height() << " pixels tall";
    EXPECT_GE(ink.width(), metrics.horizontalAdvance(QStringLiteral("Add")) + metrics.horizontalAdvance(QStringLiteral("Delete-Off")));
    // Ink in the very last column would suggest that the text runs on beyond the view.
    EXPECT_LT(ink.right(), shot.width() - 1) << "nothing cut at the right";
    const QList<CanvasPadView::Label> labels = picker->view().labels();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_FALSE(labels[0].box.intersects(labels[1].box));
    for (const CanvasPadView::Label &label : labels) {
        EXPECT_GE(label.box.height(), metrics.height());
        EXPECT_LE(label.box.bottom(), gridTop) << "above the swatches";
    }
    // The right end of " Delete-Off ", past its object's bounds.
    const QRect deleteBox = labels[1].box;
    ASSERT_GT(deleteBox.right(), picker->view().toView(QPointF(258, 58)).x());
    click(picker->view(), QPoint(deleteBox.right() - 3, deleteBox.center().y()));
    EXPECT_TRUE(picker->deleteMode());
}

TEST_F(ColorPicker, AddedColoursBecomeSwatchesAreSavedAndComeBack)
{
    writeBarePalette();
    {
        auto picker = open(QStringLiteral("fPickerFillColor"), 100);
        const COLORREF colours[] = {rgb(255, 0, 0), rgb(0, 128, 0), rgb(0, 0, 255), rgb(200, 200, 0), rgb(1, 2, 3)};
        for (COLORREF c : colours)
            picker->QueueAddedColor(c);
        // A COLORREF has red in the lowest byte, then green, then blue: rgb(0, 128, 0) is 128 *
        // 256 = 32768, and rgb(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 = 197121.
        EXPECT_EQ(picker->PendingColors(), QStringLiteral("<C>255</C><C>32768</C><C>16711680</C><C>51400</C><C>197121</C>"));
        picker->TakeAddedColors();
        // Taking the colours empties the queue, so a second call would add nothing. The last one
        // taken becomes the recent colour.
        EXPECT_TRUE(picker->PendingColors().isEmpty());
        EXPECT_EQ(picker->swatchColors(), (QList<COLORREF>(std::begin(colours), std::end(colours))));
        EXPECT_EQ(picker->recentColor(), rgb(1, 2, 3));
        ASSERT_EQ(picker->Columns(), 4);
        const Drawing &d = picker->canvas().drawing();
        EXPECT_EQ(d.at(3).bounds, (Bounds{8, 88, 58, 138}));
        // The fourth swatch starts at 8 + 3 * 58 = 182. The fifth goes back to 8 and down to 88 +
        // 58 = 146.
        EXPECT_EQ(d.at(6).bounds, (Bounds{182, 88, 232, 138}));
        EXPECT_EQ(d.at(7).bounds, (Bounds{8, 146, 58, 196})) << "the fifth swatch starts the second row";
        EXPECT_EQ(d.at(7).attr.flags, 7);
        EXPECT_FLOAT_EQ(d.at(7).attr.lineWidth, 0.1f);
    }
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ColorPallete.ocx")})
        << "no temporary file is left beside the palette";

    // The first picker is gone, so these swatches can come only from the file. At 50 pixels there
    // is room for two columns, which puts the third swatch, index 5, on the second row.
    auto again = open(QStringLiteral("fPickerFillColor"), 50);
    EXPECT_EQ(again->swatchColors(),
              (QList<COLORREF>{rgb(255, 0, 0), rgb(0, 128, 0), rgb(0, 0, 255), rgb(200, 200, 0), rgb(1, 2, 3)}));
    EXPECT_EQ(again->canvas().drawing().at(5).bounds, (Bounds{8, 146, 58, 196})) << "laid out for two columns";
}

TEST_F(ColorPicker, AColourAlreadyInThePaletteAddsNothingAndWritesNothing)
{
    writeBarePalette();
    auto picker = open();
    picker->QueueAddedColor(rgb(9, 9, 9));
    picker->TakeAddedColors();
    // With the file gone, any write by the second attempt would bring it back, which is how the
    // check below notices one.
    ASSERT_TRUE(QFile::remove(file));
    picker->QueueAddedColor(rgb(9, 9, 9));
    picker->TakeAddedColors();
    EXPECT_EQ(picker->swatchColors().size(), 1);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ColorPicker, ASwatchSetsRecentTheSettingOfThePopupAndAsksForTheColour)
{
    const struct { const char *popup; const char *setting; } cases[] = {
        {"fPickerTextColor", "TextFontColor"},
        {"fPickerIdeaColor", "IdeaBGFillColor"},
        {"fPickerLineColor", "EnhancementLineColor"},
        {"fPickerFillColor", "EnhancementFillColor"},
    };
    for (const auto &c : cases) {
        // The file still holds the two colours of the round before, so it is stripped to the
        // controls again. Otherwise they would count as duplicates.
        writeBarePalette();
        sent.requests.clear();
        settings.clear();
        auto picker = open(QString::fromLatin1(c.popup));
        picker->QueueAddedColor(rgb(10, 20, 30));
        // The second colour becomes Recent when the queue is taken. The click on the first swatch
        // therefore has something to change, and the check on the recent colour cannot pass by
        // itself.
        picker->QueueAddedColor(rgb(40, 50, 60));
        picker->TakeAddedColors();
        clickPosition(*picker, 4);
        EXPECT_EQ(picker->recentColor(), rgb(10, 20, 30)) << c.popup;
        EXPECT_EQ(settings, (QList<QPair<QString, COLORREF>>{{QString::fromLatin1(c.setting), rgb(10, 20, 30)}}));
        EXPECT_EQ(sent.requests, QStringList{QStringLiteral("<RequestType>Color</RequestType><ColorPopupType>%1</ColorPopupType>")
                                                 .arg(QString::fromLatin1(c.popup))});
    }
}

// Delete is a mode that stays on from click to click, and the steps below build on each other:
// switch it on, remove a swatch, leave it through Recent, switch it on again and leave it through
// Add.
TEST_F(ColorPicker, AddAsksForANewColourAndDeleteModeRemovesSwatchesWithoutSaving)
{
    writeBarePalette();
    auto picker = open(QStringLiteral("fPickerLineColor"));
    for (COLORREF c : {rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0)})
        picker->QueueAddedColor(c);
    picker->TakeAddedColors();
    // The bytes of the palette with its three swatches, kept to show that a deletion does not
    // touch the file.
    const QByteArray saved = pickerFileBytes(file);

    clickPosition(*picker, 3);
    EXPECT_TRUE(picker->deleteMode());
    EXPECT_EQ(textAt(*picker, 3), QStringLiteral(" Delete-ON "));
    // Position 5 is the second swatch, rgb(2, 0, 0). In delete mode the click removes it and
    // neither sets a colour nor sends a request, as the two checks on empty lists show.
    clickPosition(*picker, 5);
    EXPECT_EQ(picker->swatchColors(), (QList<COLORREF>{rgb(1, 0, 0), rgb(3, 0, 0)}));
    // The third swatch has moved up to index 4 and into the free place at 8 + 58 = 66.
    EXPECT_EQ(picker->canvas().drawing().at(4).bounds, (Bounds{66, 88, 116, 138})) << "laid out again";
    EXPECT_EQ(pickerFileBytes(file), saved) << "a deletion is saved with the next added colour";
    EXPECT_TRUE(settings.isEmpty());
    EXPECT_TRUE(sent.requests.isEmpty());

    clickPosition(*picker, 1);
    EXPECT_FALSE(picker->deleteMode()) << "Recent turns the mode off";
    EXPECT_EQ(picker->swatchColors().size(), 2);
    EXPECT_EQ(textAt(*picker, 3), QStringLiteral(" Delete-Off "));

    clickPosition(*picker, 3);
    ASSERT_TRUE(picker->deleteMode());
    // Add also ends delete mode and still sends its request, so the next click on a swatch chooses
    // it and does not delete it.
    clickPosition(*picker, 2);
    EXPECT_FALSE(picker->deleteMode());
    EXPECT_EQ(sent.requests,
              QStringList{QStringLiteral("<RequestType>AddColor</RequestType><ColorReferringTo>fPickerLineColor</ColorReferringTo>")});

    picker->QueueAddedColor(rgb(4, 0, 0));
    picker->TakeAddedColors();
    // Adding a colour writes the whole palette, so the earlier deletion reaches the file now: 1, 3
    // and 4 come back, and 2 does not.
    auto again = open();
    EXPECT_EQ(again->swatchColors(), (QList<COLORREF>{rgb(1, 0, 0), rgb(3, 0, 0), rgb(4, 0, 0)}));
}

TEST_F(ColorPicker, UnusablePaletteFilesGiveTheDefaultPalette)
{
    // Opens a picker and drops it again without adding a colour, so the file at the path is still
    // there for the checks and cases that follow.
    const auto expectDefault = [&](const char *what) {
        auto picker = open();
        EXPECT_EQ(picker->swatchColors(), DlgPickColor::starterColors()) << what;
    };
    QFile garbage(file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a drawing at all");
    garbage.close();
    expectDefault("garbage");

    // A drawing, but not a palette: its first objects are not the controls.
    {
        // Three objects, as many as there are controls, so their number alone does not give the
        // file away; the picker has to look at what they are.
        platform::CMetaDraw other;
        other.AddObject(kTypeRectangle, 0, 0, 10, 10);
        other.AddObject(kTypeRectangle, 0, 0, 10, 10);
        other.AddObject(kTypeRectangle, 0, 0, 10, 10);
        ASSERT_TRUE(other.SaveObjects(file, kSaveAll, kFormatDrawing));
    }
    expectDefault("a drawing without the controls");

    EXPECT_TRUE(QFileInfo(file).isFile()) << "an unreadable palette is left as it is until a colour is added";
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged")));
    ASSERT_TRUE(QFile::remove(file));
    // Creates a folder under the palette's own name, so the path exists but cannot be read as a
    // file.
    ASSERT_TRUE(QDir().mkpath(file));
    expectDefault("a folder");
    ASSERT_TRUE(QDir().rmdir(file));

    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. The picker has to look at the kind of file before opening it, or the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    expectDefault("a pipe (never opened, so nothing hangs)");
    QFile::remove(file);
}

// A palette file that cannot be read is left as it is while the standard
// colours are shown, and kept as "ColorPallete.ocx.damaged" only before the
// next colour is saved; the learner is told once which file it was, and
// where it went. One that is no regular file is never written over.
TEST(ColorPaletteKept, AnUnreadablePaletteIsKeptAsideBeforeANewColourIsSaved)
{
    platform::ScopedRecordingUi ui;
    // The bytes of a valid drawing that is not a palette. They are made once in a folder of their
    // own, so that every case can write its bytes in the same way.
    QByteArray foreign;
    {
        const QString scratch = testenv::freshFolder(QStringLiteral("palette-foreign")) + QStringLiteral("x.ocx");
        platform::CMetaDraw other;
        other.AddObject(kTypeRectangle, 0, 0, 10, 10);
        ASSERT_TRUE(other.SaveObjects(scratch, kSaveAll, kFormatDrawing));
        QFile f(scratch);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        foreign = f.readAll();
    }
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool pipe;
    } cases[] = {
        {"damaged", QByteArray("QBD\x01 cut", 9), false},
        {"empty", QByteArray(), false},
        {"foreign", foreign, false},
        {"pipe", QByteArray(), true},
    };
    for (const auto &c : cases) {
        // The boxes of the case before are dropped, because the whole list is compared at the end
        // of each round.
        ui->clear();
        const QString file = testenv::freshFolder(QStringLiteral("palette-kept-") + QLatin1String(c.name))
            + QStringLiteral("ColorPallete.ocx");
        if (c.pipe) {
            ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        const QString kept = file + QStringLiteral(".damaged");
        // Two pickers are opened one after the other on the same path. In the pipe's case the
        // second meets an unreadable file again, yet the expected list stays at two boxes, so the
        // learner is not told over again.
        for (int popup = 0; popup < 2; ++popup) {
            // Both callbacks are empty, so the click on a swatch below also shows that the picker
            // manages without them.
            DlgPickColor picker({}, {}, file);
            if (popup == 0) {
                // Opened and used without a new colour: the file is as it was.
                picker.canvas().SetCurrentNo(4);
                picker.OnSwatchClick(picker.canvas().GetCurrentHandle(), 4);
                EXPECT_FALSE(QFileInfo::exists(kept)) << c.name;
                if (!c.pipe) {
                    QFile f(file);
                    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
                    EXPECT_EQ(f.readAll(), c.bytes) << c.name;
                }
            }
            // The loop index makes the two colours differ, 0x123456 and 0x123457. An equal second
            // one would be a duplicate and would not be added.
            picker.QueueAddedColor(COLORREF(0x123456 + popup));
            picker.TakeAddedColors();
        }
        const QStringList expected = {
            QStringLiteral("The colour palette \"%1\" could not be read, so the standard colours are used. The file "
                           "is left as it is until a colour is added.")
                .arg(file),
            c.pipe ? QStringLiteral("The colour palette \"%1\" cannot be kept aside, so new colours are not saved over "
                                    "it.")
                         .arg(file)
                   : QStringLiteral("The unreadable colour palette was kept as \"%1\".").arg(kept),
        };
        EXPECT_EQ(ui->boxTexts(), expected) << c.name;
        if (c.pipe) {
            EXPECT_FALSE(QFileInfo::exists(kept)) << c.name;
            // The kind of file is asked from the system without opening it. The case then ends
            // with continue, since the reads below would block on a pipe.
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "written over";
            continue;
        }
        QFile k(kept);
        ASSERT_TRUE(k.open(QIODevice::ReadOnly)) << c.name;
        // The file kept aside must have the same bytes as before, so whatever can still be rescued
        // from it is not lost.
        EXPECT_EQ(k.readAll(), c.bytes) << c.name;
        // The new palette is a palette again: the starter swatches and both colours.
        DlgPickColor again({}, {}, file);
        // Starters plus two: the first picker saved the starter swatches with its colour, and the
        // second loaded that palette and added its own.
        EXPECT_EQ(again.swatchColors().size(), DlgPickColor::starterColors().size() + 2) << c.name;
    }
}

TEST_F(ColorPicker, APaletteThatCannotBeWrittenStillTakesTheColour)
{
    // The palette's folder is a plain file, so no save can succeed.
    const QString notAFolder = folder + QStringLiteral("plain");
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Has to happen before open(), which hands the current value of file to the picker.
    file = notAFolder + QStringLiteral("/ColorPallete.ocx");
    auto picker = open();
    picker->QueueAddedColor(rgb(7, 7, 7));
    picker->TakeAddedColors();
    // The swatch is added in memory even though saving it fails, so the colour can be used for as
    // long as the picker is open.
    EXPECT_EQ(picker->swatchColors(), DlgPickColor::starterColors() + QList<COLORREF>{rgb(7, 7, 7)});
    EXPECT_EQ(picker->recentColor(), rgb(7, 7, 7));
    EXPECT_TRUE(sent.requests.isEmpty()) << "the failure stays quiet";
}

TEST_F(ColorPicker, ALargePaletteLoadsAndLaysOutInOnePass)
{
    constexpr int kSwatches = 40000;
    writeBarePalette();
    {
        auto picker = open();
        platform::CMetaDraw &c = picker->canvas();
        for (int i = 0; i < kSwatches; ++i) {
            // All the rectangles are put on the same spot, so the rows checked below can come only
            // from the picker's own layout after loading. The two calls that follow act on the
            // object just added.
            c.AddObject(kTypeRectangle, 0, 0, 50, 50);
            c.SetFillColor(COLORREF(i));
            c.PutProperty84(7);
        }
        ASSERT_TRUE(c.SaveObjects(file, kSaveAll, kFormatDrawing));
    }
    auto picker = open(QStringLiteral("fPickerFillColor"), 580);
    ASSERT_EQ(picker->swatchColors().size(), kSwatches);
    // Asked from the picker, because the scroll bar such a long palette needs takes some of the
    // 580 pixels.
    const int columns = picker->Columns();
    const int last = kSwatches - 1;
    // Integer division gives the row of the last swatch, and the 3 steps over the controls that
    // come before the swatches.
    EXPECT_EQ(picker->canvas().drawing().at(last + 3).bounds.top, 88 + 58 * (last / columns));
    // As a number this is 16711679, far above the 0 to 39999 used for the swatches, so it is no
    // duplicate and has to be added.
    picker->QueueAddedColor(rgb(255, 255, 254));
    picker->TakeAddedColors();
    EXPECT_EQ(picker->swatchColors().size(), kSwatches + 1);
}

// --- pictures for a person to look at

TEST(Pickers, Screenshots)
{
    // A new folder has no palette file, so the picture starts from the default swatches and shows
    // the colours below added to them.
    const QString folder = testenv::freshFolder(QStringLiteral("shots"));
    DlgPickColor palette({}, {}, folder + QStringLiteral("ColorPallete.ocx"));
    const COLORREF colours[] = {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 160, 0), rgb(0, 0, 255),
                                rgb(255, 200, 0), rgb(128, 0, 128), rgb(0, 200, 200), rgb(120, 120, 120)};
    for (COLORREF c : colours)
        palette.QueueAddedColor(c);
    palette.TakeAddedColors();
    palette.resize(300, 250);
    palette.show();
    DlgPickWidth width({});
    width.resize(220, 300);
    width.show();
    DlgPickZoom zoom({}, {});
    zoom.resize(240, 32);
    zoom.show();
    DlgPickIdeaWidth ideaWidth({});
    ideaWidth.resize(340, 80);
    ideaWidth.SetWidth(300);
    ideaWidth.show();

    // The second round draws at two device pixels to each logical one, as on a high resolution
    // screen, under names of its own so that the first pictures are kept.
    for (qreal ratio : {1.0, 2.0}) {
        const QString suffix = ratio > 1 ? QStringLiteral("-ratio2") : QString();
        EXPECT_FALSE(testenv::saveScreenshot(palette, QStringLiteral("picker-colour") + suffix, ratio).isEmpty());
        EXPECT_FALSE(testenv::saveScreenshot(width, QStringLiteral("picker-width") + suffix, ratio).isEmpty());
        EXPECT_FALSE(testenv::saveScreenshot(zoom, QStringLiteral("picker-zoom") + suffix, ratio).isEmpty());
        EXPECT_FALSE(testenv::saveScreenshot(ideaWidth, QStringLiteral("picker-idea-width") + suffix, ratio).isEmpty());
    }
    palette.canvas().SetZoom(2);
    // The number of columns depends on the zoom, so the swatches are laid out again. The line
    // samples keep their places, and their view just has to be told to redraw.
    palette.refreshSwatches();
    width.canvas().SetZoom(2);
    width.view().drawingChanged();
    EXPECT_FALSE(testenv::saveScreenshot(palette, QStringLiteral("picker-colour-zoom2")).isEmpty());
    EXPECT_FALSE(testenv::saveScreenshot(width, QStringLiteral("picker-width-zoom2")).isEmpty());
}
