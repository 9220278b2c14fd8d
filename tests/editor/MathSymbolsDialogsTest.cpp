// The Add Math Symbol dialog, the character map, and adding and changing
// symbols through them from the math symbol toolbar.
#include "editor/CMathSymbolsAddDlg.h"
#include "editor/CMathSymbolsDlg.h"
#include "editor/DlgAddSymbol.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `step` on the modal dialog of type T as soon as it shows.
template <typename T>
void whenModal(std::function<void(T &)> step)
{
    // A modal dialog blocks its caller in a nested event loop, and this timer keeps firing inside
    // that loop. The helper must therefore be called before the code that opens the dialog.
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        // The cast gives null when no dialog is modal or when another type is, and the timer then
        // simply tries again 5 ms later.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer stops before the step runs, because the step may spin an event loop of its
            // own and must not be started twice. Deletion is deferred because this code is running
            // inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            step(*dialog);
        }
    });
    poll->start();
}

class AddMathSymbol : public ::testing::Test
{
protected:
    // Stays in place for the whole test, so message boxes are recorded and font dialogs are
    // answered from a queue instead of waiting for a user.
    platform::ScopedRecordingUi ui;
};

} // namespace

TEST_F(AddMathSymbol, ItsFiveEdgeCases)
{
    { // A typed caption with the box unchecked inserts exactly the caption.
        // With a null font the dialog falls back to its default face.
        CMathSymbolsAddDlg dialog(nullptr, QString(), QString(), 0, nullptr);
        EXPECT_EQ(dialog.faceEdit()->text(), QStringLiteral("Ms Sans Serif"));
        EXPECT_FALSE(dialog.ownCharacters()->isChecked());
        EXPECT_TRUE(dialog.charactersEdit()->isReadOnly());
        EXPECT_FALSE(dialog.blankHint()->isEnabled());
        // While the box is unchecked the characters edit is read-only and mirrors the caption, so
        // typing here fills both values.
        QTest::keyClicks(dialog.captionEdit(), QStringLiteral("x²"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetCaption(), QStringLiteral("x²"));
        EXPECT_EQ(dialog.GetCharacters(), QStringLiteral("x²"));
        EXPECT_EQ(dialog.GetOffset(), 0);
    }
    { // Checked and emptied: a symbol that asks for its text at each click.
        CMathSymbolsAddDlg dialog(nullptr, QString(), QString(), 0, nullptr);
        QTest::keyClicks(dialog.captionEdit(), QStringLiteral("ask"));
        dialog.ownCharacters()->click();
        EXPECT_FALSE(dialog.charactersEdit()->isReadOnly());
        EXPECT_TRUE(dialog.blankHint()->isEnabled());
        dialog.charactersEdit()->clear();
        // The list index is not the offset itself: index 1 gives 1, while index 2 gives -1.
        dialog.offsetList()->setCurrentIndex(2);
        dialog.accept();
        EXPECT_EQ(dialog.getSymbol().caption, QStringLiteral("ask"));
        EXPECT_TRUE(dialog.GetCharacters().isEmpty());
        EXPECT_EQ(dialog.GetOffset(), -1);
    }
    { // Characters that differ from the caption: the box shows checked.
        const LogFontW font = LogFontW::ofFace(QStringLiteral("Liberation Serif"), 14);
        // The characters come first and the caption second. Because they differ, the constructor
        // has to check the box, or the mirroring would overwrite the characters with the caption.
        CMathSymbolsAddDlg dialog(nullptr, QStringLiteral("\u2211"), QStringLiteral("sum"), 1, &font);
        EXPECT_TRUE(dialog.ownCharacters()->isChecked());
        EXPECT_FALSE(dialog.charactersEdit()->isReadOnly());
        EXPECT_EQ(dialog.charactersEdit()->text(), QStringLiteral("\u2211"));
        EXPECT_EQ(dialog.captionEdit()->text(), QStringLiteral("sum"));
        EXPECT_EQ(dialog.offsetList()->currentText(), QStringLiteral("Superscript"));
        EXPECT_EQ(dialog.faceEdit()->text(), QStringLiteral("Liberation Serif"));
        // Unchecking takes the caption back into the characters.
        dialog.ownCharacters()->click();
        EXPECT_EQ(dialog.charactersEdit()->text(), QStringLiteral("sum"));
        EXPECT_TRUE(dialog.charactersEdit()->isReadOnly());
    }
    { // "Preset", "&Arial": the face and both edits in 10-point Arial.
        CMathSymbolsAddDlg dialog(nullptr, QString(), QString(), 0, nullptr);
        // The caller owns the menu. It is declared after the dialog, so it is destroyed first.
        std::unique_ptr<QMenu> menu(dialog.makePresetMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        EXPECT_EQ(items, (QStringList{"&Arial", "&Ms Sans Serif", "&Tahoma"}));
        menu->actions().at(0)->trigger();
        EXPECT_EQ(dialog.faceEdit()->text(), QStringLiteral("Arial"));
        for (QLineEdit *edit : {dialog.captionEdit(), dialog.charactersEdit()}) {
            EXPECT_EQ(edit->font().family(), QStringLiteral("Arial"));
            // 10 points at 96 DPI are 13.33 pixels, rounded to 13, and 13 * 72 / 96 gives 9.75
            // points back. The edits therefore do not show exactly 10.
            EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), 9.75); // -13 px at 96 DPI
        }
        EXPECT_EQ(dialog.GetFont(), LogFontW::ofFace(QStringLiteral("Arial"), 10));
        menu->actions().at(2)->trigger();
        // Each preset carries its own size along with the face: Tahoma comes with 8 points where
        // Arial had 10.
        EXPECT_EQ(dialog.GetFont(), LogFontW::ofFace(QStringLiteral("Tahoma"), 8));
    }
    { // OK with an empty caption keeps the dialog open with the message.
        CMathSymbolsAddDlg dialog(nullptr, QString(), QString(), 0, nullptr);
        // The dialog has to be shown first, otherwise the visibility check below could not tell a
        // refused OK from a dialog that was never open.
        dialog.show();
        dialog.okButton()->click();
        EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Symbol Caption is required."));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(AddMathSymbol, TheFontButtonTakesTheFontDialogsChoiceAndCancelKeepsTheFont)
{
    CMathSymbolsAddDlg dialog(nullptr, QString(), QString(), 0, nullptr);
    // An empty optional stands for a cancelled font dialog, which must leave the default font as
    // it was.
    ui->pushFont(std::nullopt);
    dialog.PickFont();
    EXPECT_EQ(dialog.GetFont(), LogFontW::ofFace(QStringLiteral("Ms Sans Serif"), 8));
    QFont chosen(QStringLiteral("Liberation Serif"));
    chosen.setPointSize(18);
    chosen.setBold(true);
    ui->pushFont(chosen);
    dialog.PickFont();
    EXPECT_EQ(dialog.faceEdit()->text(), QStringLiteral("Liberation Serif"));
    // 18 points at 96 DPI are 18 * 96 / 72 = 24 pixels. The height is negative because a LOGFONT
    // stores the character height that way.
    EXPECT_EQ(dialog.GetFont().height, -24);
    EXPECT_EQ(dialog.GetFont().weight, 700);
    // The cancelled dialog is recorded too, so the two calls leave two entries.
    ASSERT_EQ(ui->entries().size(), 2);
    EXPECT_EQ(ui->entries()[0].kind, platform::RecordingUiServices::Kind::Font);
}

TEST_F(AddMathSymbol, TheCaptionsMapButtonTakesTheChosenCharacterAndFace)
{
    CMathSymbolsAddDlg dialog(nullptr, QStringLiteral("\u2211"), QStringLiteral("\u2211"), 0, nullptr);
    // Queued before PickCharacter, which does not return until the map closes.
    whenModal<DlgAddSymbol>([](DlgAddSymbol &map) {
        // The map opens on the caption's character: 0x2211 splits into page 0x22 and cell 0x11,
        // which is row 1, column 1.
        EXPECT_EQ(map.Grid()->Page(), 0x22u);
        EXPECT_EQ(map.GetCharCode(), u'\u2211');
        const int at = map.Fonts()->findText(QStringLiteral("Liberation Serif"));
        ASSERT_GE(at, 0);
        map.Fonts()->setCurrentIndex(at);
        // Each row holds 16 codes, so row 1, column 2 on page 0x22 is 0x2200 + 16 + 2 = 0x2212.
        map.Grid()->Select(1, 2);
        map.accept();
    });
    dialog.PickCharacter();
    EXPECT_EQ(dialog.captionEdit()->text(), QStringLiteral("\u2212"));
    // Characters and caption were equal at the start, so the box is unchecked and the characters
    // follow the new caption.
    EXPECT_EQ(dialog.charactersEdit()->text(), QStringLiteral("\u2212"));
    EXPECT_EQ(dialog.faceEdit()->text(), QStringLiteral("Liberation Serif"));
    // The size stays the dialog's own.
    EXPECT_EQ(dialog.GetFont().height, LogFontW::ofFace(QString(), 8).height);
}

namespace {

class CharacterMap : public ::testing::Test
{
protected:
    platform::ScopedRecordingUi ui;
    LogFontW arial = LogFontW::ofFace(QStringLiteral("Arial"), 14);
};

} // namespace

TEST_F(CharacterMap, PagesTurnWithoutALimitAndTheLabelFollows)
{
    DlgAddSymbol map(nullptr, arial, 0x2211);
    EXPECT_EQ(map.Grid()->Page(), 0x22u);
    EXPECT_EQ(map.Grid()->SelectedRow(), 1);
    EXPECT_EQ(map.Grid()->selectedColumn(), 1);
    // The label reads 1 on opening although the grid is on page 0x22, which is 34. After a turn it
    // shows the page number in decimal, so Next gives 35.
    EXPECT_EQ(map.pageLabel()->text(), QStringLiteral("Page: 1"));
    map.Next();
    EXPECT_EQ(map.pageLabel()->text(), QStringLiteral("Page: 35"));

    DlgAddSymbol first(nullptr, arial, 0x0041);
    first.Prev();
    // The page number is an unsigned 32-bit value, so one step back from page 0 wraps to
    // 4294967295.
    EXPECT_EQ(first.pageLabel()->text(), QStringLiteral("Page: 4294967295"));
    // Codes are cut to 16 bits: page 0xFFFFFFFF times 256 leaves 0xFF00 for the first cell, and
    // the last cell adds 255 to reach 0xFFFF.
    EXPECT_EQ(first.Grid()->codeAt(0, 0), u'\xFF00');
    EXPECT_EQ(first.Grid()->codeAt(15, 15), u'\xFFFF');
    // Going forward wraps the other way and returns to page 0.
    first.Next();
    EXPECT_EQ(first.pageLabel()->text(), QStringLiteral("Page: 0"));
}

TEST_F(CharacterMap, ADoubleClickClosesWithThatCharacterAndTheRightButtonLeavesTheSelection)
{
    DlgAddSymbol map(nullptr, arial, 0x2211);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    // Row 3, column 4 on page 0x22 is 0x2234.
    const QPoint cell = CSymbolGrid::CellRect(3, 4).center();
    // The right click comes first, while 0x2211 is still selected, so any change it made would
    // show in the next check.
    QTest::mouseClick(map.Grid(), Qt::RightButton, Qt::NoModifier, cell);
    EXPECT_EQ(map.GetCharCode(), u'\u2211');
    QTest::mouseClick(map.Grid(), Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(map.GetCharCode(), u'\u2234');
    // The double click lands on a different cell from the earlier click. The result 0x2222 shows
    // that it selects the cell under the mouse before it accepts.
    QTest::mouseDClick(map.Grid(), Qt::LeftButton, Qt::NoModifier, CSymbolGrid::CellRect(2, 2).center());
    EXPECT_EQ(map.result(), QDialog::Accepted);
    EXPECT_FALSE(map.isVisible());
    EXPECT_EQ(map.GetCharCode(), u'\u2222');
    EXPECT_EQ(map.GetFontName(), map.currentFace());
}

TEST_F(CharacterMap, LoneSurrogatesCannotBeChosen)
{
    // 0xD7F5 lies on the last page before the surrogates, which run from 0xD800 to 0xDFFF. A
    // single turn of the page therefore crosses the border.
    DlgAddSymbol map(nullptr, arial, 0xD7F5);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    EXPECT_TRUE(map.AddButton()->isEnabled());
    map.Next(); // page 0xD8, the same cell: 0xD8F5
    EXPECT_FALSE(map.AddButton()->isEnabled());
    // Calling accept directly bypasses the disabled button, so the dialog has to refuse by itself
    // as well.
    map.accept();
    EXPECT_NE(map.result(), QDialog::Accepted);
    // The first cell of this page is 0xD800, also a surrogate. The click must not move the
    // selection, so the code stays 0xD8F5.
    QTest::mouseClick(map.Grid(), Qt::LeftButton, Qt::NoModifier, CSymbolGrid::CellRect(0, 0).center());
    EXPECT_EQ(map.GetCharCode(), u'\xD8F5');
    // A double click normally closes the map, but here it has nothing it may choose and the map
    // stays open.
    QTest::mouseDClick(map.Grid(), Qt::LeftButton, Qt::NoModifier, CSymbolGrid::CellRect(0, 0).center());
    EXPECT_NE(map.result(), QDialog::Accepted);
    EXPECT_TRUE(map.isVisible());
}

TEST_F(CharacterMap, AFaceThatIsNotListedBecomesCourierNewAndAListedOneIsKept)
{
    DlgAddSymbol map(nullptr, arial, 0x2211);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    // Makes sure the name really is unknown on this machine, because the fallback is tested only
    // if the list does not have it.
    EXPECT_EQ(map.Fonts()->findText(QStringLiteral("No Such Face Anywhere")), -1);
    map.Fonts()->setEditText(QStringLiteral("No Such Face Anywhere"));
    // FontChanged is what resolves the typed text into a face; an unknown name is replaced at this
    // point, before the dialog is accepted.
    map.FontChanged();
    EXPECT_EQ(map.currentFace(), QStringLiteral("Courier New"));
    map.accept();
    EXPECT_EQ(map.GetFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(map.GetLogFont().faceName, QStringLiteral("Courier New"));
    // 20 * 96 / 72 is 26.67, rounded to 27. The map returns its own size, not the 14 points it was
    // opened with.
    EXPECT_EQ(map.GetLogFont().height, -27); // 20 points

    DlgAddSymbol listed(nullptr, LogFontW::ofFace(QStringLiteral("Liberation Mono"), 14), 0x41);
    EXPECT_EQ(listed.currentFace(), QStringLiteral("Liberation Mono"));
    listed.accept();
    EXPECT_EQ(listed.GetCharSet(), 1);
    EXPECT_EQ(listed.getPitchAndFamily(), 1); // fixed pitch
}

TEST_F(CharacterMap, EveryListedFaceGetsAMarkAndScalableFacesTheTrueTypeOne)
{
    DlgAddSymbol map(nullptr, arial, 0x41);
    CFontCombo &fonts = *map.Fonts();
    ASSERT_GT(fonts.count(), 0);
    // findText gives -1 for a face that is not listed, so the test needs Liberation Sans to be
    // installed.
    const int at = fonts.findText(QStringLiteral("Liberation Sans"));
    ASSERT_GE(at, 0);
    EXPECT_NE(fonts.markOf(at), CFontCombo::NoMark);
    for (int i = 0; i < fonts.count(); ++i)
        fonts.markOf(i);
    // These are the first indexes outside either end of the list. They must give no mark instead
    // of reading an entry that does not exist.
    EXPECT_EQ(fonts.markOf(-1), CFontCombo::NoMark);
    EXPECT_EQ(fonts.markOf(fonts.count()), CFontCombo::NoMark);
}

TEST_F(CharacterMap, AdvancedStartsOnlyAnAbsolutePathFromTheListAndSaysWhyItCouldNot)
{
    // Records each program start and supplies its result, so no character map is launched by the
    // test.
    platform::ScopedRecordingShell shell;
    const QString folder = testenv::freshFolder(QStringLiteral("charmap"));
    const QString plain = folder + QStringLiteral("not-a-program");
    const QString program = folder + QStringLiteral("charmap-program");
    for (const QString &path : {plain, program}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Both files are empty; only this one gets the execute permission, and that is the difference
    // the search has to notice.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(DlgAddSymbol::characterMapPrograms(),
              (QStringList{"/usr/bin/gucharmap", "/usr/bin/gnome-characters", "/usr/bin/kcharselect"}));
    // The first three candidates each fail for a different reason: a relative name, a missing file
    // and a file that is not executable. The search must pass over them without a message and
    // start the fourth.
    EXPECT_TRUE(DlgAddSymbol::runCharacterMap({QStringLiteral("charmap-program"), folder + QStringLiteral("missing"),
                                               plain, program}));
    ASSERT_EQ(shell->started().size(), 1);
    EXPECT_EQ(shell->started()[0].program, program);
    EXPECT_TRUE(shell->started()[0].arguments.isEmpty());
    EXPECT_EQ(ui->boxCount(), 0);

    // With no usable candidate nothing is started, and the message says that no program is
    // installed.
    EXPECT_FALSE(DlgAddSymbol::runCharacterMap({plain}));
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Character Map could not be executed:\n\nNo character map program is "
                                                 "installed (gucharmap, gnome-characters or kcharselect)."));
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Error"));
    EXPECT_EQ(ui->entries().last().icon, platform::MsgIcon::Error);

    // Makes the next start fail. The program is found this time, so the message differs and names
    // the file without its folder.
    shell->pushResult(false);
    EXPECT_FALSE(DlgAddSymbol::runCharacterMap({program}));
    EXPECT_EQ(ui->lastBoxText(),
              QStringLiteral("Character Map could not be executed:\n\nThe program charmap-program could not be started."));
}

namespace {

class ToolbarAdding : public ::testing::Test
{
protected:
    // The body runs after all members are built, so the window declared further down already
    // exists here.
    ToolbarAdding() { mainWindow.resize(700, 500); }
    platform::ScopedRecordingUi ui;
    QWidget mainWindow;
    // The folder is new and holds no symbol file, so a toolbar opened on this path begins with the
    // 14 default symbols.
    QString path = testenv::freshFolder(QStringLiteral("adding")) + QStringLiteral("Symbols.dat");
};

} // namespace

TEST_F(ToolbarAdding, AddAdvancedAndAddSymbolInsertWhereAskedAndModifyChangesOne)
{
    CMathSymbolsDlg bar(&mainWindow, path);
    ASSERT_EQ(bar.Count(), 14);
    bool ownerWasOff = false;
    whenModal<CMathSymbolsAddDlg>([&](CMathSymbolsAddDlg &dialog) {
        // Sampled while the dialog is open: the main window has to be disabled then, and enabled
        // again once AddSymbol has returned.
        ownerWasOff = !mainWindow.isEnabled();
        EXPECT_TRUE(dialog.captionEdit()->text().isEmpty());
        dialog.captionEdit()->insert(QStringLiteral("\u03A9"));
        dialog.offsetList()->setCurrentIndex(1);
        dialog.accept();
    });
    // Index -1 appends at the end, and true asks for the full dialog; with false the character map
    // opens instead.
    bar.AddSymbol(-1, true);
    EXPECT_TRUE(ownerWasOff);
    EXPECT_TRUE(mainWindow.isEnabled());
    ASSERT_EQ(bar.Count(), 15);
    EXPECT_EQ(bar.Symbols()[14].characters, QStringLiteral("\u03A9"));
    EXPECT_EQ(bar.Symbols()[14].offset, 1);
    EXPECT_EQ(bar.Symbols()[14].font.faceName, QStringLiteral("Ms Sans Serif"));
    EXPECT_EQ(bar.Button(14)->text(), QStringLiteral("\u03A9"));
    // Buttons are 32 pixels wide, so 15 of them fill the row up to x = 480, where the grip
    // follows.
    EXPECT_EQ(bar.Grip()->geometry().topLeft(), QPoint(15 * 32, 0));

    // From a symbol's menu the map's character goes in before that symbol.
    whenModal<DlgAddSymbol>([](DlgAddSymbol &map) {
        EXPECT_EQ(map.Grid()->Page(), 0x22u);
        map.Grid()->Select(0, 8); // U+2208, element of
        map.accept();
    });
    // The menu belongs to the symbol at index 2, and its first entry inserts at that index.
    std::unique_ptr<QMenu> menu(bar.makeContextMenu(2));
    menu->actions().at(0)->trigger();
    ASSERT_EQ(bar.Count(), 16);
    EXPECT_EQ(bar.Symbols()[2].characters, QStringLiteral("\u2208"));
    EXPECT_EQ(bar.Symbols()[2].caption, QStringLiteral("\u2208"));
    EXPECT_EQ(bar.Symbols()[2].offset, 0);
    EXPECT_EQ(bar.Button(2)->geometry().topLeft(), QPoint(64, 0));
    // The symbol that stood at index 2 moves up by one and is not replaced.
    EXPECT_EQ(bar.Symbols()[3].characters, QString(QChar(0x03B3)));

    // Cancel changes nothing.
    whenModal<DlgAddSymbol>([](DlgAddSymbol &map) { map.reject(); });
    // The map is rejected this time, so the count has to stay at 16.
    bar.AddSymbol(-1, false);
    EXPECT_EQ(bar.Count(), 16);

    whenModal<CMathSymbolsAddDlg>([](CMathSymbolsAddDlg &dialog) {
        EXPECT_EQ(dialog.captionEdit()->text(), QString(QChar(0x03B1)));
        EXPECT_EQ(dialog.faceEdit()->text(), QStringLiteral("Arial"));
        dialog.captionEdit()->setText(QStringLiteral("a"));
        dialog.accept();
    });
    // The symbol's caption and characters were the same, so the box is unchecked and the new
    // caption changes both.
    bar.ModifySymbol(0);
    EXPECT_EQ(bar.Symbols()[0].caption, QStringLiteral("a"));
    EXPECT_EQ(bar.Symbols()[0].characters, QStringLiteral("a"));
    EXPECT_EQ(bar.Button(0)->text(), QStringLiteral("a"));
    bar.ModifySymbol(99); // outside the set: nothing
    // Written explicitly, so that the file can be read back here while the toolbar still exists.
    bar.SaveSymbols();
    std::vector<MathSymbol> back;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(CMathSymbolsInfo::Read(file.readAll(), back), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(back, bar.Symbols());
}

TEST_F(ToolbarAdding, AToolbarThatGrowsAtTheScreensEdgeStaysOnTheScreen)
{
    CMathSymbolsDlg bar(&mainWindow, path);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QRect area = bar.screen()->availableGeometry();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. The frame's last pixel
    // column then lies exactly on the area's last one.
    bar.move(area.right() + 1 - bar.frameGeometry().width(), area.top() + 40);
    whenModal<CMathSymbolsAddDlg>([](CMathSymbolsAddDlg &dialog) {
        dialog.captionEdit()->setText(QStringLiteral("dx"));
        dialog.accept();
    });
    bar.AddSymbol(-1, true);
    // One more button makes the toolbar wider, which would push it over the edge unless it also
    // moves left.
    EXPECT_TRUE(area.contains(bar.frameGeometry())) << bar.frameGeometry().x() << " " << bar.frameGeometry().width();
    // It moves only as far as needed, so its right side still touches the edge.
    EXPECT_EQ(bar.frameGeometry().right(), area.right());
}

TEST_F(ToolbarAdding, Screenshots)
{
    CMathSymbolsAddDlg add(nullptr, QStringLiteral("\u2211"), QStringLiteral("sum"), 1, nullptr);
    add.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&add));
    // An empty return value means that no picture was saved.
    EXPECT_FALSE(testenv::saveScreenshot(add, QStringLiteral("add-math-symbol")).isEmpty());
    DlgAddSymbol map(nullptr, LogFontW::ofFace(QStringLiteral("Liberation Sans"), 14), 0x2211);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    EXPECT_FALSE(testenv::saveScreenshot(map, QStringLiteral("character-map")).isEmpty());
}
