/*
 * Shows study items in a list and lets the learner change the test schedule of the selected ones.
 * The rows hold text only, uids among it; no object pointers are kept between events, so readRows
 * finds the objects again from the uids whenever they are needed. The operations share one path:
 * check the selection, ask for a value, read the rows back through selectedAssocs, change the
 * associations, then call afterChange to rebuild the list and find the next due item.
 */
#include "tools/DlgResultsAndOperations.h"

#include "controller/ChapterRegistry.h"
#include "controller/MessageNotifier.h"
#include "controller/ProgramFolders.h"
#include "controller/RequestQueue.h"
#include "controller/StudySchedule.h"
#include "model/Assoc.h"
#include "model/CardObject.h"
#include "model/CardObjectPlace.h"
#include "model/Requests.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "platform/treelist/CTList.h"
#include "tools/DlgTestTimes.h"
#include "tools/ResultRows.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

constexpr int kPlaceSetUp = 220;
constexpr int kPlaceReadRows = 214;
constexpr int kPlaceSort = 503;
constexpr int kPlaceShiftAndWeights = 506;
constexpr int kPlaceIntervalIndex = 505;
constexpr int kPlaceSelectAll = 508;
constexpr int kPlaceEvent = 504;

constexpr int kButtonColumn = 155; // the list leaves this much on the right
constexpr int kBottomBand = 25;    // and this much below it
constexpr int kVirtualKeyA = 65;
constexpr int kShiftControl = 2;

} // namespace

const QString DlgResultsAndOperations::kTitle = QStringLiteral("Results and Operations");
const QString DlgResultsAndOperations::kNoItemsNotice = QStringLiteral("\t\tNo Items selected\t\t\t\r\n");
const QString DlgResultsAndOperations::kNotTestable =
    QStringLiteral("None of the items selected are testable (have associations going to them)");
const QString DlgResultsAndOperations::kWeightPrompt =
    QStringLiteral("Please enter a new weighting for the selected elements. Options are 80,60,40,20 only.\n\n"
                   "DEFAULT FOR ALL IS 40. ");
const QString DlgResultsAndOperations::kIndexPrompt = QStringLiteral(
    "IntervalIndex = number of times previously marked 'correct'.\r\n (Higher Number = you KNOW the information = "
    "less frequently tested. \r\n\r\nPlease enter a new interval index for the selected elements. Options are 0-10 "
    "only.\n\nDEFAULT to start with is 0 - never tested. ");
const numberfield::Field DlgResultsAndOperations::kWeightField{QStringLiteral("Significance Weighting"), 20, 80,
                                                               false, 20};
const numberfield::Field DlgResultsAndOperations::kIndexField{QStringLiteral("Interval Index"), 0, 10, false};
const QString DlgResultsAndOperations::kSelectInTreeNotice =
    QStringLiteral("This function will open cards in the KnowledgeTree that correspond to your selection");

// Direction 0 sets the absolute time as it stands, a positive direction moves later and a negative
// one earlier. The sum is made in 64 bits and then held between 1 and 4294967295: from 100, a
// shift of 500 earlier gives -400 and so 1; from 4294967000, a shift of 1000 later stops at
// 4294967295.
std::uint32_t shiftedNextTest(std::uint32_t current, const TestTimeShift &shift)
{
    if (shift.direction == 0)
        return shift.absoluteTime;
    // Only "Mark Never Seen" may give 0; a move never wraps round the clock.
    const std::int64_t moved = std::int64_t(current) + (shift.direction > 0 ? 1 : -1) * std::int64_t(shift.shift);
    constexpr std::int64_t last = std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(std::clamp<std::int64_t>(moved, 1, last));
}

// The buttons must exist before they are connected, since Button() finds them by id and gives null
// for one it does not know. The window is still hidden when it is resized here, so resizeEvent
// waits until it is shown and then works out the column widths again.
DlgResultsAndOperations::DlgResultsAndOperations(const ProgramJobs &jobs, Hooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Window), m_jobs(jobs), m_hooks(std::move(hooks)),
      m_list(new platform::CTList(this)), m_append(new QCheckBox(QStringLiteral("Append New Results"), this))
{
    setObjectName(QStringLiteral("ResultsAndOperations"));
    setWindowTitle(kTitle);
    setSizeGripEnabled(true);
    m_list->setObjectName(QStringLiteral("list%1").arg(kList));
    m_append->setObjectName(QStringLiteral("check%1").arg(kAppend));
    const std::pair<int, QString> buttons[] = {
        {kSelectAll, QStringLiteral("Select All")},
        {kRefresh, QStringLiteral("Refresh")},
        {kShiftNextTests, QStringLiteral("Shift Next Test Times")},
        {kAlterWeights, QStringLiteral("Alter Weights")},
        {kIntervalIndex, QStringLiteral("Set Interval Index(s)\n (No.times correct)")},
        {kGlobalIntervals, QStringLiteral("Alter Global Interval\nIndex Times")},
        {kSelectInTree, QStringLiteral("Select Cards in\nKnowledge Tree")},
        {kShowStatistics, QStringLiteral("Show Statistics")},
    };
    for (const auto &[id, caption] : buttons)
        AddButton(id, caption);
    const auto on = [this](int id, int place, void (DlgResultsAndOperations::*handler)()) {
        connect(Button(id), &QPushButton::clicked, this, [this, place, handler] {
            platform::guarded(place, [&] { (this->*handler)(); });
        });
    };
    on(kSelectAll, kPlaceSelectAll, &DlgResultsAndOperations::onSelectAll);
    on(kRefresh, kPlaceReadRows, &DlgResultsAndOperations::Refresh);
    on(kShiftNextTests, kPlaceShiftAndWeights, &DlgResultsAndOperations::onShiftNextTests);
    on(kAlterWeights, kPlaceShiftAndWeights, &DlgResultsAndOperations::onAlterWeights);
    on(kIntervalIndex, kPlaceIntervalIndex, &DlgResultsAndOperations::onSetIntervalIndex);
    connect(Button(kGlobalIntervals), &QPushButton::clicked, this, [this] {
        platform::guarded(kPlaceEvent, [&] {
            if (m_hooks.showTestingOptions)
                m_hooks.showTestingOptions();
        });
    });
    connect(Button(kSelectInTree), &QPushButton::clicked, this,
            [this] { platform::guarded(kPlaceEvent, [&] { Notice(kSelectInTreeNotice, 3000); }); });
    // "Show Statistics" does nothing yet.
    connect(m_list, &platform::CTList::rowDoubleClicked, this,
            [this] { platform::guarded(kPlaceEvent, [&] { onDoubleClick(); }); });
    connect(m_list, &platform::CTList::headerClicked, this,
            [this](int column) { platform::guarded(kPlaceSort, [&] { onHeaderClicked(column); }); });
    connect(m_list, &platform::CTList::keyPressed, this, [this](int key, int shift, bool &consumed) {
        if (key == kVirtualKeyA && shift == kShiftControl) {
            platform::guarded(kPlaceSelectAll, [&] { onSelectAll(); });
            consumed = true;
        }
    });
    resize(1100, 430);
    setUpColumns();
}

DlgResultsAndOperations::~DlgResultsAndOperations() = default;

QPushButton *DlgResultsAndOperations::AddButton(int id, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // Push buttons in a QDialog are auto-default, so Enter in the list could press one; switching
    // this off keeps Enter from starting an operation.
    button->setAutoDefault(false);
    m_buttons << button;
    return button;
}

QPushButton *DlgResultsAndOperations::Button(int id) const
{
    const QString name = QStringLiteral("button%1").arg(id);
    for (QPushButton *button : m_buttons)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void DlgResultsAndOperations::Notice(const QString &text, int ms)
{
    m_jobs.notifier.ShowMessage(text, QString(), 0, ms);
}

// The list keeps at least 50 x 50 pixels however small the window gets; at 1100 x 430 it is 945 x
// 405. Buttons are stacked from y = 6 with gaps of 6: the first four, with one line each, are 30
// tall and start at 6, 42, 78 and 114; the fifth has two lines, starts at 150, is 44 tall, and the
// sixth follows at 200. The column widths depend on the list's width, so they come last.
void DlgResultsAndOperations::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    m_list->setGeometry(0, 0, std::max(w - kButtonColumn, 50), std::max(h - kBottomBand, 50));
    m_append->setGeometry(6, h - kBottomBand + 2, 220, kBottomBand - 4);
    int y = 6;
    for (QPushButton *button : m_buttons) {
        const int lines = int(button->text().count(u'\n')) + 1;
        const int height = lines == 1 ? 30 : 44;
        button->setGeometry(w - kButtonColumn + 6, y, kButtonColumn - 12, height);
        y += height + 6;
    }
    applyWidths();
}

// The window is wide, and its callers place it beside their own windows: it
// is made no larger than the free area of its screen and moved into it, so
// that the button column at its right is always in reach.
void DlgResultsAndOperations::fitToScreen()
{
    QMargins frame;
    if (const QWindow *own = windowHandle(); own && isVisible())
        frame = own->frameMargins();
    // Not shown yet: the main window's frame is drawn by the same window
    // manager.
    if (frame.isNull() && parentWidget())
        if (const QWindow *main = parentWidget()->window()->windowHandle())
            frame = main->frameMargins();
    const QRect outer = geometry().marginsAdded(frame);
    QScreen *on = QGuiApplication::screenAt(outer.center());
    if (!on)
        on = parentWidget() ? parentWidget()->screen() : screen();
    if (!on)
        return;
    const QRect area = on->availableGeometry();
    // Room for the frame is taken off first, since size() does not count it. The minimum size is
    // applied last and wins over a screen too small for it.
    const QSize fitted = size().boundedTo(area.marginsRemoved(frame).size()).expandedTo(minimumSize());
    if (fitted != size())
        resize(fitted);
    // A window never placed is centred on its parent by the dialog itself,
    // within the screen; placing it here would only lose that.
    if (!isVisible() && !testAttribute(Qt::WA_Moved))
        return;
    const QSize whole = fitted.grownBy(frame);
    // QRect::right() is one less than left plus width, hence the + 1. On an area from 0 to 1919, a
    // window 1116 wide with its frame may start at 1920 - 1116 = 804 at most, so one at 1000 moves
    // to 804. std::max comes last, so a window wider than the area keeps its left edge in view.
    const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - whole.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - whole.height()));
    if (x != outer.left() || y != outer.top())
        move(x, y); // a window's position is its frame's
}

// --- filling

void DlgResultsAndOperations::setUpColumns()
{
    platform::guarded(kPlaceSetUp, [&] {
        // This empties the list as well, so whoever still needs the rows must read them back
        // beforehand, as Refresh and FillResults do.
        m_list->clear();
        m_list->setColumns(results::kColumnCount);
        const QStringList &headers = results::Headers();
        for (int c = results::kChapter; c < results::kColumnCount; ++c) {
            m_list->setHeader(c, headers[results::cellIndex(c)]);
            m_list->setColumnHidden(c, results::isHiddenColumn(c));
        }
        applyWidths();
    });
}

void DlgResultsAndOperations::applyWidths()
{
    // The list's own width: its viewport is laid out only once it shows.
    const double unit = double(m_list->width()) * 1400.0 * 0.001422;
    constexpr double kTwipsPerPixel = 15.0;
    constexpr double kSpacerTwips = 300;
    double twips[results::kColumnCount];
    for (int c = results::kChapter; c < results::kColumnCount; ++c)
        twips[c] = unit;
    twips[results::kIdeaText] = unit * 1.8;
    twips[results::kNextTestDue] = unit * 1.2;
    twips[results::kWeight] = unit / 3;
    // The shown columns fit the list, and none is narrower than its
    // caption, so nothing is cut short at the window's size.
    const QFontMetrics metrics(m_list->header()->font());
    double least[results::kColumnCount] = {};
    for (int c = results::kChapter; c < results::kColumnCount; ++c) {
        if (results::isHiddenColumn(c))
            continue;
        int caption = 0;
        for (const QString &line : results::Headers()[results::cellIndex(c)].split(u'\n'))
            caption = std::max(caption, metrics.horizontalAdvance(line.trimmed()));
        // The widest caption line plus 18 pixels, in twips: a line of 50 pixels needs (50 + 18) *
        // 15 = 1020.
        least[c] = (caption + 18) * kTwipsPerPixel;
    }
    // Columns held at their caption's width leave the rest to the others,
    // which share it in their proportions.
    double room = (m_list->width() - 24) * kTwipsPerPixel - kSpacerTwips;
    bool held[results::kColumnCount] = {};
    double scale = 1.0;
    // Each pass shrinks the free columns by one factor and holds those that would fall below their
    // caption, which leaves less for the rest, so the factor is worked out again. With room for
    // 3000, two columns that want 2000 each and need 1800 and 500 first get 0.75, or 1500 each;
    // the first is held at 1800, and the second then gets 1200, a factor of 0.6. A pass that
    // changes something holds at least one more column, so kColumnCount passes are enough.
    for (int pass = 0; pass < results::kColumnCount; ++pass) {
        double free = 0, fixed = 0;
        for (int c = results::kChapter; c < results::kColumnCount; ++c) {
            if (results::isHiddenColumn(c))
                continue;
            (held[c] ? fixed : free) += held[c] ? least[c] : twips[c];
        }
        // The factor is never above 1, so spare room is left over, not shared out. If the held
        // captions alone exceed the room, it drops to 0, the remaining columns are held as well,
        // and the columns together become wider than the list.
        scale = free > 0 && free > room - fixed ? std::max(room - fixed, 0.0) / free : 1.0;
        bool changed = false;
        for (int c = results::kChapter; c < results::kColumnCount; ++c) {
            if (!results::isHiddenColumn(c) && !held[c] && twips[c] * scale < least[c])
                held[c] = changed = true;
        }
        if (!changed)
            break;
    }
    m_list->setColumnWidthTwips(results::kSpacer, kSpacerTwips);
    for (int c = results::kChapter; c < results::kColumnCount; ++c)
        m_list->setColumnWidthTwips(c, held[c] ? least[c] : twips[c] * scale);
}

// Appends to the rows already there; the callers clear the list where needed. Redrawing is off
// during the loop so that the list is not painted again for each row, and it must be turned on
// again at the end.
void DlgResultsAndOperations::addRows(const QList<CardObject *> &objects)
{
    m_list->setRedraw(false);
    for (const QStringList &cells : results::buildRows(objects, m_jobs.chapters, m_jobs.folders.Settings().AmericanDatesTF))
        m_list->addRow(cells);
    m_list->setRedraw(true);
}

// kReplace empties the list first, kToolFill does so unless the append box is checked, and any
// other mode appends. Appended rows can name an object already listed, so the whole list is read
// back, and when dropDuplicates reports a removal the list is built again from what remains.
void DlgResultsAndOperations::FillResults(const QList<CardObject *> &objects, int mode)
{
    if (mode == kReplace || (mode == kToolFill && !m_append->isChecked()))
        setUpColumns();
    addRows(objects);
    QList<CardObject *> listed = readRows(false);
    if (results::dropDuplicates(listed)) {
        setUpColumns();
        addRows(listed);
    }
}

// The objects are read before FillResults is called, because kReplace empties the list that holds
// their uids. Dropping duplicates here spares FillResults a second build.
void DlgResultsAndOperations::Refresh()
{
    QList<CardObject *> listed = readRows(false);
    results::dropDuplicates(listed);
    FillResults(listed, kReplace);
}

bool DlgResultsAndOperations::showModeless()
{
    const bool wasVisible = isVisible();
    // Before showing, so that the window manager is handed a place on the
    // screen; again once shown, with the frame the window manager gave it.
    fitToScreen();
    show();
    fitToScreen();
    raise();
    activateWindow();
    return wasVisible;
}

// Collects the uids of the wanted rows and looks them up together in one ReadBack. The result is
// assigned only there, so an empty selection gives an empty list, after the notice has told the
// learner why.
QList<CardObject *> DlgResultsAndOperations::readRows(bool selectedOnly)
{
    QList<CardObject *> out;
    platform::guarded(kPlaceReadRows, [&] {
        QList<results::RowUids> rows;
        const auto add = [&](int r) {
            rows.append({m_list->cellText(r, results::kChapterUid), m_list->cellText(r, results::kCardUid),
                         m_list->cellText(r, results::kIdeaUid), m_list->cellText(r, results::kAssocUids)});
        };
        if (selectedOnly) {
            const int n = m_list->selectedCount();
            if (n == 0) {
                Notice(kNoItemsNotice, 2000);
                return;
            }
            for (int i = 0; i < n; ++i)
                add(m_list->selectedRow(i));
        } else {
            for (int r = 0, n = m_list->rowCount(); r < n; ++r)
                add(r);
        }
        out = results::ReadBack(rows, m_jobs.chapters.Chapters());
    });
    return out;
}

// --- list events

void DlgResultsAndOperations::onSelectAll()
{
    m_list->setRedraw(false);
    m_list->selectAll();
    m_list->setRedraw(true);
}

// Does nothing unless exactly one row is selected. The card is not opened here: the uids are
// resolved only to check that the place still exists, and a request is then sent through the
// queue.
void DlgResultsAndOperations::onDoubleClick()
{
    if (m_list->selectedCount() != 1)
        return;
    const int r = m_list->selectedRow(0);
    const CardObjectPlace place =
        CardObjectPlace::fromTexts(m_list->cellText(r, results::kChapterUid), m_list->cellText(r, results::kCardUid),
                                   m_list->cellText(r, results::kIdeaUid));
    // A row whose chapter, card or idea went since the fill opens nothing.
    Card *card = nullptr;
    CardObject *idea = nullptr;
    if (!place.resolve(m_jobs.chapters.Chapters(), card, idea))
        return;
    m_jobs.requests.Send(toRequest(place.activateCardRequest()));
}

// One flag serves all the columns, so each accepted click turns the direction round, even when
// another column was clicked before. Clicks outside the range, such as on the spacer, leave the
// flag alone.
void DlgResultsAndOperations::onHeaderClicked(int column)
{
    if (column < results::kChapter || column >= results::kColumnCount)
        return;
    // The date text does not order by time; its stored seconds do.
    const int key = column == results::kNextTestDue ? int(results::kNextTestSeconds) : column;
    m_sortFlag = !m_sortFlag;
    m_list->setRedraw(false);
    m_list->sortTopLevel(key, !m_sortFlag);
    m_list->setRedraw(true);
}

// --- operations on the selected rows

bool DlgResultsAndOperations::HasSelection()
{
    if (m_list->selectedCount() > 0)
        return true;
    Notice(kNoItemsNotice, 2000);
    return false;
}

// An object found in two selected rows must be taken once, or a relative shift would move its next
// test twice. Objects of other kinds are left out, and the check of Kind() is what makes the cast
// valid. anyObject, if given, tells a selection without associations from one in which no object
// was found.
QList<Assoc *> DlgResultsAndOperations::selectedAssocs(bool *anyObject)
{
    QList<CardObject *> objects = readRows(true);
    results::dropDuplicates(objects);
    if (anyObject)
        *anyObject = !objects.isEmpty();
    QList<Assoc *> assocs;
    for (CardObject *object : objects)
        if (object->Kind() == CardObject::KindAssoc)
            assocs << static_cast<Assoc *>(object);
    return assocs;
}

// The rows hold the old values as text and must be rebuilt, and a new time or weight can change
// which item is due next.
void DlgResultsAndOperations::afterChange()
{
    Refresh();
    m_jobs.schedule.FindNextDueItem();
}

void DlgResultsAndOperations::onShiftNextTests()
{
    if (!HasSelection())
        return;
    std::optional<TestTimeShift> shift;
    if (m_hooks.askShift) {
        shift = m_hooks.askShift();
    } else {
        DlgOperationShiftTNextTests dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            shift = TestTimeShift{dialog.direction, dialog.absoluteTime, dialog.shift};
    }
    if (!shift)
        return;
    // Read back after the dialog: a chapter may have closed while it was up.
    int handled = 0;
    for (Assoc *assoc : selectedAssocs()) {
        if (assoc->getNextTest() == 0)
            continue; // never seen: nothing to move
        // Time 0 with direction 0 returns an item to never seen. It goes through setSchedule,
        // which takes two zeros, where setNextTest takes the time alone.
        if (shift->direction == 0 && shift->absoluteTime == 0)
            assoc->setSchedule(0, 0);
        else
            assoc->setNextTest(shiftedNextTest(assoc->getNextTest(), *shift));
        // Never-seen associations are not counted, so a selection of nothing else ends with the
        // message and without a rebuild.
        ++handled;
    }
    if (handled == 0) {
        platform::ui().message(kNotTestable);
        return;
    }
    afterChange();
}

// Unlike the shift, this also changes associations that were never seen. afterChange runs even
// when no association was found, so the list is rebuilt from what the chapters hold by then.
void DlgResultsAndOperations::onAlterWeights()
{
    if (!HasSelection())
        return;
    const std::optional<std::int64_t> weight = numberfield::Ask(kWeightField, QStringLiteral("Alter Weights"), kWeightPrompt);
    if (!weight)
        return;
    bool anyObject = false;
    const QList<Assoc *> assocs = selectedAssocs(&anyObject);
    for (Assoc *assoc : assocs)
        assoc->SetWeight(std::int32_t(*weight));
    // The message speaks of items that are not testable, so it is given only when the selection
    // still led to some object.
    if (assocs.isEmpty() && anyObject)
        platform::ui().message(kNotTestable);
    afterChange();
}

// The selected associations all get the same index, whatever they had before. With none among them
// only the message follows; the list and the next due item stay as they were.
void DlgResultsAndOperations::onSetIntervalIndex()
{
    if (!HasSelection())
        return;
    const std::optional<std::int64_t> index =
        numberfield::Ask(kIndexField, QStringLiteral("Set Interval Index(s)"), kIndexPrompt);
    if (!index)
        return;
    const QList<Assoc *> assocs = selectedAssocs();
    for (Assoc *assoc : assocs)
        assoc->setIntervalIndex(std::int32_t(*index));
    if (assocs.isEmpty()) {
        platform::ui().message(kNotTestable);
        return;
    }
    afterChange();
}
