/*
 * Turns typed days, hours and minutes, or a calendar date, into values for a 32-bit clock in
 * seconds, and lets the learner choose what happens to a due card. Each OK or delay handler works
 * in the same order: read the boxes, check the total, ask for confirmation, then store the answer
 * in public fields and accept. A refusal or a "no" returns early and leaves the dialog open. The
 * caller reads the fields after the dialog has closed. DueCardOfferDialog wraps the second dialog
 * in a single call that fills in the presets, runs it and returns the choice.
 */
#include "tools/DlgTestTimes.h"

#include "platform/system/Clock.h"
#include "platform/system/DialogFrame.h"
#include "platform/system/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// 4294967295 seconds, kept in a signed 64-bit type so that its negative can serve as the lower
// limit for shifts into the past.
constexpr std::int64_t kLargestShift = std::numeric_limits<std::uint32_t>::max();

// The boxes' numbers, each read against its field; on the first that cannot
// be used, the box that says why, and the focus goes to it.
std::optional<std::array<std::int64_t, 3>> readBoxes(const std::array<std::pair<const numberfield::Field *, QLineEdit *>, 3> &boxes)
{
    std::array<std::int64_t, 3> values{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto [field, edit] = boxes[i];
        const std::optional<std::int64_t> value = numberfield::Read(*field, edit->text());
        if (!value) {
            // Reading stops at the first bad box, so the learner gets one message at a time and
            // the text to correct is already selected.
            numberfield::Refuse(*field);
            edit->setFocus();
            edit->selectAll();
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

QLineEdit *addEdit(QGridLayout *grid, int row, const QString &label, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton *addButton(QGridLayout *grid, int row, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // A QDialog makes its push buttons auto-default, and one with the focus would then take Enter.
    // Switching that off leaves Enter to a button made the default explicitly.
    button->setAutoDefault(false);
    grid->addWidget(button, row, 0, 1, 2);
    return button;
}

void refuseTotal()
{
    platform::ui().messageBox(QStringLiteral("The time entered is outside the range the program can hold."),
                              QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

// What a shift's three boxes hold.
struct TypedShift
{
    std::array<std::int64_t, 3> typed; // days, hours, minutes as typed
    std::int64_t seconds;              // their total
};

// The days, hours and minutes boxes read against their fields, and their
// total in seconds; null after the box that says what is wrong.
std::optional<TypedShift> readShift(const std::array<std::pair<const numberfield::Field *, QLineEdit *>, 3> &boxes)
{
    // The boxes are read twice. This pass reports a bad box and keeps the numbers as typed for the
    // confirmation; testTimeShiftSeconds then reads the same texts again and checks the total.
    const auto typed = readBoxes(boxes);
    if (!typed)
        return std::nullopt;
    const std::optional<std::int64_t> seconds =
        testTimeShiftSeconds(boxes[0].second->text(), boxes[1].second->text(), boxes[2].second->text());
    // Each box can be valid while the sum is not: 49710 days fit, but 49710 days and 7 hours make
    // 4294969200 seconds, above the limit. No single box is at fault, so none gets the focus.
    if (!seconds) {
        refuseTotal();
        return std::nullopt;
    }
    return TypedShift{*typed, *seconds};
}

} // namespace

namespace testtimes {
// The divisions round towards zero, so a box at its limit still fits the clock by itself: 49710
// days, 1193046 hours or 71582788 minutes, either way. The last argument lets an empty time box
// count as 0; the date boxes below do not allow that.
const numberfield::Field kDays{QStringLiteral("Days"), -kLargestShift / 86400, kLargestShift / 86400, true};
const numberfield::Field kHours{QStringLiteral("Hours"), -kLargestShift / 3600, kLargestShift / 3600, true};
const numberfield::Field kMinutes{QStringLiteral("Mins"), -kLargestShift / 60, kLargestShift / 60, true};
// A calendar date; 31 / 2 still becomes 3 March. Whether the clock holds
// the date is asked of the date as a whole.
const numberfield::Field kDayInMonth{QStringLiteral("Day in Month"), 1, 31, false};
const numberfield::Field kMonth{QStringLiteral("Month"), 1, 12, false};
const numberfield::Field kYear{QStringLiteral("Year"), 1, 9999, false};
} // namespace testtimes

std::optional<std::int64_t> testTimeShiftSeconds(const QString &days, const QString &hours, const QString &minutes)
{
    const auto d = numberfield::Read(testtimes::kDays, days);
    const auto h = numberfield::Read(testtimes::kHours, hours);
    const auto m = numberfield::Read(testtimes::kMinutes, minutes);
    if (!d || !h || !m)
        return std::nullopt;
    // Each part is within the clock, so the sum cannot overflow 64 bits.
    const std::int64_t total = *d * 86400 + *h * 3600 + *m * 60;
    // Only the magnitude of the sum counts, so parts of opposite sign may cancel: 1 day and -24
    // hours give 0, which is a valid result and not the empty one.
    if (std::llabs(total) > kLargestShift)
        return std::nullopt;
    return total;
}

DlgOperationShiftTNextTests::DlgOperationShiftTNextTests(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Multiple shift of Time for Next Test   (NB use with caution - no undo available)"));
    auto *grid = new QGridLayout(this);
    days = addEdit(grid, 0, QStringLiteral("Days"), this);
    hours = addEdit(grid, 1, QStringLiteral("Hours"), this);
    mins = addEdit(grid, 2, QStringLiteral("Mins"), this);
    // This OK reads only the three time boxes above it; the second OK, in row 7, reads only the
    // three date boxes.
    connect(addButton(grid, 3, QStringLiteral("OK"), this), &QPushButton::clicked, this, [this] { onRelativeOk(); });
    dayInMonth = addEdit(grid, 4, QStringLiteral("Day in Month"), this);
    month = addEdit(grid, 5, QStringLiteral("Month"), this);
    year = addEdit(grid, 6, QStringLiteral("Year"), this);
    connect(addButton(grid, 7, QStringLiteral("OK"), this), &QPushButton::clicked, this, [this] { onAbsoluteOk(); });
    connect(addButton(grid, 8, QStringLiteral("Mark Never Seen"), this), &QPushButton::clicked, this,
            [this] { onMarkNeverSeen(); });
    connect(addButton(grid, 9, QStringLiteral("Cancel"), this), &QPushButton::clicked, this, &QDialog::reject);
    // The default button only moves the focus: Enter never ends the dialog.
    QPushButton *byDefault = addButton(grid, 10, QStringLiteral("Default"), this);
    byDefault->setDefault(true);
    connect(byDefault, &QPushButton::clicked, this, [this] { days->setFocus(); });
    // Today as the program's clock has it, like every other reading of the time.
    const QDate today = QDateTime::fromMSecsSinceEpoch(platform::Clock::instance().nowMs(), Qt::LocalTime).date();
    // The date boxes refuse empty text, so they start with today's date, while the time boxes stay
    // empty and count as 0.
    year->setText(QString::number(today.year()));
    month->setText(QString::number(today.month()));
    dayInMonth->setText(QString::number(today.day()));
    platform::fixDialogFrame(*this);
}

void DlgOperationShiftTNextTests::onRelativeOk()
{
    using namespace testtimes;
    const auto entered = readShift({{{&kDays, days}, {&kHours, hours}, {&kMinutes, mins}}});
    if (!entered)
        return;
    const std::int64_t d = entered->seconds;
    // A total of 0 counts as forwards here and in the direction stored below.
    const QString word = d < 0 ? QStringLiteral("Backwards(past)") : QStringLiteral("Forwards(future)");
    // The question repeats the three numbers as typed, signs included, while the word comes from
    // the sign of the total. 1 day and -2 hours is shown that way and called forwards.
    const QString question =
        QStringLiteral("Please confirm shifting items 'Time Next Test Due' %1 in time by %2 Days, %3 Hours and %4 Mins")
            .arg(word)
            .arg(entered->typed[0])
            .arg(entered->typed[1])
            .arg(entered->typed[2]);
    if (!platform::ui().askYesNo(question))
        return;
    // Sign and size are stored apart: -1 day becomes direction -1 and shift 86400. The size fits
    // 32 bits because readShift has already checked the total.
    direction = d < 0 ? -1 : 1;
    shift = std::uint32_t(std::llabs(d));
    absoluteTime = 0;
    accept();
}

void DlgOperationShiftTNextTests::onAbsoluteOk()
{
    using namespace testtimes;
    const auto date = readBoxes({{{&kDayInMonth, dayInMonth}, {&kMonth, month}, {&kYear, year}}});
    if (!date)
        return;
    std::tm local{};
    // A tm counts years from 1900 and months from 0, so 3 March 2024 is stored as 124, 2 and 3.
    local.tm_year = int((*date)[2]) - 1900;
    local.tm_mon = int((*date)[1]) - 1;
    local.tm_mday = int((*date)[0]);
    local.tm_hour = 0;
    local.tm_min = 5;
    // A negative value lets mktime work out whether summer time applies on that date; a fixed 0 or
    // 1 could move the result by an hour.
    local.tm_isdst = -1;
    // The time is 00:05 local on the chosen day. mktime also carries surplus days over, so 31 / 4
    // becomes 1 May, and its failure value of -1 is caught by the test for negative times below.
    const std::time_t t = std::mktime(&local);
    // mktime takes dates before 1970 and after 2106 without complaint; the
    // 32-bit clock cannot hold them.
    if (t < 0 || std::int64_t(t) > kLargestShift) {
        refuseTotal();
        return;
    }
    if (!platform::ui().askYesNo(
            QStringLiteral("Please confirm changing absolute time for 'Time of Next Test' for the items selected")))
        return;
    direction = 0;
    shift = 0;
    // The cast loses nothing, since the range test above has passed. Direction 0 tells the caller
    // to use this time instead of a shift.
    absoluteTime = std::uint32_t(t);
    accept();
}

void DlgOperationShiftTNextTests::onMarkNeverSeen()
{
    if (!platform::ui().askYesNo(QStringLiteral("Are you sure you wish to discard all of your \r\nlearning progress on "
                                                "the items selected.\r\n\r\nThey will be marked as if you have never "
                                                "seen them before !")))
        return;
    // Direction 0 with a time of 0 means never seen. onAbsoluteOk also sets direction 0, but with
    // the clock value of a date.
    direction = 0;
    shift = 0;
    absoluteTime = 0;
    accept();
}

DlgOptionsOpenCardDueTesting::DlgOptionsOpenCardDueTesting(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About to view a card you should really be tested on ......"));
    auto *grid = new QGridLayout(this);
    connect(addButton(grid, 0, QStringLiteral("TEST IT NOW"), this), &QPushButton::clicked, this,
            [this] { onTestNow(); });
    connect(addButton(grid, 1, QStringLiteral("DELAY TESTING BY ....\n(adds time below to 'now')"), this),
            &QPushButton::clicked, this, [this] { onDelay(); });
    days = addEdit(grid, 2, QStringLiteral("Days"), this);
    hours = addEdit(grid, 3, QStringLiteral("Hours"), this);
    minutes = addEdit(grid, 4, QStringLiteral("Minutes"), this);
    connect(addButton(grid, 5, QStringLiteral("CONTINUE WITHOUT TESTING"), this), &QPushButton::clicked, this,
            [this] { onContinue(); });
    askAgain = new QCheckBox(QStringLiteral("In future - simply continue without testing - don't ask me again"), this);
    grid->addWidget(askAgain, 6, 0, 1, 2);
    platform::fixDialogFrame(*this);
}

// The constructor does not call this, so the preset fields must be filled first and Preset called
// before the dialog is shown. An edit left empty for 0 is read back as 0.
void DlgOptionsOpenCardDueTesting::Preset()
{
    const auto put = [](QLineEdit *edit, std::int32_t v) { edit->setText(v ? QString::number(v) : QString()); };
    put(days, presetDays);
    put(hours, presetHours);
    put(minutes, presetMinutes);
}

void DlgOptionsOpenCardDueTesting::onTestNow()
{
    result = DueCardChoice::TestNow;
    accept();
}

void DlgOptionsOpenCardDueTesting::onContinue()
{
    result = DueCardChoice::Continue;
    accept();
}

void DlgOptionsOpenCardDueTesting::onDelay()
{
    // Set before the checks, which does no harm when one of them fails: the dialog stays open, and
    // the other buttons or closing the window overwrite it.
    result = DueCardChoice::Delay;
    using namespace testtimes;
    // The same limits as kMinutes under the label this dialog shows, so a refusal names the box as
    // the learner sees it. With equal limits, the second reading in testTimeShiftSeconds agrees
    // with this one.
    const numberfield::Field minutesBox{QStringLiteral("Minutes"), kMinutes.minimum, kMinutes.maximum, true};
    const auto entered = readShift({{{&kDays, days}, {&kHours, hours}, {&minutesBox, minutes}}});
    if (!entered)
        return;
    const std::int64_t d = entered->seconds;
    // Totals are whole minutes, so this refuses 0 and anything negative, and 60 is the least that
    // passes. Single boxes may still be negative: 1 day and -1 hour give 82800 and are accepted,
    // while 1 hour and -60 minutes give 0 and are not.
    if (d <= 3) {
        platform::ui().notice(QStringLiteral("Not allowed to shift other than into the future\n\nPlease enter a value "
                                             "which is >0 for in one or more of the time boxes..."),
                              3000);
        return;
    }
    const QString question = QStringLiteral("Please confirm shifting items 'Time Next Test Due' Forwards(future) in "
                                            "time by %1 Days, %2 Hours and %3 Mins")
                                 .arg(entered->typed[0])
                                 .arg(entered->typed[1])
                                 .arg(entered->typed[2]);
    if (!platform::ui().askYesNo(question))
        return;
    // Written only after the "yes", so delay stays 0 for every other way out of the dialog.
    delay = std::uint32_t(d);
    accept();
}

void DlgOptionsOpenCardDueTesting::done(int code)
{
    // Closing the window counts as going on without testing, and always ends
    // through OK.
    if (code != QDialog::Accepted)
        result = DueCardChoice::Continue;
    // Read on every way out, so the tick also counts when the window is simply closed.
    dontAskAgain = askAgain->isChecked();
    QDialog::done(QDialog::Accepted);
}

DueCardChoice DueCardOfferDialog::Ask(std::int32_t d, std::int32_t h, std::int32_t m)
{
    // Owned by the window that asks (the main window, or a tool window that
    // opens the card), so it stands in front of it and gives it back the
    // activation when it closes.
    DlgOptionsOpenCardDueTesting dialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog.presetDays = d;
    dialog.presetHours = h;
    dialog.presetMinutes = m;
    // Preset copies the three fields into the edits, so it has to follow the assignments above and
    // come before exec.
    dialog.Preset();
    // The return value is not needed, because done ends with Accepted in every case; the choice is
    // in result.
    dialog.exec();
    return DueCardChoice{dialog.result, dialog.delay, dialog.dontAskAgain};
}
