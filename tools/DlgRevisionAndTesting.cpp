/*
 * Builds and runs the pane from which a learner starts tests and reads the study figures: buttons
 * on top, the progress graph below them, the statistics at the bottom. The handlers hold little of
 * their own; they read the mode and the schedule from the controller, adjust the buttons and send
 * requests for the work other windows must do. A change in the study record starts a zero-length
 * timer that refills the statistics, while three longer timers watch for inactivity, step an
 * automatic test and dispose of the expanded graph. Most handler bodies run inside guarded() with
 * a place number. The buttons, view and statistics panel must exist before the first resize event,
 * which uses them without null tests.
 */
#include "tools/DlgRevisionAndTesting.h"

#include "controller/CardWindowTargets.h"
#include "controller/PaneHost.h"
#include "controller/WindowSlots.h"
#include "controller/ProgramController.h"
#include "controller/TestSubmodes.h"
#include "editor/CImageButton.h"
#include "model/Card.h"
#include "model/Requests.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QGridLayout>
#include <QScreen>
#include <QScrollBar>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <limits>
#include <utility>

using namespace platform;

namespace {

// Null when the controller has no window registry or the registry has no current card window, so
// callers must test the result.
CardWindowTargets *currentCardWindow(const ProgramController &controller)
{
    const WindowSlots *windows = controller.Windows();
    return windows ? windows->CurrentCardWindow() : nullptr;
}

// Numbers handed to guarded() to tell its bodies apart. Drawing and clicking the graph share
// kPlaceGraph, and the three timer handlers share kPlaceTimer.
constexpr int kPlaceOptions = 399;
constexpr int kPlaceTestNextDue = 177;
constexpr int kPlaceUnseen = 537;
constexpr int kPlaceStopAutoShow = 546;
constexpr int kPlaceTestModeButtons = 518;
constexpr int kPlaceDueColour = 512;
constexpr int kPlaceGraph = 195;
constexpr int kPlaceForce = 519;
constexpr int kPlaceAutoComplete = 520;
constexpr int kPlaceRefresh = 521;
constexpr int kPlaceReset = 522;
constexpr int kPlaceLimitations = 523;
constexpr int kPlaceTimer = 524;
constexpr int kPlaceStats = 525;

constexpr int kModeTesting = ProgramController::Testing;
constexpr int kModeNavigation = ProgramController::Navigation;
// A COLORREF keeps blue in the high byte and red in the low one, so this is red 255, green 240,
// blue 240: a pale pink, not a pale blue.
constexpr COLORREF kTimeToReviseBackground = 0xF0F0FF;

} // namespace

// Describes the estimate that RefreshStats works out from the average time per item and the number
// of items due.
const QString DlgRevisionAndTesting::kLimitationsText = QStringLiteral(
    "\n\tThe calculation 'Time to Revise Outstanding Items' is the time required for you to\n\tgo over ONCE, all the "
    "outstanding items.\n\n\tThis is something of an indication of how long it is likely to take you to learn "
    "the\n\tmaterial, but will tend to be an underestimate depending particularly on the following\n\t2 "
    "factors.\t\n\n\t1. What Percentage you forget. A typical user will be able to recall about 90% of the\n\titems "
    "if revised on time, and so will have to re-revise only about 10% at an earlier \n\ttime interval.\n\n"
    "\tThe more overdue the items are, the lower the percentage you will remember, and the\n\tfurther off the "
    "estimate will be.\n\n\t2. Short intervals. When the intervals are short, some items will fall due again\n\t"
    "before you have completed the first pass over all of them.\n\n");

DlgRevisionAndTesting::DlgRevisionAndTesting(ProgramController &controller, Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_hooks(std::move(hooks))
    , m_canvas(std::make_unique<CMetaDraw>())
    , m_columns(std::make_unique<DlgStudyProgressGraph::Columns>())
{
    setWindowTitle(kDockName);
    m_columns->fill(0);
    // Made again, the window shows the test due at once.
    m_dueColour = m_controller.schedule().NextDueColour();
    BuildButtons();
    // The view is given a bare pointer to the canvas, which m_canvas owns; the destructor
    // therefore has to remove the view first.
    m_view = new canvas::CanvasView(m_canvas.get(), this);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    DlgStudyProgressGraph::setUpGraphCanvas(*m_canvas);
    // The graph is drawn to its view's size: drawn while the pane was not
    // yet laid out (at start-up), it would stay a blank strip until Refresh.
    m_view->viewport()->installEventFilter(this);
    // The click handler uses no position from its own signal, so each move stores the point here
    // and OnGraphClick tests the last one stored.
    connect(m_canvas.get(), &CMetaDraw::MouseMove, this, [this](int button, int, int x, int y) {
        m_lastButton = button;
        m_lastPoint = QPoint(x, y);
    });
    connect(m_canvas.get(), &CMetaDraw::Click, this, [this] { OnGraphClick(); });
    buildStatistics();

    // The limit is copied once here. Both the timer's period and the break test in
    // onInactivityTimer work from this copy, which keeps the two in step.
    m_threshold = m_controller.folders().Settings().stats.inactivityLimit;
    connect(&m_inactivityTimer, &QTimer::timeout, this, [this] { onInactivityTimer(); });
    connect(&m_autoStepTimer, &QTimer::timeout, this, [this] { onAutoStepTimer(); });
    connect(&m_graphReaperTimer, &QTimer::timeout, this, [this] { onGraphReaperTimer(); });
    m_inactivityTimer.start(inactivityPeriodMs(m_threshold));
    // A mark or the end of a test changes the record; the panel follows at
    // once (after the change has finished), not on the next inactivity tick.
    m_statsRefresh.setSingleShot(true);
    // With a zero interval the timer fires when control is back in the event loop. Several changes
    // made in one go only restart it, so they cost a single refresh.
    m_statsRefresh.setInterval(0);
    connect(&m_statsRefresh, &QTimer::timeout, this, [this] { RefreshStats(); });
    // The listener holds a bare `this` inside an object the window does not own, which is why the
    // destructor takes it out again.
    m_controller.schedule().Timer().setChangeListener([this] { m_statsRefresh.start(); });
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Comes last because a resize leads to resizeEvent, which uses the button panel, the view and
    // the statistics panel directly.
    resize(sizeHint());
}

DlgRevisionAndTesting::~DlgRevisionAndTesting()
{
    // First of all, so that no change reported during the teardown can start a timer of a
    // half-destroyed window.
    m_controller.schedule().Timer().setChangeListener({});
    m_graphReaperTimer.stop();
    // The expanded graph was constructed with m_view, so it goes before the view does. Deleting
    // null is harmless when none was opened.
    delete m_expanded.data();
    // The view goes before its canvas, and tells nothing on its way.
    if (m_view)
        m_view->viewport()->removeEventFilter(this);
    // m_view is already null while the view's destructor runs, so the null test in eventFilter
    // holds for late events. Left to QWidget, the view would be destroyed as a child only after
    // the members, the canvas among them, were gone.
    delete std::exchange(m_view, nullptr);
}

// Fills in only a hook the owner left empty. The lambda keeps a reference to `host`, so the host
// has to live as long as the Testing Options button can be pressed.
void DlgRevisionAndTesting::connectTo(PaneHost &host)
{
    if (!m_hooks.showTestingOptions) {
        // The options sheet is the host's; it says so when it has none.
        m_hooks.showTestingOptions = [&host] { host.ShowOptionsSheet(false); };
    }
    RefreshAll();
}

QSize DlgRevisionAndTesting::sizeHint() const { return QSize(320, 560); }

// A thirtieth of the limit, in whole seconds and at least one, so that inactivity is noticed soon
// after the limit passes. A limit of 300 s gives 10000 ms; 20 s divides to 0 and is raised to 1000
// ms; the largest limit would give 143165576000 ms and is cut to the largest int.
int DlgRevisionAndTesting::inactivityPeriodMs(std::uint32_t thresholdSeconds)
{
    // 64 bits: a threshold of years must not wrap into a negative period.
    const std::int64_t ms = std::max<std::int64_t>(thresholdSeconds / 30, 1) * 1000;
    return int(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

// --- building

CImageButton *DlgRevisionAndTesting::AddButton(int id, const QString &caption, bool check)
{
    // The button is registered under its id, where Button() looks it up, but it is not placed: the
    // caller has to add it to the grid.
    auto *button = new CImageButton(caption, m_buttonPanel);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->SetCheckMode(check);
    m_buttons[id] = button;
    return button;
}

void DlgRevisionAndTesting::BuildButtons()
{
    m_buttonPanel = new QWidget(this);
    auto *grid = new QGridLayout(m_buttonPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    CImageButton *testNext = AddButton(kTestNextDue, QStringLiteral("TEST Next Due"), false);
    CImageButton *force = AddButton(kForceStartTest, QStringLiteral("Force Start Test"), true);
    CImageButton *autoComplete = AddButton(kAutoComplete, QStringLiteral("Auto\nComplete"), true);
    CImageButton *refresh = AddButton(kRefresh, QStringLiteral("Refresh \r\n(Graph and Info)"), false);
    CImageButton *reset = AddButton(kResetTimer, QStringLiteral("Reset Timer \r\n(Stats / Info)"), false);
    CImageButton *options = AddButton(kTestingOptions, QStringLiteral("Testing Info\nand Options"), false);
    CImageButton *limits = AddButton(kLimitations, QStringLiteral("Limitations and Assumptions"), false);
    // The learner's main button large on the left, the six others beside it.
    grid->addWidget(testNext, 0, 0, 3, 1);
    grid->addWidget(force, 0, 1);
    grid->addWidget(autoComplete, 0, 2);
    grid->addWidget(refresh, 1, 1);
    grid->addWidget(reset, 1, 2);
    grid->addWidget(options, 2, 1);
    grid->addWidget(limits, 2, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 4);
    QFont small = m_buttonPanel->font();
    small.setPixelSize(11);
    for (CImageButton *b : {force, autoComplete, refresh, reset, options, limits}) {
        b->setFont(small);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    testNext->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const QStyle &s = *style();
    force->SetIcon(s.standardPixmap(QStyle::SP_DialogApplyButton), CHoverButton::SecondIcon::GreyCopy);
    force->SetTooltipText(QStringLiteral("View what this card looks like in test mode.\nClick again to finish test mode."));
    autoComplete->SetIcon(s.standardPixmap(QStyle::SP_MediaSeekForward), CHoverButton::SecondIcon::GreyCopy);
    autoComplete->SetTooltipText(QStringLiteral("In Test Mode -- Auto Complete Card Being Tested"));
    testNext->SetIcon(s.standardPixmap(QStyle::SP_MediaPlay));
    testNext->SetTooltipText(QStringLiteral(
        "Once chapters are open,\n Button is RED when items are due for revision.\r\n\r\nCLICK to START testing."));
    testNext->SetColor(CHoverButton::kBackHover, 0xE6EEF2);
    testNext->SetColor(CHoverButton::kBackNormal, 0xC8D0D4);
    // Stepping makes sense only in a test, so the button starts disabled and
    // SetTestModeButtons(true) enables it.
    autoComplete->setEnabled(false);

    connect(testNext, &QPushButton::clicked, this, [this] { OnTestNextDue(); });
    connect(force, &QPushButton::clicked, this, [this] { onForceStartTest(); });
    connect(autoComplete, &QPushButton::clicked, this, [this] { onAutoComplete(); });
    connect(refresh, &QPushButton::clicked, this, [this] { onRefresh(); });
    connect(reset, &QPushButton::clicked, this, [this] { onResetTimer(); });
    connect(options, &QPushButton::clicked, this, [this] { onTestingOptions(); });
    connect(limits, &QPushButton::clicked, this, [this] { onLimitations(); });
}

void DlgRevisionAndTesting::buildStatistics()
{
    m_statsScroll = new QScrollArea(this);
    m_statsScroll->setFrameShape(QFrame::NoFrame);
    m_statsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // resizeEvent sets the panel's size itself; a resizable scroll area would override that size.
    m_statsScroll->setWidgetResizable(false);
    m_statsPanel = new QWidget;
    m_statsScroll->setWidget(m_statsPanel); // owns it
    auto *grid = new QGridLayout(m_statsPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    auto label = [&](const QString &text, int row, int column, int span = 1) {
        auto *l = new QLabel(text, m_statsPanel);
        // Wrapping makes the grid's height depend on its width, and resizeEvent asks the layout
        // for exactly that relation.
        l->setWordWrap(true);
        grid->addWidget(l, row, column, 1, span);
    };
    auto edit = [&](int id, int row, int column) {
        auto *e = new QLineEdit(m_statsPanel);
        e->setObjectName(QStringLiteral("edit%1").arg(id));
        e->setReadOnly(true);
        e->setMinimumWidth(50);
        e->setMaximumWidth(80);
        // setEdit finds the field through this map, so a figure whose id is not registered here
        // would be dropped silently.
        m_edits[id] = e;
        grid->addWidget(e, row, column);
        return e;
    };
    label(QStringLiteral("Today"), 0, 1);
    label(QStringLiteral("Since Reset"), 0, 2);
    label(QStringLiteral("Time Spent Studying in hours"), 1, 0);
    edit(kStudyToday, 1, 1);
    edit(kStudyReset, 1, 2);
    label(QStringLiteral("Ideas Created"), 2, 0);
    edit(kIdeasToday, 2, 1);
    edit(kIdeasReset, 2, 2);
    label(QStringLiteral("Items Revised"), 3, 0);
    edit(kRevisedToday, 3, 1);
    edit(kRevisedReset, 3, 2);
    label(QStringLiteral("Results Since Reset"), 4, 0);
    label(QStringLiteral("Green %"), 5, 0);
    edit(kGreen, 5, 2);
    label(QStringLiteral("Orange %"), 6, 0);
    edit(kOrange, 6, 2);
    label(QStringLiteral("Red %"), 7, 0);
    edit(kRed, 7, 2);
    label(QStringLiteral("Average Time Per Revised Item"), 8, 0, 2);
    edit(kAverage, 8, 2);
    label(QStringLiteral("No Items to Revise"), 9, 0, 2);
    edit(kDue, 9, 2);
    label(QStringLiteral("Average Time * No Items = Time To Revise Outstanding Items  (hrs)"), 10, 0, 2);
    QLineEdit *estimate = edit(kTimeToRevise, 10, 2);
    QPalette palette = estimate->palette();
    palette.setColor(QPalette::Base, toQColor(kTimeToReviseBackground));
    estimate->setPalette(palette);
    // An empty last row takes up the spare height when the panel is stretched to fill the scroll
    // area, so the rows above keep their spacing.
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(0, 1);
}

bool DlgRevisionAndTesting::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport already has its new size when the event arrives. Comparing it with the size
    // last drawn avoids drawing twice for one size, and the event is passed on afterwards so the
    // view still handles it.
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Resize
        && m_view->viewport()->size() != m_graphDrawnFor)
        RedrawGraph();
    return QWidget::eventFilter(watched, event);
}

// Lays the three parts out from top to bottom. The buttons and the graph have fixed heights; the
// statistics get the rest and scroll when that is too little.
void DlgRevisionAndTesting::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_buttonPanel->setGeometry(0, 0, width(), kGraphTop);
    // Forces the buttons to their new sizes now. Without it buildButtonImages would draw the faces
    // for the sizes of the previous layout.
    m_buttonPanel->layout()->activate();
    buildButtonImages();
    m_view->setGeometry(0, kGraphTop, width(), kGraphHeight);
    const int top = kGraphTop + kGraphHeight;
    const auto panelHeight = [&](int w) {
        QLayout *stats = m_statsPanel->layout();
        return stats->hasHeightForWidth() ? stats->totalHeightForWidth(w) : stats->minimumSize().height();
    };
    // The window asks for all of its statistics where the screen has room
    // for them beside the menus, the tool bars and the panes below it; on a
    // shorter screen it asks for less and the statistics scroll. First, so
    // that what follows lays out the height the window then has (a hidden
    // window is resized by it without a second event).
    const int screenHeight = screen() ? screen()->availableGeometry().height() : 0;
    // Never below kMinimumHeight, because std::clamp needs its lower bound not to exceed the upper
    // one. With no screen the height counts as 0, and the minimum becomes plain kMinimumHeight.
    const int room = std::max(kMinimumHeight, screenHeight - kScreenKeptForOthers);
    // Raising the minimum can itself enlarge the window and bring another resizeEvent. That ends
    // by itself, since the value depends on the width and the screen, not on the height.
    setMinimumHeight(std::clamp(top + panelHeight(width()), kMinimumHeight, room));
    // The statistics labels wrap at narrow widths and the panel takes the
    // height they then need, so no two rows lie over each other; below the
    // window's bottom the panel scrolls rather than being cut off.
    m_statsScroll->setGeometry(0, top, width(), std::max(0, height() - top));
    // Measured first at the full width. If that is too tall a scroll bar will appear and take some
    // of the width, so the labels may wrap onto more lines and the height is measured again: with
    // a bar 16 wide, a 320 wide window leaves 304 for the panel.
    int panelWidth = width();
    int statsHeight = panelHeight(panelWidth);
    if (statsHeight > m_statsScroll->height()) {
        panelWidth = std::max(1, width() - m_statsScroll->verticalScrollBar()->sizeHint().width());
        statsHeight = panelHeight(panelWidth);
    }
    // At least as tall as the scroll area, so that a tall window shows no bare strip below the
    // panel.
    m_statsPanel->resize(panelWidth, std::max(m_statsScroll->height(), statsHeight));
}

// Null for an id that BuildButtons did not add. The handlers here use the result unchecked, which
// holds only while the buttons they name are all made there.
CImageButton *DlgRevisionAndTesting::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLineEdit *DlgRevisionAndTesting::Edit(int id) const
{
    const auto it = m_edits.find(id);
    return it == m_edits.end() ? nullptr : it->second;
}

// --- small helpers

void DlgRevisionAndTesting::queueActivateDock()
{
    m_controller.SendRequest(toRequest(requests::ActivateDockWindow{kDockName}));
}

void DlgRevisionAndTesting::queueActivateCard(const QString &cardUid, const QString &startTesting)
{
    // With an empty `startTesting` the request keeps its default for that field. OnTestNextDue
    // uses this to open an unseen card without naming a kind of test.
    requests::ActivateCard request{.cardUid = cardUid};
    if (!startTesting.isEmpty())
        request.startTesting = startTesting;
    m_controller.SendRequest(toRequest(request));
}

void DlgRevisionAndTesting::Notice(const QString &text, int ms)
{
    m_controller.Notifier().ShowMessage(text, QString(), 0, ms);
}

// Without hooks of its own the window asks the controller's current card
// window.
QString DlgRevisionAndTesting::CurrentCardUid() const
{
    if (m_hooks.currentCardUid)
        return m_hooks.currentCardUid();
    // An empty string stands for both no card window and a window without a card; onForceStartTest
    // treats it as nothing to test.
    const CardWindowTargets *window = currentCardWindow(m_controller);
    return window && window->GetCard() ? window->GetCard()->GetCompUID() : QString();
}

void DlgRevisionAndTesting::LeaveCardMode()
{
    if (m_hooks.leaveCardMode) {
        m_hooks.leaveCardMode();
        return;
    }
    if (CardWindowTargets *window = currentCardWindow(m_controller))
        window->LeaveMode(CardWindowTargets::Navigation);
}

void DlgRevisionAndTesting::setEdit(int id, const QString &text)
{
    if (QLineEdit *e = Edit(id))
        e->setText(text);
}

// --- the buttons

void DlgRevisionAndTesting::OnTestNextDue()
{
    // Goes through the choices in order: refuse while a due card is still under review, return to
    // navigation from any other mode, start the next due card, and only when none is due offer an
    // unseen one.
    guarded(kPlaceTestNextDue, [&] {
        queueActivateDock();
        int submode = 0;
        const int mode = m_controller.GetMode(&submode);
        m_controller.flags().setForcedTesting(false);
        // Checked before any mode change, so a second click cannot abandon the card being
        // reviewed. A forced test has another submode and falls through to be ended below.
        if (mode == kModeTesting && submode == testsubmode::kDue) {
            Notice(QStringLiteral("Please finish reviewing this card before moving on to next."), 3000);
            return;
        }
        if (mode != kModeNavigation) {
            LeaveCardMode();
            m_controller.SetMode(kModeNavigation, 0);
        }
        // Both tests are needed: the search must succeed and its result must name a card, since
        // the card is dereferenced right after.
        if (m_controller.schedule().FindNextDueItem() && m_controller.schedule().nextDue().card) {
            SetTestModeButtons(true);
            queueActivateCard(m_controller.schedule().nextDue().card->GetCompUID(), QStringLiteral("DueForTesting"));
            return;
        }
        SetTestModeButtons(false);
        const QString noneDue = QStringLiteral("No more items of information due for testing at this time.");
        // An unseen card is offered only when there is one: a Yes that can
        // only answer "none" is a question for nothing.
        if (m_controller.schedule().CountDueItems(0) == 0) {
            // The count was taken at time 0 rather than now, so it covers items never seen, whose
            // next test is 0.
            ui().message(noneDue + QStringLiteral("\nNone unseen to review"), QStringLiteral("None due..."));
            return;
        }
        if (!ui().askYesNo(noneDue + QStringLiteral("\nWould you like to review a previously unseen card ?"),
                           QStringLiteral("None due...")))
            return;
        // The question may stay open for a while after the count was taken, so finding no card
        // here is still answered with a notice.
        guarded(kPlaceUnseen, [&] {
            if (Card *card = m_controller.schedule().PickUnseenCard())
                queueActivateCard(card->GetCompUID(), QString());
            else
                Notice(QStringLiteral("None unseen to review"), 2000);
        });
    });
}

void DlgRevisionAndTesting::onForceStartTest()
{
    // GetCheck is read as the state the click has left: pressed means start a test, released means
    // finish one. Whatever mode was running is left first in both cases.
    guarded(kPlaceForce, [&] {
        queueActivateDock();
        const int mode = m_controller.GetMode();
        if (mode == kModeTesting) {
            m_controller.SetMode(kModeNavigation, 0);
            LeaveCardMode();
            // The test just ended may have changed what is due, so the schedule looks again; the
            // result itself is not needed here.
            m_controller.schedule().FindNextDueItem();
        } else if (mode != kModeNavigation) {
            LeaveCardMode();
        }
        CImageButton *force = Button(kForceStartTest);
        if (!force->GetCheck()) {
            SetTestModeButtons(false);
            return;
        }
        SetTestModeButtons(true);
        m_controller.flags().setForcedTesting(true);
        const QString card = CurrentCardUid();
        if (card.isEmpty()) {
            ui().message(QStringLiteral("No Card Focused on to force test - quitting."));
            SetTestModeButtons(false);
            return;
        }
        queueActivateCard(card, QStringLiteral("ForcedTesting"));
        // Soon, not inside the click: a request already waiting (a layout
        // load) may take this window away.
        m_controller.processRequestsSoon();
    });
}

void DlgRevisionAndTesting::onAutoComplete()
{
    // Starts or stops the automatic stepping according to the button's state. The early returns
    // leave the dock as it is; only a press made during a test asks for it to be activated.
    guarded(kPlaceAutoComplete, [&] {
        CImageButton *autoComplete = Button(kAutoComplete);
        if (!autoComplete->GetCheck()) {
            m_autoStepTimer.stop();
            return;
        }
        int submode = 0;
        // Outside a test there is nothing to step through, so the button is released and disabled
        // until SetTestModeButtons(true) enables it again.
        if (m_controller.GetMode(&submode) != kModeTesting) {
            autoComplete->SetCheck(false);
            autoComplete->setEnabled(false);
            return;
        }
        // In the marking submode everything has been shown already, so the timer is not started
        // and the button springs back.
        if (submode == testsubmode::kMarking) {
            autoComplete->SetCheck(false);
            Notice(QStringLiteral("No more to 'Auto Show'"), 2000);
        } else {
            m_autoStepTimer.start(kAutoStepMs);
        }
        queueActivateDock();
    });
}

void DlgRevisionAndTesting::onRefresh()
{
    guarded(kPlaceRefresh, [&] {
        queueActivateDock();
        Notice(QStringLiteral("Refreshing Graphic and Info "), 2000);
        RefreshAll();
    });
}

void DlgRevisionAndTesting::onResetTimer()
{
    guarded(kPlaceReset, [&] {
        queueActivateDock();
        m_controller.schedule().Timer().Reset(NowSeconds());
        RefreshAll();
    });
}

void DlgRevisionAndTesting::onTestingOptions()
{
    guarded(kPlaceOptions, [&] {
        if (m_hooks.showTestingOptions)
            m_hooks.showTestingOptions();
    });
}

void DlgRevisionAndTesting::onLimitations()
{
    // 99999 ms keeps the text up for about 100 seconds, as it is far longer than the other
    // notices.
    guarded(kPlaceLimitations, [&] { Notice(kLimitationsText, 99999); });
}

// --- what other windows call

void DlgRevisionAndTesting::SetTestModeButtons(bool on)
{
    // Switching off stops the stepping before Auto Complete is disabled; a disabled button could
    // not be clicked to stop a timer still running. Switching on only enables Auto Complete and
    // does not start it.
    guarded(kPlaceTestModeButtons, [&] {
        Button(kForceStartTest)->SetCheck(on);
        if (!on)
            StopAutoShow();
        Button(kAutoComplete)->setEnabled(on);
    });
}

bool DlgRevisionAndTesting::forceStartTestPressed() const { return Button(kForceStartTest)->GetCheck(); }

void DlgRevisionAndTesting::StopAutoShow()
{
    guarded(kPlaceStopAutoShow, [&] {
        CImageButton *autoComplete = Button(kAutoComplete);
        // The timer is started only while the button stays checked, so an unchecked button means
        // there is nothing to stop.
        if (!autoComplete->GetCheck())
            return;
        autoComplete->SetCheck(false);
        m_autoStepTimer.stop();
    });
}

// Zero means no tint, so black cannot be used as a due colour. The colour is remembered because a
// resize rebuilds the face from it.
void DlgRevisionAndTesting::SetNextDueButtonColour(COLORREF colour)
{
    guarded(kPlaceDueColour, [&] {
        m_dueColour = colour;
        CImageButton *button = Button(kTestNextDue);
        if (colour == 0)
            button->BuildImages(CImageButton::kStyleCushion, 8, 10, 0, 0);
        else
            button->BuildImages(CImageButton::kStyleCushion, 8, 10, 50, colour);
        button->repaint();
    });
}

// The faces are built to the buttons' sizes, so again after every resize.
void DlgRevisionAndTesting::buildButtonImages()
{
    // The due button is left out since its face carries a tint; SetNextDueButtonColour builds it
    // below from the remembered colour.
    for (const auto &[id, button] : m_buttons)
        if (id != kTestNextDue)
            button->BuildImages(CImageButton::kStyleCushion, 8, 10, 0, 0);
    SetNextDueButtonColour(m_dueColour);
}

void DlgRevisionAndTesting::RefreshAll()
{
    if (m_expanded)
        m_expanded->RedrawGraph();
    RedrawGraph();
    RefreshStats();
    m_controller.schedule().FindNextDueItem();
}

void DlgRevisionAndTesting::RefreshStats()
{
    guarded(kPlaceStats, [&] {
        const StudyStats &s = m_controller.schedule().Timer().Stats();
        // Hours to two decimals: 5400 seconds show as 1.50.
        auto hours = [](std::uint32_t seconds) { return QString::number(double(seconds) / 3600.0, 'f', 2); };
        setEdit(kStudyReset, hours(s.studyReset));
        setEdit(kStudyToday, hours(s.studyToday));
        setEdit(kIdeasReset, QString::number(s.ideasReset));
        setEdit(kIdeasToday, QString::number(s.ideasToday));
        setEdit(kRevisedReset, QString::number(s.revisedReset));
        setEdit(kRevisedToday, QString::number(s.revisedToday));
        // The results are shares of the items revised since the reset.
        auto percent = [&](std::uint32_t count) {
            // Before the first item is revised there is nothing to divide by, so all three shares
            // read 0.
            if (s.revisedReset == 0)
                return QStringLiteral("0");
            // The clamp keeps the figure within 0 to 100 even if a count exceeded the items
            // revised. Each share is rounded by itself, so one green, one orange and one red out
            // of three show as 33 each and add up to 99.
            const double share = 100.0 * double(count) / double(s.revisedReset);
            return QString::number(qRound(std::clamp(share, 0.0, 100.0)));
        };
        setEdit(kGreen, percent(s.green));
        setEdit(kOrange, percent(s.orange));
        setEdit(kRed, percent(s.red));
        const int due = m_controller.schedule().CountDueItems(NowSeconds());
        setEdit(kDue, QString::number(due));
        // No items would mean an integer division by zero, and no recorded time would give a
        // meaningless average of 0, so both show N/A.
        if (s.revisionSecondsReset == 0 || s.revisedReset == 0) {
            setEdit(kAverage, QStringLiteral("N/A"));
            setEdit(kTimeToRevise, QStringLiteral("N/A"));
        } else {
            // Whole seconds per item, as the estimate has always been given.
            const std::uint32_t average = s.revisionSecondsReset / s.revisedReset;
            // With 500 seconds over 12 items the average is 41, the fraction being dropped. For
            // 180 due items the estimate is then 180 * 41 / 3600 = 2.05 hours. The product is
            // taken as a double, so large counts cannot overflow it.
            setEdit(kAverage, QStringLiteral("%1 secs").arg(average));
            setEdit(kTimeToRevise, QString::number(double(due) * average / 3600.0, 'f', 2));
        }
    });
    // Goes out with every refresh, so also on each inactivity tick outside a break and after each
    // reported change of the record.
    m_controller.SendRequest(toRequest(requests::ReviewDueForTestingColors{}));
}

void DlgRevisionAndTesting::RedrawGraph()
{
    guarded(kPlaceGraph, [&] {
        // Recorded before drawing, so that eventFilter does not ask for the same size again.
        m_graphDrawnFor = m_view->viewport()->size();
        DlgStudyProgressGraph::redrawGraphOn(m_controller.jobs(), *m_canvas, m_graphDrawnFor, *m_columns,
                                             DlgStudyProgressGraph::Place::RevisionWindow);
    });
}

void DlgRevisionAndTesting::OnGraphClick()
{
    guarded(kPlaceGraph, [&] {
        // A click that hits something in the graph is dealt with by clickGraphAt, which gets the
        // showResults hook for it. Only a click on the background goes on to open the expanded
        // graph.
        if (DlgStudyProgressGraph::clickGraphAt(m_controller.jobs(), *m_canvas, m_lastPoint, m_hooks.showResults) !=
            DlgStudyProgressGraph::Click::Background)
            return;
        // One expanded graph at most: a further click brings the existing one forward. The timer
        // is started together with the window, because it has nothing to watch before that.
        if (!m_expanded) {
            m_expanded = new DlgStudyProgressGraph(m_controller.jobs(), m_hooks.showResults, m_view);
            m_graphReaperTimer.start(kGraphReaperMs);
        }
        m_expanded->showNormal();
        m_expanded->raise();
    });
}

// --- timers

void DlgRevisionAndTesting::onInactivityTimer()
{
    // Outside a break each tick updates the study time and the panel. In a break the time stands
    // still, and once the break is longer than the limit each tick asks for idle processing: with
    // a limit of 300 a break of 300 seconds sends nothing, one of 301 does.
    guarded(kPlaceTimer, [&] {
        const std::uint32_t t = NowSeconds();
        StudyTimer &timer = m_controller.schedule().Timer();
        if (!timer.inBreak()) {
            timer.CheckInactivity(t);
            timer.AccumulateStudyTime();
            RefreshStats();
        } else if (timer.GetBreakSeconds(t) > m_threshold) {
            m_controller.SendRequest(toRequest(requests::DoIdleProcessing{}));
        }
    });
}

void DlgRevisionAndTesting::onAutoStepTimer()
{
    // One step per tick. The timer goes on until the button is released or StopAutoShow is called.
    guarded(kPlaceTimer, [&] { m_controller.SendRequest(toRequest(requests::AutomaticStepAuto{})); });
}

void DlgRevisionAndTesting::onGraphReaperTimer()
{
    // Polls for the expanded graph having been closed and then destroys it, so the next background
    // click builds a new one. While it is still shown the timer simply keeps running.
    guarded(kPlaceTimer, [&] {
        if (!m_expanded || m_expanded->IsShown())
            return;
        m_graphReaperTimer.stop();
        delete m_expanded.data();
    });
}
