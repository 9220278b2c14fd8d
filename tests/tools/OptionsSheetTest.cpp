/*
 * Drives the options sheet through its own widgets and checks what reaches the live settings and
 * the settings file. In the sheet tests a controller is built on a test home folder, a sheet is
 * made from its jobs(), fields are filled in and accept() or reject() is called; then pc.folders()
 * shows the state in memory and saved() the state on disk. The interval table takes a shorter
 * path: an edit confirmed in a cell changes the live table at once, and Cancel does not take it
 * back. The tests of who opens the sheet run the program window instead. There the sheet blocks in
 * its modal loop, so a polling timer has to be running beforehand to note the page and close it.
 */
#include "controller/ProgramController.h"
#include "controller/SettingsFile.h"
#include "platform/treelist/CTList.h"
#include "editor/CImageButton.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/ProgramWindowFixture.h"
#include "tools/DlgOptionsSheet.h"
#include "tools/SettingsWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

QByteArray readFileBytes(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so two equal
    // results prove an unchanged file only if the file was readable.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct OptionsSheetTest : ::testing::Test
{
    OptionsSheetTest()
    {
        // The model services and the instance data have to be in place before a test makes a
        // sheet. A failed load is recorded as a failure here but does not stop the test body from
        // running.
        pc.installModelServices();
        EXPECT_TRUE(pc.folders().LoadInstanceData());
    }
    // The destructor body runs before the members are destroyed, so the controller shuts down
    // while the recording services and the home path still exist.
    ~OptionsSheetTest() override { pc.Shutdown(); }

    QString settingsPath() const { return home + SettingsFile::FileName(); }
    // The settings as the file holds them now.
    ProgramSettings saved() const
    {
        // Loads a new copy from disk at each call, so a value compared with it has really been
        // written and is not just set in memory. When loading fails the expectation reports it and
        // whatever s then holds is returned.
        ProgramSettings s;
        EXPECT_EQ(SettingsFile::Load(settingsPath(), s), SettingsFile::Status::Loaded);
        return s;
    }
    // Types into a row's cell of the interval list as the learner does: a
    // click on the cell, a key that starts the edit, the text, Enter.
    void editInterval(CPropTime &page, int row, int column, const QString &text)
    {
        platform::CTList &list = page.List();
        // The row to edit becomes the single selected one, whatever an earlier edit left selected.
        list.clearSelection();
        list.setSelected(row, true);
        QTreeView *view = list.view();
        const QModelIndex index = view->model()->index(row, column);
        const QRect cell = view->visualRect(index);
        // visualRect() gives viewport coordinates, so the click has to be sent to the viewport and
        // not to the view itself. The list must have been shown for the cell to have a usable
        // place.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(view, Qt::Key_A); // a key that types starts the edit
        // A fatal assertion in a helper leaves only the helper: the editor is not touched when it
        // did not open, but the calling test goes on and reports its own mismatches.
        ASSERT_TRUE(list.isEditing());
        // Replaces the letter that opened the editor, so the cell is committed with exactly the
        // given text.
        list.editor()->setText(text);
        QTest::keyClick(list.editor(), Qt::Key_Return);
    }

    // The order of these members matters: home is initialised first because pc is built from it,
    // and the recording services are in place before the controller exists and outlive it.
    QString home = testenv::freshFolder(QStringLiteral("options"));
    platform::ScopedRecordingUi ui;
    ProgramController pc{home};
};

TEST(IntervalCellsTest, SplitAndJoinKeepWholeMinutesInRange)
{
    // 166666 hours are 9999960 minutes, which leaves 40 for the minutes cell. Joining the two
    // cells must give the same total again; value_or(-1) turns a refusal into a value that no
    // accepted interval has.
    const intervalcells::Cells big = intervalcells::split(10000000);
    EXPECT_EQ(big.hours, QStringLiteral("166666"));
    EXPECT_EQ(big.minutes, QStringLiteral("40"));
    EXPECT_EQ(intervalcells::join(u"166666", u"40").value_or(-1), 10000000);
    EXPECT_EQ(intervalcells::join(u"2", u"5").value_or(-1), 125);
    EXPECT_EQ(intervalcells::join(u"0", u"75").value_or(-1), 75);
    EXPECT_EQ(intervalcells::join(u" 1 ", u"0").value_or(-1), 60);
    // What counts is the total as well as each cell. 0/0 is refused for its zero total, and
    // 166666/41 comes to 10000001, one above the largest total accepted here. 1/-5 would add up to
    // 55 but is refused for its sign, and even a plus sign is not taken. 35791394 hours make
    // 2147483640 minutes, which still fits a 32-bit int, so the limit and not an overflow has to
    // catch it.
    for (const auto &[h, m] : std::initializer_list<std::pair<const char16_t *, const char16_t *>>{
             {u"0", u"0"}, {u"-1", u"30"}, {u"1", u"-5"}, {u"abc", u"0"}, {u"", u"10"}, {u"1.5", u"0"},
             {u"+1", u"0"}, {u"166666", u"41"}, {u"99999999999999999999", u"0"}, {u"35791394", u"0"}}) {
        SCOPED_TRACE(QString::fromUtf16(h).toStdString() + "/" + QString::fromUtf16(m).toStdString());
        EXPECT_FALSE(intervalcells::join(h, m).has_value());
    }
}

TEST_F(OptionsSheetTest, EditPageStoresItsRulesOnOk)
{
    struct Case
    {
        const char *childWindows;
        bool check1629, check1653;
        const char *fastAssociation;
        std::uint32_t storedWindows;
        bool storedReview;
        std::uint32_t storedFast;
    };
    // The cases run one after another on the same controller, so the review option has to switch
    // from on to off and on again, and a value left over from the case before would be noticed. "
    // 7 " shows that blanks around a number are ignored; 1000, 0 and 60000 are ends of their
    // ranges and still accepted.
    const Case cases[] = {
        {"2", true, false, "250", 2, false, 250},
        {" 7 ", false, true, "0", 7, true, 0},
        {"1000", true, true, "60000", 1000, true, 60000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.childWindows);
        DlgOptionsSheet sheet(pc.jobs(), true);
        auto &edit = sheet.Page<CPropEdit>();
        edit.lineEdit(CPropEdit::kChildWindows)->setText(QString::fromLatin1(c.childWindows));
        edit.lineEdit(CPropEdit::kFastAssociation)->setText(QString::fromLatin1(c.fastAssociation));
        edit.checkBox(CPropEdit::kReviewOptions)->setChecked(c.check1629);
        edit.checkBox(CPropEdit::kReviewOverdue)->setChecked(c.check1653);
        // accept() is called directly, without a modal loop. A refusing page leaves result() at
        // something other than Accepted, which is how the tests tell the two outcomes apart.
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(pc.folders().Data().MaxNoOpenChildWindowsBeforeStartClosingInIdleTime, c.storedWindows);
        EXPECT_EQ(pc.folders().Data().ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF, c.storedReview);
        EXPECT_EQ(pc.folders().Data().FastAssociation, c.storedFast);
        EXPECT_EQ(saved().data.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF, c.storedReview);
    }
    // The recorder is not cleared between the cases, so this covers all three of them.
    EXPECT_EQ(ui->boxCount(), 0);
}

// Every number box of the sheet refuses alike: text that is no whole number
// with "Please enter an integer.", a number outside the range the settings
// file reads and writes with the range, and either keeps the sheet open on
// the box's page with nothing stored.
TEST_F(OptionsSheetTest, ABadNumberInAnyBoxKeepsTheSheetOpen)
{
    // The baseline for the whole test: every refusal below is compared with this copy, field for
    // field.
    const InstanceData data = pc.folders().Data();
    struct Box
    {
        int page;
        const OptionsPage::NumberBox &box;
    };
    const Box boxes[] = {{DlgOptionsSheet::kEdit, CPropEdit::kFastAssociationBox},
                         {DlgOptionsSheet::kEdit, CPropEdit::kAutoSaveBox},
                         {DlgOptionsSheet::kEdit, CPropEdit::kChildWindowsBox},
                         {DlgOptionsSheet::kTesting, CPropTime::kBreaksBox}};
    for (const Box &b : boxes) {
        // The limits come from the box description itself, and 64 bits leave room for high + 1 and
        // low - 1. For the fast association box, with its range of 0 to 60000, that tries -1 and
        // 60001.
        const std::int64_t low = OptionsPage::minimumOf(b.box), high = OptionsPage::maximumOf(b.box);
        const struct
        {
            // "-5" is a whole number below all four minimums, so it gets the range text. The
            // twenty nines are digits throughout but exceed 64 bits, so they count as no integer
            // and not as out of range.
            QString text;
            QString box;
        } cases[] = {
            {QStringLiteral("abc"), OptionsPage::kNotAnInteger},
            {QString(), OptionsPage::kNotAnInteger},
            {QStringLiteral("12x"), OptionsPage::kNotAnInteger},
            {QStringLiteral("1.5"), OptionsPage::kNotAnInteger},
            {QString::number(low - 1), OptionsPage::rangeRefusal(b.box)},
            {QString::number(high + 1), OptionsPage::rangeRefusal(b.box)},
            {QStringLiteral("-5"), OptionsPage::rangeRefusal(b.box)},
            {QStringLiteral("99999999999999999999"), OptionsPage::kNotAnInteger},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(b.box.caption), c.text).toStdString());
            ui->clear();
            DlgOptionsSheet sheet(pc.jobs(), true);
            // A valid change on another page acts as a marker: if the sheet stored its pages one
            // by one while checking them, this one would show up in the settings although the
            // sheet was refused.
            sheet.Page<CPropGeneral>().checkBox(CPropGeneral::kAmericanDates)->setChecked(true);
            QLineEdit *edit = sheet.pageAt(b.page).lineEdit(b.box.id);
            edit->setText(c.text);
            sheet.accept();
            EXPECT_NE(sheet.result(), QDialog::Accepted);
            EXPECT_EQ(ui->boxTexts(), QStringList{c.box});
            // The sheets are all opened the same way while the boxes lie on two different pages,
            // so the sheet must have moved to the page at fault by itself.
            EXPECT_EQ(sheet.Tabs().currentIndex(), int(b.page));
            // Nothing is stored, not even the pages before it.
            EXPECT_FALSE(pc.folders().Settings().AmericanDatesTF);
            EXPECT_EQ(pc.folders().Data(), data);
        }
        // Both ends of the range are taken, and read back from the file as stored.
        for (const std::int64_t value : {low, high}) {
            ui->clear();
            DlgOptionsSheet sheet(pc.jobs(), true);
            sheet.pageAt(b.page).lineEdit(b.box.id)->setText(QString::number(value));
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << b.box.caption << " " << value;
            EXPECT_EQ(ui->boxCount(), 0);
            // The writer keeps it as it is, and the page shows it again (the
            // resizable edge lasts one run, so it is not read back).
            InstanceData back = saved().data;
            back.ResizableEdgeToEditTextTF = pc.folders().Data().ResizableEdgeToEditTextTF;
            EXPECT_EQ(back, pc.folders().Data()) << b.box.caption << " " << value;
            DlgOptionsSheet again(pc.jobs(), true);
            EXPECT_EQ(again.pageAt(b.page).lineEdit(b.box.id)->text(), QString::number(value)) << b.box.caption;
        }
        // Puts the baseline back in memory and in the file. The accepted sheets have just stored
        // the upper limit, and without this the comparison with data would fail for the next box.
        pc.folders().Data() = data;
        pc.folders().SaveInstanceData();
    }
    // The refusals above are compared with what the page code itself returns, so a changed wording
    // or limit would go unnoticed there. These literals pin down both.
    EXPECT_EQ(CPropEdit::kAutoSaveRange,
              QStringLiteral("Please enter a number of minutes between 1 and 1440 for the Frequency of Auto Save."));
    EXPECT_EQ(OptionsPage::rangeRefusal(CPropTime::kBreaksBox),
              QStringLiteral("Please enter a number of minutes between 1 and 1440 for the Time Between Breaks."));
    EXPECT_EQ(OptionsPage::rangeRefusal(CPropEdit::kChildWindowsBox),
              QStringLiteral("Please enter a number of windows between 2 and 1000 for the Number of Child windows "
                             "before Automatic Close."));
    EXPECT_EQ(OptionsPage::rangeRefusal(CPropEdit::kFastAssociationBox),
              QStringLiteral("Please enter a number of milliseconds between 0 and 60000 for the Fast Association Time."));
}

TEST_F(OptionsSheetTest, AutoSaveBelowOneOrNotANumberKeepsTheSheetOpen)
{
    // Taken before the first sheet and compared after the last refusal, so a write by any of the
    // refused sheets that altered the file would show.
    const QByteArray before = readFileBytes(settingsPath());
    struct Case
    {
        const char *text;
        QString box;
    };
    // 0 and -5 lie below the range of 1 to 1440 and 2000 above it; a word and an empty box are not
    // numbers and get the other text.
    for (const Case &c : {Case{"0", CPropEdit::kAutoSaveRange}, Case{"-5", CPropEdit::kAutoSaveRange},
                          Case{"2000", CPropEdit::kAutoSaveRange}, Case{"ten", CPropEdit::kNotAnInteger},
                          Case{"", CPropEdit::kNotAnInteger}}) {
        SCOPED_TRACE(c.text);
        ui->clear();
        DlgOptionsSheet sheet(pc.jobs(), true);
        sheet.Page<CPropGeneral>().checkBox(CPropGeneral::kAmericanDates)->setChecked(true);
        sheet.Page<CPropEdit>().lineEdit(CPropEdit::kAutoSave)->setText(QString::fromLatin1(c.text));
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(ui->boxTexts(), QStringList{c.box});
        EXPECT_EQ(sheet.Tabs().currentIndex(), int(DlgOptionsSheet::kEdit));
        // Nothing is stored, not even the pages before it.
        EXPECT_FALSE(pc.folders().Settings().AmericanDatesTF);
        EXPECT_EQ(pc.folders().Data().tStandardBackupInMins, 5);
    }
    EXPECT_EQ(readFileBytes(settingsPath()), before);
    // After the refusals a valid number must still go through, and reach the file.
    DlgOptionsSheet sheet(pc.jobs(), true);
    sheet.Page<CPropEdit>().lineEdit(CPropEdit::kAutoSave)->setText(QStringLiteral("15"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(saved().data.tStandardBackupInMins, 15);
}

TEST_F(OptionsSheetTest, StartupAndTestingPagesStoreTheirControls)
{
    pc.folders().Settings().StartupLoadOption = 7; // none of the three: none checked
    DlgOptionsSheet sheet(pc.jobs(), false);
    // Passing false to the sheet opens it on the testing page.
    EXPECT_EQ(sheet.Tabs().currentIndex(), int(DlgOptionsSheet::kTesting));
    EXPECT_EQ(sheet.Tabs().tabText(DlgOptionsSheet::kTesting), QStringLiteral("Testing Options"));
    auto &startup = sheet.Page<CPropStartup>();
    EXPECT_FALSE(startup.radio(CPropStartup::kKeepBlank)->isChecked());
    startup.checkBox(CPropStartup::kSplash)->setChecked(false);
    auto &time = sheet.Page<CPropTime>();
    time.lineEdit(CPropTime::kBreaks)->setText(QStringLiteral("45"));
    time.checkBox(CPropTime::kPracticeAnswer)->setChecked(true);
    sheet.accept();
    EXPECT_EQ(pc.folders().Settings().StartupLoadOption, 7); // none checked keeps it
    EXPECT_FALSE(pc.folders().Data().SplashScreen);
    EXPECT_EQ(pc.folders().Data().TimeBreakIntervalsInMins, 45u);
    EXPECT_TRUE(pc.folders().Data().ShowPracticeAnswerBox);

    // The live option is still 7 at this point. Checking a button replaces it, and the library
    // button is stored as 2, read back here from the file.
    DlgOptionsSheet again(pc.jobs(), true);
    again.Page<CPropStartup>().radio(CPropStartup::kLibrary)->setChecked(true);
    again.accept();
    EXPECT_EQ(saved().StartupLoadOption, 2);
}

TEST_F(OptionsSheetTest, IntervalEditsGoLiveAndSurviveCancel)
{
    // The largest total goes into the last of the twelve rows before the sheet is made, because
    // the list is filled from the live table: 10000000 has to show as 166666 and 40.
    pc.folders().Settings().intervals[11] = 10000000;
    // Held by pointer so that the sheet can be destroyed in the middle of the test and the table
    // checked after it is gone.
    auto sheet = std::make_unique<DlgOptionsSheet>(pc.jobs(), false);
    sheet->show();
    auto &time = sheet->Page<CPropTime>();
    platform::CTList &list = time.List();
    ASSERT_EQ(list.rowCount(), 12);
    EXPECT_EQ(list.headerText(2), QStringLiteral("Time Hours"));
    EXPECT_EQ(list.cellText(11, 2), QStringLiteral("166666"));
    EXPECT_EQ(list.cellText(11, 3), QStringLiteral("40"));

    // The third row, to 2 hours and 5 minutes.
    editInterval(time, 2, 2, QStringLiteral("2"));
    // Each edit joins the typed cell with the other cell of the row. After the hours the row holds
    // 2 * 60 plus its old minutes, and this second edit brings it to 125, without any OK.
    editInterval(time, 2, 3, QStringLiteral("5"));
    EXPECT_EQ(pc.folders().Settings().intervals[2], 125);
    EXPECT_EQ(list.cellText(2, 2), QStringLiteral("2"));
    EXPECT_EQ(list.cellText(2, 3), QStringLiteral("5"));

    // Refused edits leave the row and the table as they were.
    const auto before = pc.folders().Settings().intervals;
    struct Refused
    {
        int row, column;
        const char *text;
    };
    // A value can fail on its own, like "abc", or through the total: 200000 hours are 12000000
    // minutes, above the limit of 10000000, and 0 minutes are refused when the hours of the row
    // are 0 too.
    for (const Refused r : {Refused{4, 2, "-1"}, Refused{4, 3, "abc"}, Refused{4, 2, "1.5"}, Refused{4, 3, "5&"},
                            Refused{4, 2, "<1"}, Refused{0, 3, "0"}, Refused{4, 2, "200000"}}) {
        SCOPED_TRACE(r.text);
        // The expected cells are worked out from the stored interval, so a refused text left
        // standing in the list fails the test even when the table is intact.
        const intervalcells::Cells cells = intervalcells::split(before[std::size_t(r.row)]);
        editInterval(time, r.row, r.column, QString::fromLatin1(r.text));
        EXPECT_EQ(pc.folders().Settings().intervals, before);
        EXPECT_EQ(list.cellText(r.row, r.column), r.column == 2 ? cells.hours : cells.minutes);
    }
    // The boxes have piled up over the whole loop. It must have produced all three kinds of
    // refusal: the one for the interval and the ones for the hours and the minutes cell.
    EXPECT_TRUE(ui->boxTexts().contains(CPropTime::kIntervalRefused));
    EXPECT_TRUE(ui->boxTexts().contains(numberfield::Refusal(intervalcells::kHoursCell)));
    EXPECT_TRUE(ui->boxTexts().contains(numberfield::Refusal(intervalcells::kMinutesCell)));

    // Delete removes nothing.
    ui->clear();
    list.clearSelection();
    list.setSelected(5, true);
    QTest::keyClick(list.view(), Qt::Key_Delete);
    EXPECT_EQ(ui->noticeTexts(), QStringList{CPropTime::kCannotDelete});
    EXPECT_EQ(list.rowCount(), 12);

    // The edit to 125 was live before Cancel, so neither rejecting nor destroying the sheet may
    // undo it.
    sheet->reject();
    sheet.reset();
    EXPECT_EQ(pc.folders().Settings().intervals[2], 125);
    // Cancel writes no file; the table reaches it with the next save.
    EXPECT_NE(saved().intervals[2], 125);

    DlgOptionsSheet reset(pc.jobs(), false);
    // The button acts at once, like a cell edit: the table is back at its defaults and the rows
    // are refilled without accept().
    reset.Page<CPropTime>().button(CPropTime::kResetIntervals)->click();
    EXPECT_EQ(pc.folders().Settings().intervals, IntervalTable::Defaults());
    EXPECT_EQ(reset.Page<CPropTime>().List().cellText(2, 2), QString::number(IntervalTable::Defaults()[2] / 60));
}

// "-5" typed onto a row's hours, key by key as the learner types it: the
// first key opens the edit and is its first character, so the value is
// refused by name and range, never stored as 5 hours.
TEST_F(OptionsSheetTest, ANegativeIntervalTypedOntoARowIsRefusedNotStoredWithoutItsSign)
{
    DlgOptionsSheet sheet(pc.jobs(), false);
    sheet.show();
    auto &time = sheet.Page<CPropTime>();
    platform::CTList &list = time.List();
    const auto before = pc.folders().Settings().intervals;
    // The cell's place, found afresh each time: an accepted edit refills the rows.
    const auto clickCell = [&] {
        const QModelIndex index = list.view()->model()->index(3, 2);
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, list.view()->visualRect(index).center());
    };
    clickCell();
    // The click alone has to select the row, since no selection is set by hand here as
    // editInterval() does.
    ASSERT_EQ(list.selectedRow(0), 3);
    QTest::keyClick(list.view(), Qt::Key_Minus);
    ASSERT_TRUE(list.isEditing());
    // These keys go to the editor, behind the character that opened it. setText() would replace
    // that first character and hide the very loss this test looks for.
    QTest::keyClicks(list.editor(), QStringLiteral("5"));
    EXPECT_EQ(list.editor()->text(), QStringLiteral("-5"));
    QTest::keyClick(list.editor(), Qt::Key_Return);
    EXPECT_EQ(pc.folders().Settings().intervals, before);
    EXPECT_EQ(list.cellText(3, 2), intervalcells::split(before[3]).hours);
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("\"Time Hours\" takes a whole number from 0 to 166666.")});
    EXPECT_TRUE(sheet.isVisible());

    // A number typed the same way is taken whole.
    ui->clear();
    clickCell();
    QTest::keyClick(list.view(), Qt::Key_1);
    QTest::keyClicks(list.editor(), QStringLiteral("2"));
    QTest::keyClick(list.editor(), Qt::Key_Return);
    // The hours alone change: 12 typed gives 720 minutes, and the row keeps the minutes it had.
    EXPECT_EQ(pc.folders().Settings().intervals[3], 12 * 60 + before[3] % 60);
    EXPECT_TRUE(ui->boxTexts().isEmpty());
}

// The keys of the sheet, through its own modal loop.
TEST_F(OptionsSheetTest, EnterIsOkAndEscapeIsCancel)
{
    const QByteArray before = readFileBytes(settingsPath());
    // Escape comes first because it must leave the file as it was read above; Return then changes
    // it.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        DlgOptionsSheet sheet(pc.jobs(), true);
        // Queued before exec() and run by its event loop, since exec() does not return until the
        // sheet is closed. The captured locals stay alive for the same reason.
        QTimer::singleShot(0, &sheet, [&] {
            sheet.Page<CPropGeneral>().checkBox(CPropGeneral::kAmericanDates)->setChecked(true);
            // The key is sent to a checkbox and not to a button, so it has to travel up to the
            // sheet to count as OK or Cancel.
            QTest::keyClick(sheet.Page<CPropGeneral>().checkBox(CPropGeneral::kAmericanDates), key);
        });
        const int result = sheet.exec();
        if (key == Qt::Key_Escape) {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_FALSE(pc.folders().Settings().AmericanDatesTF);
            EXPECT_EQ(readFileBytes(settingsPath()), before);
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(saved().AmericanDatesTF);
        }
    }
}

TEST_F(OptionsSheetTest, ScreenshotOfTheTestingOptionsPage)
{
    DlgOptionsSheet sheet(pc.jobs(), false);
    sheet.show();
    // Lets the pending layout and paint events run, so that the sizes measured below are the final
    // ones.
    QApplication::processEvents();
    // At its own size every heading and every interval shows whole.
    const platform::CTList &list = sheet.Page<CPropTime>().List();
    // Row 11 is the last of the twelve; when its lower edge lies within the viewport, the rows
    // above it fit as well.
    EXPECT_GE(list.viewport()->height(), list.rowRect(11, platform::CTList::RowPart::Item).bottom());
    // Widths are measured in the header's own font, because the headings are drawn with it and may
    // be wider than the cells.
    const QFontMetrics metrics(list.header()->font());
    for (int column = 1; column <= 3; ++column)
        EXPECT_GT(list.view()->columnWidth(column), metrics.horizontalAdvance(list.headerText(column)));
    EXPECT_FALSE(testenv::saveScreenshot(sheet, QStringLiteral("options-testing")).isEmpty());
}

// --- who opens which page, in the running program

class OptionsCallersTest : public programwindowtest::ProgramWindowFixture
{
protected:
    // The base SetUp() comes last, as the hook and the timer must be ready by the time the window
    // starts up. A hook already set by a derived fixture is kept.
    void SetUp() override
    {
        if (!beforeInit)
            beforeInit = [this] { settings.emplace(*window); };
        // Whatever opens the sheet, it is seen and closed from inside its loop.
        closer.setInterval(10);
        // The timer keeps firing inside the modal loop, which is what lets a blocking call return.
        // It reacts to an options sheet alone; another modal window would stay open.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto *sheet = qobject_cast<DlgOptionsSheet *>(QApplication::activeModalWidget())) {
                pagesSeen << sheet->Tabs().currentIndex();
                sheet->reject();
            }
        });
        closer.start();
        ProgramWindowFixture::SetUp();
    }
    void TearDown() override
    {
        // Taken down in reverse: the timer stops, the window is closed if a test has not done so,
        // and the settings windows, which were made from that window, go before the base fixture
        // cleans up.
        closer.stop();
        if (window && !window->IsClosed())
            window->close();
        settings.reset();
        ProgramWindowFixture::TearDown();
    }
    // Runs `open` and gives the page the sheet it opened showed (-1: none).
    int pageOpenedBy(const std::function<void()> &open)
    {
        pagesSeen.clear();
        open();
        // Reads the result as soon as open() returns, so open() has to run the event loop until
        // the sheet is closed. More than one sheet also gives -1, not just none.
        return pagesSeen.size() == 1 ? pagesSeen[0] : -1;
    }
    QTimer closer;
    QList<int> pagesSeen;
    std::optional<SettingsWindows> settings;
};

TEST_F(OptionsCallersTest, EachCallerOpensItsOwnPage)
{
    EXPECT_EQ(pageOpenedBy([&] { window->ExecuteCommand(QStringLiteral("Preferences")); }),
              int(DlgOptionsSheet::kGeneral));
    EXPECT_EQ(pageOpenedBy([&] { revision->Button(DlgRevisionAndTesting::kTestingOptions)->click(); }),
              int(DlgOptionsSheet::kTesting));
    EXPECT_EQ(pageOpenedBy([&] { pc->ShowOptionsSheet(false); }), int(DlgOptionsSheet::kTesting));
    // The ticks belong inside the measured call, so that a sheet opened while they run is still
    // counted for this message.
    EXPECT_EQ(pageOpenedBy([&] {
                  window->OnOptionsMessage();
                  ticks(2);
              }),
              int(DlgOptionsSheet::kGeneral));
    // A command the program lacks is answered with a notice saying so; none of the calls above may
    // have ended that way.
    for (const QString &text : ui->noticeTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("not available"))) << text.toStdString();
}

class StartModeOptionsTest : public OptionsCallersTest
{
protected:
    void SetUp() override
    {
        // The command line and the hook have to be set before the base SetUp(), which starts the
        // program with them. The hook replaces the usual one, so it also creates the settings
        // windows that its start action uses.
        commandTail = QStringLiteral("-C:UserPreferences");
        beforeInit = [this] {
            settings.emplace(*window);
            DlgMain::StartActions actions;
            actions.showOptions = [this] { settings->ShowOptionsSheet(true); };
            window->setStartActions(std::move(actions));
        };
        OptionsCallersTest::SetUp();
    }
};

TEST_F(StartModeOptionsTest, StartModeTwoOpensTheGeneralPageOnce)
{
    // The first tick may have come while the window was being shown.
    ticks(1);
    // Waits up to ten seconds, because the sheet may open on a later tick; the closing timer fills
    // pagesSeen as the events are processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pagesSeen.isEmpty(); }, 10000));
    EXPECT_EQ(pagesSeen, QList<int>{int(DlgOptionsSheet::kGeneral)});
    // The start mode has been used up, which is why the further ticks below must open nothing.
    // pageOpenedBy() empties pagesSeen, so the check for a single sheet has to come before it.
    EXPECT_EQ(window->StartMode(), int(startup::kStartNone));
    EXPECT_EQ(pageOpenedBy([&] { ticks(3); }), -1);
}

} // namespace
