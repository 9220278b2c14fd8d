/*
 * Drives two dialogs through their public fields and widgets: a one-line prompt and a progress
 * box. The caller fills in the fields first and show() carries them into the widgets, so each test
 * sets prompt, kind, caption, answer or range before show() and reads the widgets after it. The
 * prompt gives its outcome back through result() and its answer field. Message boxes go to the
 * ScopedRecordingUi of the test, whose list of texts is then compared.
 */
#include "controller/DlgPleaseWait.h"
#include "controller/DlgPrompt.h"

#include "tests/support/RecordingUiServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(DlgPrompt, MasksTheAnswerOnlyWhenThePromptAsksForAPassword)
{
    // The word starts at index 50 here and at index 49 in the second case, and only the latter
    // masks: the two pin the edge of the searched part. The first case shows that upper and lower
    // case do not matter.
    const QString far = QString(50, u'x') + QStringLiteral("password");
    const struct
    {
        QString prompt;
        bool masked;
    } cases[] = {
        {QStringLiteral("Enter the PassWord"), true},
        {QString(49, u'x') + QStringLiteral("password"), true},
        {far, false},
        {QStringLiteral("New title"), false},
    };
    for (const auto &c : cases) {
        DlgPrompt dlg;
        dlg.prompt = c.prompt;
        dlg.show();
        EXPECT_EQ(dlg.Edit()->echoMode() == QLineEdit::Password, c.masked) << qPrintable(c.prompt);
    }
}

// A prompt of several lines, set after the dialog is made, shows whole.
TEST(DlgPrompt, ALongPromptIsShownWhole)
{
    DlgPrompt dlg;
    dlg.kind = 1;
    dlg.prompt = QStringLiteral("IntervalIndex = number of times previously marked 'correct'.\r\n (Higher Number = "
                                "you KNOW the information = less frequently tested. \r\n\r\nPlease enter a new "
                                "interval index for the selected elements. Options are 0-10 only.\n\nDEFAULT to "
                                "start with is 0 - never tested. ");
    dlg.show();
    const QLabel *label = dlg.findChild<QLabel *>();
    ASSERT_TRUE(label);
    // heightForWidth() is the height the wrapped text needs at the width the label really got, so
    // a smaller label would cut off the last lines.
    EXPECT_GE(label->width(), 400);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

TEST(DlgPrompt, OkTrimsBlanksAndSaysSo)
{
    platform::ScopedRecordingUi ui;
    // Trimming takes spaces but no tabs: of "  My card \t " the two leading spaces and the last
    // one go, while the tab stays and so protects the space before it. The box appears only if
    // something was cut.
    const struct
    {
        QString typed;
        QString answer;
        QStringList boxes;
    } cases[] = {
        {QStringLiteral("  My card \t "), QStringLiteral("My card \t"), {QStringLiteral("Trimmed Data")}},
        {QStringLiteral("My card"), QStringLiteral("My card"), {}},
    };
    for (const auto &c : cases) {
        // One recorder serves all the cases, so boxes of the case before would be counted again
        // without this.
        ui->clear();
        DlgPrompt dlg;
        dlg.caption = QStringLiteral("Title");
        dlg.answer = QStringLiteral("Old");
        dlg.show();
        EXPECT_EQ(dlg.Edit()->text(), QStringLiteral("Old"));
        // The old answer comes up selected, so typing replaces it.
        EXPECT_EQ(dlg.Edit()->selectedText(), QStringLiteral("Old"));
        EXPECT_TRUE(dlg.Bar()->isHidden());
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Title"));
        dlg.Edit()->setText(c.typed);
        dlg.okButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.answer, c.answer);
        EXPECT_EQ(ui->boxTexts(), c.boxes);
    }
}

TEST(DlgPrompt, CancelKeepsWhatWasTypedAndOtherKindsSayTheirBox)
{
    platform::ScopedRecordingUi ui;
    DlgPrompt dlg;
    dlg.show();
    dlg.Edit()->setText(QStringLiteral(" typed "));
    // Cancelling still copies the edit text into answer, and untrimmed, so a caller has to look at
    // result() before it uses answer.
    dlg.reject();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.answer, QStringLiteral(" typed "));
    for (int kind : {2, 7}) {
        DlgPrompt other;
        other.kind = kind;
        other.show();
    }
    // The recorder was not cleared since the cancelled dialog, so this exact list also shows that
    // cancelling with blanks raises no "Trimmed Data" box.
    EXPECT_EQ(ui->boxTexts(), QStringList({QStringLiteral("not ready for this "), QStringLiteral("default error 65")}));
}

TEST(DlgPleaseWait, PlacesItselfAsTheCallerAsks)
{
    EXPECT_EQ(DlgPleaseWait::Placement(0, -1, 1000, 800), QPoint(350, 110));
    EXPECT_EQ(DlgPleaseWait::Placement(0, -1, 0, 0), QPoint(0, 0));
    EXPECT_EQ(DlgPleaseWait::Placement(10, 20, 1000, 800), QPoint(210, 35));
    // With zeros as the last two arguments the result stops at 0, 0, even for negative first ones.
    EXPECT_EQ(DlgPleaseWait::Placement(-500, -16, 0, 0), QPoint(0, 0));
}

TEST(DlgPleaseWait, StepsItsBarEvenForSmallRanges)
{
    // The cases fit a step of one fiftieth of the range, but at least 1: 500 / 50 = 10, 50 / 50 =
    // 1, and 20 / 50 would truncate to 0 and leave the bar standing still.
    const struct
    {
        QString range;
        int step;
    } cases[] = {{QStringLiteral("500"), 10}, {QStringLiteral("20"), 1}, {QStringLiteral("50"), 1}};
    for (const auto &c : cases) {
        DlgPleaseWait dlg;
        dlg.range = c.range;
        dlg.show();
        dlg.stepIt();
        dlg.stepIt();
        EXPECT_EQ(dlg.Bar()->value(), 2 * c.step) << qPrintable(c.range);
        EXPECT_FALSE(dlg.Bar()->isHidden());
    }
}

TEST(DlgPleaseWait, HidesBarAndCancelOnRequestAndNotesACancel)
{
    DlgPleaseWait dlg;
    dlg.range = QStringLiteral("99999999");
    // The setting is text, not a bool. The second dialog below leaves it at its default, which
    // keeps the button visible.
    dlg.cancelVisibility = QStringLiteral("false");
    dlg.progressText = QStringLiteral("Opening chapters");
    dlg.show();
    EXPECT_TRUE(dlg.Bar()->isHidden());
    EXPECT_TRUE(dlg.CancelButton()->isHidden());

    DlgPleaseWait cancellable;
    cancellable.range = QStringLiteral("10");
    cancellable.show();
    EXPECT_FALSE(cancellable.CancelButton()->isHidden());
    EXPECT_FALSE(cancellable.cancelled);
    cancellable.CancelButton()->click();
    EXPECT_TRUE(cancellable.cancelled);
}
