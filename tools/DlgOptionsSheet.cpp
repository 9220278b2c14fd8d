/*
 * Shows the options on four tabbed pages and stores them when OK finds every page valid. Each page
 * builds its boxes, then fills them from the settings with load(); OK runs check() on all pages
 * before the first store(), so one refused number leaves every page unstored. Number boxes share
 * one path: a NumberBox names the box, its settings key and the words for messages, and the key
 * leads to the allowed range. The interval table works differently: a committed cell goes into the
 * settings in memory at once, without waiting for OK. SaveInstanceData() is called only from
 * accept().
 */
#include "tools/DlgOptionsSheet.h"

#include "controller/MessageNotifier.h"
#include "controller/ProgramFolders.h"
#include "controller/SettingsFile.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"
#include "platform/system/UiServices.h"
#include "platform/treelist/CTList.h"
#include "platform/treelist/VirtualKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Place numbers for platform::guarded: the first for work on the interval table, the second for
// the sheet, the buttons and the page's destructor.
constexpr int kPlaceIntervals = 397;
constexpr int kPlaceOptions = 399;
// The rows of the table and the entries of the settings' interval table they stand for. It is used
// as an index bound there, so it must not exceed that table's length.
constexpr int kIntervalRows = 12;
constexpr int kCannotDeleteMs = 1000;
constexpr int kExplainMs = 99999;

} // namespace

// --- the interval cells

namespace intervalcells {

// 80 minutes give "1" and "20", and 60 give "1" and "0". The minutes are always the remainder, so
// a table filled from here shows 0 to 59 for any interval that is not negative.
Cells split(std::int32_t minutes) { return {QString::number(minutes / 60), QString::number(minutes % 60)}; }

// No sign in either cell (the ranges start at 0), so "-5" and "+5" are
// refused alike.
const numberfield::Field kHoursCell{QStringLiteral("Time Hours"), 0, kMaxMinutes / 60, false};
// The minutes may go past 59, up to the whole limit: 1 hour and 90 minutes is accepted, joins to
// 150 and shows as 2 and 30 after the refill.
const numberfield::Field kMinutesCell{QStringLiteral("Mins"), 0, kMaxMinutes, false};

// The inverse of split, empty when either cell is refused or the total is out of range.
std::optional<std::int32_t> join(QStringView hours, QStringView minutes)
{
    const auto h = numberfield::Read(kHoursCell, hours), m = numberfield::Read(kMinutesCell, minutes);
    if (!h || !m)
        return std::nullopt;
    // The total needs its own test, because two cells that are fine alone can still miss the
    // range: 0 hours and 0 minutes make no interval, and the top hour with too many minutes goes
    // over the limit.
    const std::int64_t total = *h * 60 + *m;
    if (total < kMinMinutes || total > kMaxMinutes)
        return std::nullopt;
    return std::int32_t(total);
}

// Gives the reason join would fail, or an empty string when the pair is acceptable. The hours are
// tried first, so with two bad cells the message speaks of the hours.
QString refusal(QStringView hours, QStringView minutes)
{
    if (!numberfield::Read(kHoursCell, hours))
        return numberfield::Refusal(kHoursCell);
    if (!numberfield::Read(kMinutesCell, minutes))
        return numberfield::Refusal(kMinutesCell);
    // Both cells can be read by now, so only the total can be at fault.
    return join(hours, minutes) ? QString() : CPropTime::kIntervalRefused;
}

} // namespace intervalcells

// --- pages

const QString OptionsPage::kNotAnInteger = QStringLiteral("Please enter an integer.");

// A key without a range in the settings file falls back to the limits of a signed 32-bit number,
// here and in maximumOf.
std::int64_t OptionsPage::minimumOf(const NumberBox &box)
{
    const auto range = SettingsFile::rangeOf(box.key);
    return range ? range->minimum : std::numeric_limits<std::int32_t>::min();
}

std::int64_t OptionsPage::maximumOf(const NumberBox &box)
{
    const auto range = SettingsFile::rangeOf(box.key);
    return range ? range->maximum : std::numeric_limits<std::int32_t>::max();
}

QString OptionsPage::rangeRefusal(const NumberBox &box)
{
    // Chained arg calls fill the lowest marker left, so their order has to follow %1 to %4: unit,
    // minimum, maximum, caption.
    return QStringLiteral("Please enter a number of %1 between %2 and %3 for the %4.")
        .arg(QString::fromLatin1(box.unit))
        .arg(minimumOf(box))
        .arg(maximumOf(box))
        .arg(QString::fromLatin1(box.caption));
}

OptionsPage::OptionsPage(const ProgramJobs &jobs, QWidget *parent) : QWidget(parent), m_jobs(jobs) {}

// A number the setting cannot hold is refused, never read as some other
// value: text that is no number would give 0, and the settings file would
// then clamp it to another value again at the next start.
std::optional<std::int64_t> OptionsPage::checkedNumber(const NumberBox &box)
{
    // Returns the number when the box is good. Otherwise it shows one message, leaves the learner
    // in the box and returns nothing.
    QLineEdit *edit = lineEdit(box.id);
    const std::optional<std::int64_t> value = platform::num::parseWholeInt(edit->text());
    QString problem;
    if (!value)
        problem = kNotAnInteger;
    else if (*value < minimumOf(box) || *value > maximumOf(box))
        problem = rangeRefusal(box);
    // Below, the tab widget is looked for two parents up, because QTabWidget keeps its pages in a
    // stacked widget of its own. On a page that sits elsewhere the cast gives null and the switch
    // is skipped.
    if (problem.isEmpty())
        return value;
    // The page shows before the box that speaks of it.
    if (auto *tabs = qobject_cast<QTabWidget *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        tabs->setCurrentWidget(this);
    platform::ui().messageBox(problem, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    // Done after the message box has closed, so the focus stays in the edit; with the text
    // selected, typing replaces the refused entry.
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

bool OptionsPage::checkNumbers(std::initializer_list<NumberBox> boxes)
{
    // all_of stops at the first refusal, so the learner gets one message at a time, in the order
    // of the list.
    return std::all_of(boxes.begin(), boxes.end(), [this](const NumberBox &box) { return checkedNumber(box).has_value(); });
}

// Never complains: text that is no number becomes the minimum, and a number outside the range
// moves to the nearer end. After a successful check() neither happens and the typed number comes
// back.
std::int64_t OptionsPage::number(const NumberBox &box) const
{
    const std::optional<std::int64_t> value = platform::num::parseWholeInt(lineEdit(box.id)->text());
    return std::clamp<std::int64_t>(value.value_or(minimumOf(box)), minimumOf(box), maximumOf(box));
}

// Makes the box and records it under its id, by which load() and store() reach it again; placing
// it in a layout is left to the caller. An id used twice on a page would replace the earlier
// entry.
QCheckBox *OptionsPage::addCheck(int id, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("check%1").arg(id));
    m_checks[id] = box;
    return box;
}

QLineEdit *OptionsPage::addEdit(int id)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setMaximumWidth(120);
    m_edits[id] = edit;
    return edit;
}

CPropGeneral::CPropGeneral(const ProgramJobs &jobs, QWidget *parent) : OptionsPage(jobs, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(addCheck(kAmericanDates, QStringLiteral("American Style Date Format")));
    layout->addStretch();
    // Comes last, since load() looks up boxes that must exist by then. The other pages keep the
    // same order.
    load();
}

void CPropGeneral::load() { checkBox(kAmericanDates)->setChecked(m_jobs.folders.Settings().AmericanDatesTF); }

void CPropGeneral::store() { m_jobs.folders.Settings().AmericanDatesTF = checkBox(kAmericanDates)->isChecked(); }

CPropStartup::CPropStartup(const ProgramJobs &jobs, QWidget *parent)
    : OptionsPage(jobs, parent), m_startup(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(addCheck(kShowTips, QStringLiteral("Show Tips at Startup")));
    layout->addWidget(addCheck(kSplash, QStringLiteral("Show flashscreen of logo at startup")));
    auto *label = new QLabel(QStringLiteral("When Quillarbor starts:"), this);
    layout->addSpacing(8);
    layout->addWidget(label);
    const std::pair<int, const char *> radios[] = {
        {kKeepBlank, "Keep Blank"}, {kLastLayout, "Load Last Open Layout"}, {kLibrary, "Load Layout Library"}};
    for (const auto &[id, caption] : radios) {
        auto *radio = new QRadioButton(QString::fromLatin1(caption), this);
        radio->setObjectName(QStringLiteral("radio%1").arg(id));
        // With the constants as button ids, checkedId() in store() gives them back directly. A
        // QButtonGroup is exclusive by default, so at most one radio is checked.
        m_startup->addButton(radio, id);
        layout->addWidget(radio);
    }
    layout->addStretch();
    load();
}

QAbstractButton *CPropStartup::radio(int id) const { return m_startup->button(id); }

void CPropStartup::load()
{
    const InstanceData &d = m_jobs.folders.Data();
    checkBox(kShowTips)->setChecked(d.ShowTipsAtStartup);
    checkBox(kSplash)->setChecked(d.SplashScreen);
    // The position in this array is the stored option: 0 blank, 1 last layout, 2 library. The
    // switch in store() has to keep the same pairing.
    const int ids[] = {kKeepBlank, kLastLayout, kLibrary};
    const int option = m_jobs.folders.Settings().StartupLoadOption;
    // An option outside 0 to 2 checks no radio. store() then finds checkedId() at -1 and leaves
    // the setting untouched.
    if (option >= 0 && option < 3)
        m_startup->button(ids[option])->setChecked(true);
}

void CPropStartup::store()
{
    InstanceData &d = m_jobs.folders.Data();
    d.ShowTipsAtStartup = checkBox(kShowTips)->isChecked();
    d.SplashScreen = checkBox(kSplash)->isChecked();
    // None checked keeps the option as it was.
    switch (m_startup->checkedId()) {
    case kKeepBlank: m_jobs.folders.Settings().StartupLoadOption = 0; break;
    case kLastLayout: m_jobs.folders.Settings().StartupLoadOption = 1; break;
    case kLibrary: m_jobs.folders.Settings().StartupLoadOption = 2; break;
    default: break;
    }
}

// The key selects the range in SettingsFile, so it must match the name used there; a key that is
// not found widens the box to the 32-bit limits.
const OptionsPage::NumberBox CPropEdit::kFastAssociationBox{kFastAssociation, u"FastAssociation", "milliseconds",
                                                             "Fast Association Time"};
const OptionsPage::NumberBox CPropEdit::kAutoSaveBox{kAutoSave, u"tStandardBackupInMins", "minutes",
                                                      "Frequency of Auto Save"};
const OptionsPage::NumberBox CPropEdit::kChildWindowsBox{kChildWindows,
                                                          u"MaxNoOpenChildWindowsBeforeStartClosingInIdleTime",
                                                          "windows", "Number of Child windows before Automatic Close"};
// Has to stand below kAutoSaveBox: statics in one source file are set up in the order of their
// definitions, and this text is built from that box.
const QString CPropEdit::kAutoSaveRange = OptionsPage::rangeRefusal(CPropEdit::kAutoSaveBox);

CPropEdit::CPropEdit(const ProgramJobs &jobs, QWidget *parent) : OptionsPage(jobs, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Fast Association Time (milliseconds):"), addEdit(kFastAssociation));
    form->addRow(QStringLiteral("Frequency of Auto Save (minutes):"), addEdit(kAutoSave));
    form->addRow(QStringLiteral("Number of Child windows before start Automatic Close in idle time."),
                 addEdit(kChildWindows));
    layout->addLayout(form);
    layout->addSpacing(6);
    const std::pair<int, const char *> checks[] = {
        {kAutoJoin, "Automatically Join Last Idea to new Idea"},
        {kInvisibleConnects, "Auto Add Invisible Connects"},
        {kCheckAllLinks, "Check All Links Before Closing Card"},
        {kReviewOptions, "Check Options on trying to view a card due for testing"},
        {kReturnTriggers, "Enter/Return Triggers new Idea (Ctrl M) when Editing Idea"},
        {kResizableEdge, "Edit Text Mode Text has resizeable edge"},
        {kReviewOverdue, "Review Options before you view a card that is actually overdue for testing"},
    };
    for (const auto &[id, caption] : checks)
        layout->addWidget(addCheck(id, QString::fromLatin1(caption)));
    layout->addStretch();
    load();
}

void CPropEdit::load()
{
    const InstanceData &d = m_jobs.folders.Data();
    // The unsigned setting is shown through a signed cast, so a stored 4294967295 would read -1.
    // store() casts back the other way.
    lineEdit(kFastAssociation)->setText(QString::number(std::int32_t(d.FastAssociation)));
    lineEdit(kAutoSave)->setText(QString::number(d.tStandardBackupInMins));
    lineEdit(kChildWindows)->setText(QString::number(std::int32_t(d.MaxNoOpenChildWindowsBeforeStartClosingInIdleTime)));
    checkBox(kAutoJoin)->setChecked(d.AutoJoin);
    checkBox(kInvisibleConnects)->setChecked(d.AutoAddInvisibleConnects);
    checkBox(kCheckAllLinks)->setChecked(d.CheckAllLinked);
    checkBox(kReviewOptions)->setChecked(d.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF);
    checkBox(kReturnTriggers)->setChecked(d.ReturnTriggersCtrlMTF);
    checkBox(kResizableEdge)->setChecked(d.ResizableEdgeToEditTextTF);
    checkBox(kReviewOverdue)->setChecked(d.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF);
}

// The boxes in the order the page shows them.
bool CPropEdit::check() { return checkNumbers({kFastAssociationBox, kAutoSaveBox, kChildWindowsBox}); }

// Expects check() to have passed; otherwise number() would quietly store a minimum or a clamped
// value in place of what the box shows.
void CPropEdit::store()
{
    InstanceData &d = m_jobs.folders.Data();
    d.FastAssociation = std::uint32_t(number(kFastAssociationBox));
    d.AutoJoin = checkBox(kAutoJoin)->isChecked();
    d.AutoAddInvisibleConnects = checkBox(kInvisibleConnects)->isChecked();
    d.CheckAllLinked = checkBox(kCheckAllLinks)->isChecked();
    // Both boxes show one setting; the second one written is the one kept.
    d.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = checkBox(kReviewOptions)->isChecked();
    d.tStandardBackupInMins = std::int32_t(number(kAutoSaveBox));
    d.ReturnTriggersCtrlMTF = checkBox(kReturnTriggers)->isChecked();
    d.ResizableEdgeToEditTextTF = checkBox(kResizableEdge)->isChecked();
    d.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = checkBox(kReviewOverdue)->isChecked();
    d.MaxNoOpenChildWindowsBeforeStartClosingInIdleTime = std::uint32_t(number(kChildWindowsBox));
}

const QString CPropTime::kExplainText = QStringLiteral(
    "\nFor more information on this topic see 'Testing' in the full help file.\n\nInterval Index refers to the "
    "number of times a user has achieved a 'correct' \nrecollection of an item in excess of the number of times it "
    "has been 'forgotten'.\n\nThe more times a user has correctly recalled an item, the less frequently it is "
    "tested.\n\nThe 'interval' is the time between tests for a given piece of information... \nfor example, if it "
    "has only been recalled once correctly, then the interval might be 80 minutes...\ni.e. 80 minutes after the item "
    "was tested, it is presented for re-testing.\n\nAs you can see, each 'Interval Index' has different times for "
    "revision.\n\nIf you would like to alter them, please edit the table to reflect your desired intervals.\n\n");
const OptionsPage::NumberBox CPropTime::kBreaksBox{kBreaks, u"TimeBreakIntervalsInMins", "minutes",
                                                   "Time Between Breaks"};
const QString CPropTime::kCannotDelete = QStringLiteral("Cannot delete");
// The limits are written out here and not taken from kMinMinutes and kMaxMinutes, so a change
// there needs one in this text too. 166666 hours and 40 minutes are 10000000 minutes.
const QString CPropTime::kIntervalRefused =
    QStringLiteral("An interval is whole hours and minutes, from 1 minute up to 166666 hours and 40 minutes.");

CPropTime::CPropTime(const ProgramJobs &jobs, QWidget *parent)
    : OptionsPage(jobs, parent), m_list(new platform::CTList(this))
{
    m_list->setObjectName(QStringLiteral("list%1").arg(kIntervals));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Time Between Breaks (minutes):"), addEdit(kBreaks));
    layout->addLayout(form);
    layout->addWidget(addCheck(kPracticeAnswer, QStringLiteral("Show PracticeAnswer Box")));
    layout->addWidget(new QLabel(QStringLiteral("Review intervals (select a row and type to change it):"), this));
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    const std::pair<int, const char *> captions[] = {{kResetIntervals, "Reset To Default Intervals"},
                                                     {kExplain, "Explain this...."}};
    for (const auto &[id, caption] : captions) {
        auto *button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press it instead of OK.
        button->setAutoDefault(false);
        m_buttons[id] = button;
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_buttons[kResetIntervals], &QAbstractButton::clicked, this,
            [this] { platform::guarded(kPlaceOptions, [&] { ResetDefaultIntervals(); }); });
    connect(m_buttons[kExplain], &QAbstractButton::clicked, this,
            [this] { platform::guarded(kPlaceOptions, [&] { Explain(); }); });
    connect(m_list, &platform::CTList::keyPressed, this, &CPropTime::onKey);
    connect(m_list, &platform::CTList::editAccepting, this, &CPropTime::onEditAccepting);
    connect(m_list, &platform::CTList::editCommitted, this, [this](int row, int) { onEditCommitted(row); });

    // One row at a time, which is what onKey requires before it acts.
    m_list->setExtendedSelection(false);
    // A number typed onto a row starts with the key that opened the edit.
    m_list->setStartingKeyTyped(true);
    // The rows must be there before the height is measured: sizeHintForRow(0) gives -1 for an
    // empty view. The font height plus 4 is the floor in either case.
    FillIntervalTable();
    // Every interval shows without scrolling.
    const int rowHeight = std::max(m_list->view()->sizeHintForRow(0), fontMetrics().height() + 4);
    // Heading, twelve rows and 8 pixels to spare.
    m_list->setMinimumHeight(m_list->header()->sizeHint().height() + kIntervalRows * rowHeight + 8);
    load();
}

CPropTime::~CPropTime()
{
    // Runs however the sheet was closed. Committed cells have already reached the settings through
    // onEditCommitted, so this normally writes back the same values. The list still exists here,
    // being a child widget, and the settings have to outlive the page.
    platform::guarded(kPlaceOptions, [&] { ReadIntervalTable(); });
}

QAbstractButton *CPropTime::button(int id) const { return m_buttons.at(id); }

void CPropTime::load()
{
    const InstanceData &d = m_jobs.folders.Data();
    lineEdit(kBreaks)->setText(QString::number(std::int32_t(d.TimeBreakIntervalsInMins)));
    checkBox(kPracticeAnswer)->setChecked(d.ShowPracticeAnswerBox);
}

bool CPropTime::check() { return checkNumbers({kBreaksBox}); }

// The intervals are not stored here, because ReadIntervalTable puts them into the settings as
// cells are committed.
void CPropTime::store()
{
    InstanceData &d = m_jobs.folders.Data();
    d.TimeBreakIntervalsInMins = std::uint32_t(number(kBreaksBox));
    d.ShowPracticeAnswerBox = checkBox(kPracticeAnswer)->isChecked();
}

void CPropTime::FillIntervalTable()
{
    platform::guarded(kPlaceIntervals, [&] {
        m_list->setRedraw(false);
        // Drops the rows and the selection with them, which is why onEditCommitted selects its row
        // again afterwards.
        m_list->clear();
        m_list->setColumns(4);
        const std::pair<int, const char *> headers[] = {{1, "Interval Index"}, {2, "Time Hours"}, {3, "Mins"}};
        const int widths[] = {700, 1400, 700};
        m_list->setColumnWidthTwips(0, 300); // the tree column holds nothing here
        const QFontMetrics metrics(m_list->header()->font());
        for (const auto &[column, text] : headers) {
            const QString caption = QString::fromLatin1(text);
            m_list->setHeader(column, caption);
            // Never narrower than its heading, so no heading is cut off.
            const double headingTwips = (metrics.horizontalAdvance(caption) + 24) * 15.0;
            // The heading's pixels plus 24 spare are turned into twips at 15 to a pixel. A heading
            // 60 pixels wide needs (60 + 24) * 15 = 1260 twips, which wins over a preset of 700.
            m_list->setColumnWidthTwips(column, std::max<double>(widths[column - 1], headingTwips));
        }
        const auto &table = m_jobs.folders.Settings().intervals;
        for (int i = 0; i < kIntervalRows; ++i) {
            const intervalcells::Cells cells = intervalcells::split(table[std::size_t(i)]);
            // The strings fill the columns from 1 on, so the index is in column 1, the hours in 2
            // and the minutes in 3, where the other methods read them.
            m_list->addRow(QStringList{QString::number(i), cells.hours, cells.minutes});
        }
        m_list->setRedraw(true);
    });
}

// Row i is entry i whatever column 1 says. A pair of cells that join refuses leaves its entry as
// it was, and the row count is tested too, so a list with fewer rows leaves the later entries
// alone.
void CPropTime::ReadIntervalTable()
{
    auto &table = m_jobs.folders.Settings().intervals;
    for (int i = 0; i < kIntervalRows && i < m_list->rowCount(); ++i)
        if (const auto minutes = intervalcells::join(m_list->cellText(i, 2), m_list->cellText(i, 3)))
            table[std::size_t(i)] = *minutes;
}

void CPropTime::ResetDefaultIntervals()
{
    // The defaults go into the settings first, because FillIntervalTable shows what the settings
    // hold.
    m_jobs.folders.Settings().intervals = IntervalTable::Defaults();
    FillIntervalTable();
}

void CPropTime::Explain() { m_jobs.notifier.ShowMessage(kExplainText, QString(), 0, kExplainMs); }

void CPropTime::onKey(int virtualKey, int, bool &consumed)
{
    platform::guarded(kPlaceIntervals, [&] {
        // During an edit the key is left unconsumed, so Delete does not bring up the notice while
        // a number is being typed.
        if (m_list->selectedCount() != 1 || m_list->isEditing())
            return;
        namespace vk = platform::vk;
        // The table has a fixed set of rows, so Delete only shows a short notice. It is consumed
        // here, before the test for keys that start an edit.
        if (virtualKey == vk::Delete) {
            m_jobs.notifier.ShowMessage(kCannotDelete, QString(), 0, kCannotDeleteMs, 0, m_list);
            consumed = true;
            return;
        }
        if (!vk::startsEdit(virtualKey))
            return;
        consumed = true;
        // Only the hours and the minutes take an edit.
        const int column = m_list->currentColumn() == 3 ? 3 : 2;
        // With the minutes column current the minutes open; from any other column, the index
        // included, the hours do.
        m_list->beginEdit(m_list->selectedRow(0), column);
    });
}

void CPropTime::onEditAccepting(int row, int column, const QString &text, bool &cancel)
{
    platform::guarded(kPlaceIntervals, [&] {
        // Text that tag-text escaping would change is refused, as is any
        // value that is no interval: the row keeps what it had.
        if (text.contains(u'&') || text.contains(u'<') || (column != 2 && column != 3)) {
            cancel = true;
            return;
        }
        // The typed text is judged together with the other cell as it stands. In a row of 1 hour 0
        // minutes, typing 0 hours is refused because the total would be 0. Entering 30 minutes
        // first gives 90, and 0 hours is then accepted and gives 30.
        const QString hours = column == 2 ? text : m_list->cellText(row, 2);
        const QString minutes = column == 3 ? text : m_list->cellText(row, 3);
        if (const QString why = intervalcells::refusal(hours, minutes); !why.isEmpty()) {
            cancel = true;
            // The row keeps what it had; the box says what the cell takes.
            platform::ui().messageBox(why, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
            // Brings the keyboard back to the table once the message box has closed.
            m_list->setFocus();
        }
    });
}

void CPropTime::onEditCommitted(int row)
{
    platform::guarded(kPlaceIntervals, [&] {
        // Read before filling: the other way round, the old settings would overwrite the cell just
        // typed. The refill also puts the row into its usual form, so 0 hours 90 minutes becomes 1
        // and 30.
        ReadIntervalTable();
        FillIntervalTable();
        // The learner goes on with the row just edited.
        m_list->setSelected(row, true);
    });
}

// --- the sheet

DlgOptionsSheet::DlgOptionsSheet(const ProgramJobs &jobs, bool startOnGeneral, QWidget *parent)
    : QDialog(parent), m_jobs(jobs), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("DlgOptionsSheet"));
    setWindowTitle(QStringLiteral("Options"));
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The pages are added in the order of kGeneral to kTesting, because those constants serve as
    // tab indexes in pageAt and accept. They are made without a parent; addTab makes the tab
    // widget their owner.
    m_tabs->addTab(new CPropGeneral(jobs), QStringLiteral("General"));
    m_tabs->addTab(new CPropStartup(jobs), QStringLiteral("Startup"));
    m_tabs->addTab(new CPropEdit(jobs), QStringLiteral("Edit"));
    m_tabs->addTab(new CPropTime(jobs), QStringLiteral("Testing Options"));
    m_tabs->setCurrentIndex(startOnGeneral ? kGeneral : kTesting);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("button2"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DlgOptionsSheet::accept);
    connect(cancel, &QPushButton::clicked, this, &DlgOptionsSheet::reject);
}

DlgOptionsSheet::~DlgOptionsSheet() = default;

// The cast holds because every tab is an OptionsPage. The index must be that of an existing tab,
// as widget() returns null for any other and the result is dereferenced.
OptionsPage &DlgOptionsSheet::pageAt(int page) const { return *static_cast<OptionsPage *>(m_tabs->widget(page)); }

void DlgOptionsSheet::accept()
{
    // The return inside the lambda leaves only the lambda, so this flag tells the code below
    // whether all pages were stored. While it is false the sheet stays open.
    bool stored = false;
    platform::guarded(kPlaceOptions, [&] {
        for (int i = kGeneral; i <= kTesting; ++i) {
            if (!pageAt(i).check()) {
                // Shows the page whose check refused; the pages after it are not checked until the
                // next OK.
                m_tabs->setCurrentIndex(i);
                return;
            }
        }
        // A second loop, so that no page writes to the settings before the last one has been
        // checked.
        for (int i = kGeneral; i <= kTesting; ++i)
            pageAt(i).store();
        stored = true;
    });
    if (!stored)
        return;
    // The pages have changed the settings only in memory; they are saved before the base class
    // closes the dialog with an accepted result.
    m_jobs.folders.SaveInstanceData();
    QDialog::accept();
}
