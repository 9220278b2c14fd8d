/*
 * Sets the text boxes of the two time dialogs, calls their button handlers directly and checks
 * what the dialogs keep: result, direction, shift or delay in seconds, and absolute time. Message
 * boxes go to a recorder, so a test queues its answer before the handler that asks, then reads the
 * texts back. A separate table checks the reading of a single number box against its range. The
 * frame tests at the end show the dialogs for real, to measure them and to find which window owns
 * the question.
 */
#include "platform/system/Clock.h"
#include "platform/system/DialogFrame.h"
#include "tests/support/RecordingUiServices.h"
#include "tools/DlgTestTimes.h"
#include "tests/support/ManualClock.h"

#include <QCheckBox>
#include <QDateTime>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// GoogleTest builds a new fixture for each test, so box counts and queued answers start afresh in
// each one. Within a test they add up until clear() is called.
struct DialogsTest : ::testing::Test
{
    platform::ScopedRecordingUi ui;
};

// The dialog splits a signed total into a direction and an unsigned number of seconds: -2 hours
// becomes -1 and 7200. 30000 days are 2592000000 seconds, more than a signed 32-bit number holds,
// so the shift has to stay unsigned. Three empty boxes give a shift of 0, which counts as
// forwards.
TEST_F(DialogsTest, RelativeShiftTotalsAndDirection)
{
    struct Case
    {
        const char *d, *h, *m;
        std::int32_t direction;
        std::uint32_t shift;
        const char *word;
    };
    // The 30000-day case must stay last, because the full confirmation text checked after the loop
    // is the one that case leaves in the recorder.
    for (const Case c : {Case{"0", "-2", "0", -1, 7200, "Backwards(past)"}, Case{"", "", "", 1, 0, "Forwards(future)"},
                         Case{"30000", "0", "0", 1, 2592000000u, "Forwards(future)"}}) {
        SCOPED_TRACE(c.d);
        DlgOperationShiftTNextTests dialog;
        dialog.days->setText(QString::fromLatin1(c.d));
        dialog.hours->setText(QString::fromLatin1(c.h));
        dialog.mins->setText(QString::fromLatin1(c.m));
        // The handler asks for confirmation before it returns, so the Yes has to be waiting
        // already.
        ui->pushAnswer(platform::MsgResult::Yes);
        dialog.onRelativeOk();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.direction, c.direction);
        EXPECT_EQ(dialog.shift, c.shift);
        EXPECT_EQ(dialog.absoluteTime, 0u);
        EXPECT_TRUE(ui->lastBoxText().contains(QString::fromLatin1(c.word)));
    }
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Please confirm shifting items 'Time Next Test Due' Forwards(future) in "
                                                "time by 30000 Days, 0 Hours and 0 Mins"));
}

// Times are held as unsigned 32-bit seconds since 1970. 50000 days are 4320000000 seconds, past
// the limit of 4294967295; 1969 lies before the count starts and 2107 after it runs out in 2106.
TEST_F(DialogsTest, TotalsOutsideTheClockAreRefusedAndTheDialogStays)
{
    DlgOperationShiftTNextTests shift;
    shift.days->setText(QStringLiteral("50000")); // beyond 2^32 seconds
    shift.onRelativeOk();
    EXPECT_NE(shift.result(), QDialog::Accepted);
    EXPECT_EQ(shift.direction, 0);
    for (const char *year : {"1969", "2107"}) {
        shift.year->setText(QString::fromLatin1(year));
        shift.onAbsoluteOk();
        EXPECT_NE(shift.result(), QDialog::Accepted);
    }
    // One box for the days and one for each year. Nothing clears the recorder here, so the offer
    // below brings the count to 4.
    EXPECT_EQ(ui->boxCount(), 3);
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("The time entered is outside the range the program can hold."));

    DlgOptionsOpenCardDueTesting offer;
    offer.days->setText(QStringLiteral("-99999999"));
    offer.onDelay();
    // The dialog has a result member of its own that hides QDialog::result(), so the base class
    // has to be named to read the accepted state.
    EXPECT_NE(offer.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(ui->boxCount(), 4);
}

// A box that holds no whole number in its range is refused by name and
// range, focused, and nothing is confirmed or changed: "abc" days is no
// shift of 0 days.
TEST_F(DialogsTest, BoxesThatHoldNoUsableNumberAreRefusedByName)
{
    struct Case
    {
        int box; // 0 days, 1 hours, 2 minutes; 3 day in month, 4 month, 5 year
        const char *text;
        const char *refusal;
    };
    // The limits are the largest whole counts that fit in 32 bits of seconds: 49710 days are
    // 4294944000, and one day more would pass 4294967295. An empty shift box stands for 0, but an
    // empty date box is refused, since no day or month is 0.
    const Case cases[] = {
        {0, "abc", "\"Days\" takes a whole number from -49710 to 49710, or nothing for 0."},
        {1, "1.5", "\"Hours\" takes a whole number from -1193046 to 1193046, or nothing for 0."},
        {2, "5 min", "\"Mins\" takes a whole number from -71582788 to 71582788, or nothing for 0."},
        {0, "50000", "\"Days\" takes a whole number from -49710 to 49710, or nothing for 0."},
        {3, "", "\"Day in Month\" takes a whole number from 1 to 31."},
        {4, "13", "\"Month\" takes a whole number from 1 to 12."},
        {5, "two thousand", "\"Year\" takes a whole number from 1 to 9999."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The check below compares the whole list of box texts, so boxes from the case before must
        // be gone.
        ui->clear();
        DlgOperationShiftTNextTests dialog;
        dialog.show();
        QLineEdit *boxes[] = {dialog.days, dialog.hours, dialog.mins, dialog.dayInMonth, dialog.month, dialog.year};
        boxes[c.box]->setText(QString::fromLatin1(c.text));
        if (c.box < 3)
            dialog.onRelativeOk();
        else
            dialog.onAbsoluteOk();
        EXPECT_EQ(ui->boxTexts(), QStringList{QString::fromLatin1(c.refusal)});
        EXPECT_EQ(ui->entries().last().icon, platform::MsgIcon::Warning);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.direction, 0);
        // Both times still hold the 1 they start with. A confirmed relative shift would have set
        // absoluteTime to 0.
        EXPECT_EQ(dialog.shift, 1u);
        EXPECT_EQ(dialog.absoluteTime, 1u);
        EXPECT_EQ(dialog.focusWidget(), boxes[c.box]);
    }
    // The offer's delay boxes alike.
    ui->clear();
    DlgOptionsOpenCardDueTesting offer;
    offer.minutes->setText(QStringLiteral("abc"));
    offer.onDelay();
    EXPECT_EQ(ui->boxTexts(),
              QStringList{QStringLiteral("\"Minutes\" takes a whole number from -71582788 to 71582788, or nothing for 0.")});
    EXPECT_EQ(offer.delay, 0u);
    EXPECT_NE(offer.QDialog::result(), QDialog::Accepted);
}

// The fourth value of a field says whether empty text reads as 0, and the fifth is a step: from 20
// to 80 by 20, 50 is in range but still refused. A sign is taken by the box that goes below zero,
// while the count box refuses even "+5".
TEST(NumberField, ReadsOnlyWholeNumbersItsRangeTakes)
{
    const numberfield::Field signedBox{QStringLiteral("S"), -5, 5, true};
    const numberfield::Field countBox{QStringLiteral("C"), 0, 100, false};
    const numberfield::Field stepBox{QStringLiteral("W"), 20, 80, false, 20};
    struct Case
    {
        const numberfield::Field *field;
        const char *text;
        // Holds nothing when the text must be refused, which keeps a refusal apart from a real 0.
        // The twenty-digit number is past 64 bits and must be refused, not wrapped into the range.
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {&signedBox, "", 0},          {&signedBox, " -5 ", -5}, {&signedBox, "+5", 5},   {&signedBox, "6", {}},
        {&signedBox, "abc", {}},      {&signedBox, "1.5", {}},  {&signedBox, "1e1", {}}, {&signedBox, "- 5", {}},
        {&countBox, "", {}},          {&countBox, "100", 100},  {&countBox, "-5", {}},   {&countBox, "+5", {}},
        {&countBox, "99999999999999999999", {}},
        {&stepBox, "20", 20},         {&stepBox, "80", 80},     {&stepBox, "50", {}},    {&stepBox, "0", {}},
        {&stepBox, "100", {}},        {&stepBox, "-20", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberfield::Read(*c.field, QString::fromLatin1(c.text)), c.value) << c.field->name.toStdString() << " " << c.text;
}

// The date fields start at today by the program's clock, not the machine's.
TEST_F(DialogsTest, TheDateFieldsStartAtTodayByTheProgramsClock)
{
    // The clock has to be in place before the dialog is built, because the date boxes already hold
    // their text after construction.
    platform::ManualClock clock(QDateTime(QDate(2011, 7, 9), QTime(12, 0)).toMSecsSinceEpoch());
    platform::ScopedClock scoped(clock);
    DlgOperationShiftTNextTests dialog;
    EXPECT_EQ(dialog.year->text(), QStringLiteral("2011"));
    EXPECT_EQ(dialog.month->text(), QStringLiteral("7"));
    EXPECT_EQ(dialog.dayInMonth->text(), QStringLiteral("9"));
}

// February 2005 has 28 days, so day 31 runs on to 3 March. The expected value counts months from 0
// and years from 1900, hence 2 and 105, and tm_isdst of -1 leaves summer time to mktime.
TEST_F(DialogsTest, AbsoluteDateIsFiveMinutesPastMidnightNormalised)
{
    DlgOperationShiftTNextTests dialog;
    dialog.dayInMonth->setText(QStringLiteral("31"));
    dialog.month->setText(QStringLiteral("2"));
    dialog.year->setText(QStringLiteral("2005"));
    ui->pushAnswer(platform::MsgResult::Yes);
    dialog.onAbsoluteOk();
    std::tm expected{};
    expected.tm_year = 105;
    expected.tm_mon = 2;
    expected.tm_mday = 3;
    expected.tm_min = 5;
    expected.tm_isdst = -1;
    EXPECT_EQ(dialog.absoluteTime, std::uint32_t(std::mktime(&expected)));
    EXPECT_EQ(dialog.direction, 0);
}

// Preset leaves a box empty when its preset is 0. A total that is not above zero brings a notice
// and keeps the dialog open, so the same dialog can then be corrected and accepted.
TEST_F(DialogsTest, OfferDelayNeedsAFutureTotal)
{
    DlgOptionsOpenCardDueTesting dialog;
    dialog.presetDays = 1;
    dialog.presetMinutes = 30;
    dialog.Preset();
    EXPECT_EQ(dialog.days->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.hours->text(), QString());
    // The preset day has to go first: 1 day less 5 minutes is 86100 seconds, still in the future,
    // and would not be refused.
    dialog.days->setText(QString());
    dialog.minutes->setText(QStringLiteral("-5"));
    dialog.onDelay();
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Not allowed to shift other than into the future\n\nPlease "
                                                       "enter a value which is >0 for in one or more of the time "
                                                       "boxes..."));
    EXPECT_NE(dialog.QDialog::result(), QDialog::Accepted);
    dialog.minutes->setText(QStringLiteral("30"));
    dialog.askAgain->setChecked(true);
    ui->pushAnswer(platform::MsgResult::Yes);
    dialog.onDelay();
    EXPECT_EQ(dialog.result, DueCardChoice::Delay);
    EXPECT_EQ(dialog.delay, 1800u);
    EXPECT_TRUE(dialog.dontAskAgain);

    DlgOptionsOpenCardDueTesting closed;
    // Closing counts as an answer, not as a cancel: the dialog ends accepted, with Continue as the
    // choice.
    closed.reject(); // the close message
    EXPECT_EQ(closed.result, DueCardChoice::Continue);
    EXPECT_EQ(closed.QDialog::result(), QDialog::Accepted);
}

} // namespace

// Both dialogs keep one size, so the window manager draws no resize handle
// under their buttons, and are wide enough for their whole titles (a title
// wider than the window is cut in the middle).
TEST(TestTimeDialogFrames, FixedAndAsWideAsTheirTitles)
{
    DlgOperationShiftTNextTests shift;
    DlgOptionsOpenCardDueTesting due;
    QDialog *const dialogs[] = {&shift, &due};
    for (QDialog *dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_GE(dialog->width(), platform::titleBarWidth(dialog->windowTitle()));
        // Every control shows whole inside it.
        for (QWidget *child : dialog->findChildren<QWidget *>())
            if (child->isVisible() && child->parentWidget() == dialog)
                EXPECT_TRUE(dialog->rect().contains(child->geometry())) << child->metaObject()->className();
        dialog->hide();
    }
}

// The card's question belongs to the window that opened the card: it stands
// in front of that window, never lost behind it.
TEST(TestTimeDialogFrames, TheDueCardQuestionBelongsToTheActiveWindow)
{
    QWidget main;
    main.setGeometry(60, 60, 700, 500);
    main.show();
    main.activateWindow();
    // Activation goes through the window system and takes effect later, so the test waits until
    // main really is the active window before the offer looks for its owner.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 20000));
    QWidget *owner = nullptr;
    // Ask blocks in the dialog's own event loop, so the check is queued beforehand and runs inside
    // that loop. It notes the parent, then closes the dialog, which lets Ask return.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        owner = QApplication::activeModalWidget()->parentWidget();
        QApplication::activeModalWidget()->close();
    });
    DueCardOfferDialog offer;
    const DueCardChoice choice = offer.Ask(0, 0, 10);
    EXPECT_EQ(owner, &main);
    EXPECT_EQ(choice.result, DueCardChoice::Continue);
}
