// The math symbol tool bar over the idea text editor.
#include "editor/CMathSymbolsDlg.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/support/RecordingIdeaEditServices.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QMenu>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTextDocument>
#include <QTextCursor>

#include <gtest/gtest.h>

using platform::MsgResult;

namespace {

// GoogleTest builds a new fixture object for each test, so no settings, card or file are carried
// over. The members are built in declaration order and torn down in reverse: view points at
// canvas, editor is given services and mainWindow, and host is given the viewport of view, so each
// of these must stay below what it uses. Bars are locals of the tests and therefore go before
// mainWindow, their parent; were one still alive, Qt's parent would delete it a second time.
class MathSymbolsToolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The face and size are set in both settings objects, those of the edit services and those
        // of the model, so that the new idea and its editor start from the same font on any
        // machine.
        services.settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
        model->settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
        // 12 points are 12 * 20 = 240 twips, the yHeight that the superscript test asserts before
        // it inserts anything.
        services.settings.TextNewIdeaTextSize = 12;
        model->settings.TextNewIdeaTextSize = 12;
        services.settings.ResizableEdgeToEditTextTF = false;
        view.resize(640, 360);
        view.show();
        // Lets the pending show and resize events be delivered before a test places an editor on
        // the canvas.
        QApplication::processEvents();
    }
    // Opens the editor over a new idea with the caret after its text.
    platform::CIdeaRichEdit &edit(const QString &text)
    {
        Idea *idea = card.AddIdea(canvas, QPoint(40, 30), &text, false);
        // EXPECT is used here because GoogleTest's ASSERT macros leave the function with a plain
        // return, which does not compile in one that returns a reference.
        EXPECT_NE(idea, nullptr);
        EXPECT_TRUE(editor.StartEdit(*idea, canvas, card, host, std::nullopt));
        editor.FocusAndPlaceCaret();
        platform::CIdeaRichEdit &rich = editor.RichEdit();
        // textCursor() hands out a copy, so moving it changes nothing on screen until
        // setTextCursor puts it back. The returned reference belongs to editor and is good for as
        // long as the fixture is.
        QTextCursor end = rich.textCursor();
        end.movePosition(QTextCursor::End);
        rich.setTextCursor(end);
        return rich;
    }
    // The format of the character before `position`.
    static platform::CharFormat formatAt(platform::CIdeaRichEdit &rich, int position)
    {
        // Selects the one character between position - 1 and position and reads the format of that
        // selection. In "x" plus a symbol, position 2 selects the symbol. The position must
        // therefore be at least 1 and at most the length of the text.
        QTextCursor c = rich.textCursor();
        c.setPosition(position - 1);
        c.setPosition(position, QTextCursor::KeepAnchor);
        // The caller's cursor is kept and put back, so that looking at a format moves neither the
        // caret nor the place where the next typed letter goes.
        QTextCursor keep = rich.textCursor();
        rich.setTextCursor(c);
        const platform::CharFormat f = rich.GetCharFormat();
        rich.setTextCursor(keep);
        return f;
    }
    // Each new bar loads its symbols from path. A test that wants other symbols writes the file
    // first and then makes a bar, or drops the old bar and makes another.
    std::unique_ptr<CMathSymbolsDlg> makeBar() { return std::make_unique<CMathSymbolsDlg>(&mainWindow, path); }

    platform::ScopedRecordingUi ui;
    ScopedModelServices model;
    ScopedCardServices program;
    ScopedIdeaTextCapture capture;
    platform::CMetaDraw canvas;
    platform::canvas::CanvasView view{&canvas};
    Card card;
    RecordingIdeaEditServices services;
    QWidget mainWindow;
    DlgIdeaEdit editor{services, &mainWindow};
    RecordingIdeaEditHost host{view.viewport()};
    // The name is appended straight to the folder, which needs the folder string to end in a
    // separator. The folder is new, so Symbols.dat does not exist until a bar or a test creates
    // it.
    QString path = testenv::freshFolder(QStringLiteral("toolbar")) + QStringLiteral("Symbols.dat");
};

} // namespace

// The geometry follows from 32 pixel buttons: the last of the 14 starts at 13 * 32 = 416, the grip
// follows at 14 * 32 = 448, and its 12 pixels bring the width to 460. The height is the menu bar's
// plus one row of 32.
TEST_F(MathSymbolsToolbar, WithoutAFileItShowsTheDefaultsInOneRowAndMakesTheFile)
{
    auto bar = makeBar();
    EXPECT_EQ(bar->Count(), 14);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(bar->Button(0)->text(), QString(QChar(0x03B1)));
    EXPECT_EQ(bar->Button(13)->geometry(), QRect(13 * 32, 0, 32, 32));
    EXPECT_EQ(bar->Grip()->geometry(), QRect(448, 0, 12, 32));
    EXPECT_EQ(bar->size(), QSize(460, bar->MenuBar()->sizeHint().height() + 32));
    // A file that does not exist yet is the ordinary first start, so nothing is reported, unlike
    // the damaged file in the next test.
    EXPECT_EQ(ui->boxCount(), 0);
    // Qt::Tool is made of several bits and shares one with a plain window, so the masked flags are
    // compared with the whole constant. A test for non-zero would pass for any window.
    EXPECT_EQ(bar->windowFlags() & Qt::Tool, Qt::Tool);
    EXPECT_EQ(bar->parentWidget(), &mainWindow);
}

TEST_F(MathSymbolsToolbar, ADamagedFileIsKeptAsideAndTheDefaultsTakeItsPlace)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain a zero; without it QByteArray would stop there
    // and write a single byte.
    file.write(QByteArray("\x0e\x00\xff\xfe\xff\x05", 6));
    // Closing flushes the bytes to disk before the bar reads the path.
    file.close();
    auto bar = makeBar();
    EXPECT_EQ(bar->Count(), 14);
    // Comparing the whole list also shows that the learner is told exactly once.
    EXPECT_EQ(ui->boxTexts(),
              QStringList{QStringLiteral("An internal error has occured with the Math Symbol Toolbar. All data was reset.")});
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged")));
    // The file is read back through the same reader the bar uses, which shows that the defaults
    // were written to disk and are not just on display.
    std::vector<MathSymbol> read;
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(CMathSymbolsInfo::Read(again.readAll(), read), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(read, CMathSymbolsInfo::Defaults());
}

TEST_F(MathSymbolsToolbar, ARaisedSymbolIsInsertedInItsFontAndTypingGoesOnInTheOldOne)
{
    auto bar = makeBar();
    platform::CIdeaRichEdit &rich = edit(QStringLiteral("x"));
    // Taken before the insertion, because typing after the symbol has to return to precisely this
    // format.
    const platform::CharFormat before = rich.GetCharFormat();
    ASSERT_EQ(before.yHeight, 240); // 12 points
    bar->setTarget(&rich);
    // Make the first symbol a superscript, then click it.
    std::vector<MathSymbol> symbols = bar->Symbols();
    ASSERT_FALSE(symbols.empty());
    QFile::remove(path); // keep the file as it is: Save only writes an existing file
    bar.reset();
    // The bar is already gone at this point, so the change is made to the copied vector and
    // reaches the next bar through the file.
    symbols[0].offset = 1;
    symbols[0].font.weight = 700;
    // The temporary QFile is destroyed at the end of the statement and leaves an empty file
    // behind, which gives Save the existing file it needs.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, symbols));
    bar = makeBar();
    bar->setTarget(&rich);
    // The caret stands after "x", so the symbol becomes the second character and the letter typed
    // later the third.
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);

    EXPECT_EQ(rich.toPlainText(), QStringLiteral("x") + QChar(0x03B1));
    const platform::CharFormat symbol = formatAt(rich, 2);
    // yOffset is in twips and positive values raise the text: 120 twips are 6 points.
    EXPECT_EQ(symbol.yOffset, 120);
    // 19 pixels at 96 DPI are 19 * 72 / 96 = 14.25 points, or 28.5 half points. Rounded to 29 half
    // points that is 14.5 points, and 14.5 * 20 = 290 twips.
    EXPECT_EQ(symbol.yHeight, 290); // lfHeight -19 at 96 DPI, in half points
    EXPECT_EQ(symbol.szFaceName, QStringLiteral("Arial"));
    EXPECT_TRUE(symbol.dwEffects & platform::CFE_BOLD);

    // Sent as real key events, so the letter takes the format that the insertion left at the
    // caret.
    QTest::keyClicks(&rich, QStringLiteral("y"));
    const platform::CharFormat typed = formatAt(rich, 3);
    EXPECT_EQ(typed.yHeight, before.yHeight);
    EXPECT_EQ(typed.szFaceName, before.szFaceName);
    EXPECT_EQ(typed.yOffset, 0);
    EXPECT_FALSE(typed.dwEffects & platform::CFE_BOLD);

    // Stored as RTF and read back, the symbol keeps its font and offset.
    platform::CIdeaRichEdit reloaded;
    // RTF states font sizes in half points, so a height of 290 twips, 29 half points, survives the
    // round trip exactly, where 285 would not.
    ASSERT_TRUE(reloaded.SetRtf(rich.GetRtf()));
    EXPECT_EQ(reloaded.toPlainText(), rich.toPlainText());
    const platform::CharFormat back = formatAt(reloaded, 2);
    EXPECT_EQ(back.yOffset, 120);
    EXPECT_EQ(back.yHeight, 290);
    EXPECT_EQ(back.szFaceName, QStringLiteral("Arial"));

    // The insertion is one step of the text's own undo.
    rich.document()->undo(); // the typed letter
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("x") + QChar(0x03B1));
    // A single undo has to take away both the character and its formatting. If the bar inserted
    // and formatted in separate steps, the symbol would still be there.
    rich.document()->undo();
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("x"));
}

TEST_F(MathSymbolsToolbar, ASymbolWithoutCharactersAsksEachTimeAndShowsWhatItInserted)
{
    // The fields are the text to insert, the caption, the font and the offset. The empty text is
    // what makes a click ask for the characters; the caption is just what the button shows at
    // first.
    std::vector<MathSymbol> symbols{{QString(), QStringLiteral("ask"), LogFontW::ofFace(QStringLiteral("Arial"), 12), 0}};
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, symbols));
    auto bar = makeBar();
    platform::CIdeaRichEdit &rich = edit(QStringLiteral("a"));
    bar->setTarget(&rich);

    // Queued answers are used up in order, and both belong to the one click below: the empty one
    // brings the "required" box and a second prompt, and "dx" is then inserted.
    ui->pushText(QString());
    ui->pushText(QStringLiteral("dx"));
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("adx"));
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Symbol Text is required.")});
    // The entries are in the order they happened, so the first has to be the prompt itself, ahead
    // of the box about the empty answer.
    const auto prompts = ui->entries();
    ASSERT_GE(prompts.size(), 1);
    EXPECT_EQ(prompts.front().kind, platform::RecordingUiServices::Kind::Prompt);
    EXPECT_EQ(prompts.front().text, QStringLiteral("Enter the Symbol's text:"));
    EXPECT_EQ(bar->Button(0)->text(), QStringLiteral("dx"));
    EXPECT_EQ(bar->Symbols()[0].caption, QStringLiteral("ask")); // the stored caption stays

    // The button now reads "dx", yet the click prompts again, because the stored text of the
    // symbol is still empty.
    ui->pushText(QStringLiteral("dy"));
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("adxdy"));
    // Cancelling is nullopt and differs from an empty string: it ends the click without a box and
    // without a second prompt.
    ui->pushText(std::nullopt); // cancelled: nothing
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("adxdy"));
}

TEST_F(MathSymbolsToolbar, FinishingTheEditMeansLaterClicksInsertNowhere)
{
    auto bar = makeBar();
    platform::CIdeaRichEdit &rich = edit(QStringLiteral("a"));
    // showFor both sets the target and shows the bar, so no separate setTarget is needed here.
    bar->showFor(&rich);
    EXPECT_TRUE(bar->isVisible());
    // The cleared target is what stops the insertion. Hiding the window alone would not, as the
    // click below is delivered to the hidden bar's button all the same.
    bar->setTarget(nullptr);
    bar->hide();
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("a"));

    // The rich edit goes while a prompt is open: the answer goes nowhere.
    auto *gone = new platform::CIdeaRichEdit;
    bar->setTarget(gone);
    std::vector<MathSymbol> ask{{QString(), QStringLiteral("?"), LogFontW::ofFace(QStringLiteral("Arial"), 12), 0}};
    // The old bar goes first, so that nothing it may write on closing can replace the symbols
    // saved on the next line.
    bar.reset();
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, ask));
    bar = makeBar();
    bar->setTarget(gone);
    // A mouse click is a press followed by a release, and pressed is emitted on the first half.
    // The target is therefore gone by the time the click completes, without anyone having called
    // setTarget(nullptr); the bar has to notice by itself.
    QObject::connect(bar->Button(0), &QPushButton::pressed, [&] { delete gone; });
    ui->pushText(QStringLiteral("late"));
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);
    EXPECT_EQ(bar->Target(), nullptr);
}

// Index -1 stands for a place without a symbol, which greys the entries that need one. The rest of
// the test changes the bar step by step, so each check depends on the order left by the one
// before.
TEST_F(MathSymbolsToolbar, TheSymbolMenuGreysWhatCannotApplyAndAsksInTheToolbarsWords)
{
    auto bar = makeBar();
    // Turns a menu into a list of strings, separators as "-" and disabled entries with " (grey)",
    // so that order, wording and state are compared at once. The caller owns the menu, and the
    // unique_ptr frees it after each call.
    auto menuOf = [&](int index) {
        std::unique_ptr<QMenu> menu(bar->makeContextMenu(index));
        QStringList items;
        for (QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (grey)"));
        return items;
    };
    EXPECT_EQ(menuOf(0), (QStringList{"&Add Symbol...", "&Add Advanced...", "&Modify...",
                                      "&Delete", "-", "&Get Symbol Font...", "-", "Move &Forward",
                                      "Move &Backward (grey)", "-", "&Reset Toolbar"}));
    // Separators count as entries: Get Symbol Font is at 5, Move Forward at 7 and Move Backward at
    // 8. Symbol 13 is the last of 14, so it can move only backward.
    EXPECT_EQ(menuOf(13)[7], QStringLiteral("Move &Forward (grey)"));
    EXPECT_EQ(menuOf(13)[8], QStringLiteral("Move &Backward"));
    EXPECT_EQ(menuOf(-1).mid(0, 4), (QStringList{"&Add Symbol...", "&Add Advanced...", "&Modify... (grey)",
                                                 "&Delete (grey)"}));
    EXPECT_EQ(menuOf(-1)[5], QStringLiteral("&Get Symbol Font... (grey)"));

    bar->getSymbolFont(0);
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("More symbols like this are found under font heading: Arial"));
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Math Symbols Toolbar"));

    // Symbols 0 and 1 change places. The stored list, the button's text and the button's position,
    // one width of 32 to the right, must all follow.
    bar->MoveSymbol(0, CMathSymbolsDlg::Move::Forward);
    EXPECT_EQ(bar->Symbols()[1].caption, QString(QChar(0x03B1)));
    EXPECT_EQ(bar->Button(1)->text(), QString(QChar(0x03B1)));
    EXPECT_EQ(bar->Button(1)->geometry().topLeft(), QPoint(32, 0));
    // These three calls have no symbol to work on and must do nothing. No answer is queued for the
    // deletion, as it should not get as far as asking.
    bar->MoveSymbol(0, CMathSymbolsDlg::Move::Backward); // nothing before the first
    bar->MoveSymbol(99, CMathSymbolsDlg::Move::Forward); // outside the set
    bar->DeleteSymbol(-1);
    EXPECT_EQ(bar->Count(), 14);

    // The same deletion is tried twice. With No the symbol stays at index 1, so the second call
    // asks about the same one and Yes removes it.
    ui->pushAnswer(MsgResult::No);
    bar->DeleteSymbol(1);
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Remove symbol?\n") + QChar(0x03B1));
    // The title here says "Symbol" while the font and reset boxes say "Symbols"; the wording is
    // checked to the letter, so the two must not be merged.
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Math Symbol Toolbar"));
    EXPECT_EQ(bar->Count(), 14);
    ui->pushAnswer(MsgResult::Yes);
    bar->DeleteSymbol(1);
    EXPECT_EQ(bar->Count(), 13);
    // The grip closes up behind the 13 symbols left, at 13 * 32 = 416.
    EXPECT_EQ(bar->Grip()->geometry().topLeft(), QPoint(13 * 32, 0));

    std::unique_ptr<QMenu> menu(bar->makeContextMenu(-1));
    ui->pushAnswer(MsgResult::Yes);
    // Reset is the last entry of the menu. Triggering the action runs the whole path from menu to
    // question to new symbols.
    menu->actions().last()->trigger();
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Reset Math Symbols toolbar?"));
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Math Symbols Toolbar"));
    EXPECT_EQ(bar->Symbols(), CMathSymbolsInfo::Defaults());
    // The menu's actions work on the bar, so the menu goes before the bar does.
    menu.reset();

    // What the learner changed is in the file once the window goes.
    bar->MoveSymbol(0, CMathSymbolsDlg::Move::Forward);
    // A copy, taken before the bar is destroyed; it is compared with what the destroyed bar left
    // in the file.
    const auto kept = bar->Symbols();
    bar.reset();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<MathSymbol> read;
    ASSERT_EQ(CMathSymbolsInfo::Read(file.readAll(), read), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(read, kept);
}

TEST_F(MathSymbolsToolbar, OverSixteenRowsAWheelNotchScrollsOneRow)
{
    // 16 rows of 16 hold 256 symbols, so the 257th starts a seventeenth row. One row more than
    // fits gives a scroll range of 0 to 1.
    std::vector<MathSymbol> many(257, CMathSymbolsInfo::Defaults().front());
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, many));
    auto bar = makeBar();
    ASSERT_TRUE(bar->Layout().scrollBar);
    EXPECT_EQ(bar->scrollPosition(), 0);
    const QPoint at = bar->Button(0)->rect().center();
    // An angle delta of 120 is one notch of an ordinary wheel, and a negative one turns it towards
    // the user. It is sent to a button because the buttons cover the bar and are what the pointer
    // is over.
    QWheelEvent down(at, bar->Button(0)->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar->Button(0), &down);
    EXPECT_EQ(bar->scrollPosition(), 1);
    // Sixteen buttons make a row, so button 16 is the first of the second row and moves to the top
    // after one step.
    EXPECT_EQ(bar->Button(16)->geometry().topLeft(), QPoint(0, 0));
    QApplication::sendEvent(bar->Button(16), &down);
    EXPECT_EQ(bar->scrollPosition(), 1); // held within the range
}

// The file's reader takes at most kMaxSymbols back: the toolbar never holds
// more, and nothing writes more, so a full toolbar comes back whole.
TEST_F(MathSymbolsToolbar, AFullToolbarRefusesAnotherSymbolAndComesBackWhole)
{
    std::vector<MathSymbol> full(CMathSymbolsInfo::kMaxSymbols, CMathSymbolsInfo::Defaults().front());
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, full));
    const QString refused = QStringLiteral("The toolbar keeps at most 4096 symbols. Delete a symbol before adding "
                                           "another.");
    {
        auto bar = makeBar();
        // The reader accepts exactly the limit, so the bar starts full and the next symbol is the
        // first one too many.
        ASSERT_EQ(bar->Count(), int(CMathSymbolsInfo::kMaxSymbols));
        // Whatever dialog opens picks its first character: a toolbar that
        // let the learner add would add.
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        // A modal dialog would keep AddSymbol from returning. The timer goes on firing inside the
        // dialog's own event loop and accepts it, so a failure shows up as a wrong count and not
        // as a hang.
        accept.start(5);
        bar->AddSymbol(-1, false);
        bar->AddSymbol(0, false);
        EXPECT_EQ(bar->Count(), int(CMathSymbolsInfo::kMaxSymbols));
        // One refusal for each call, whether or not a symbol was named as the place.
        EXPECT_EQ(ui->boxTexts(), (QStringList{refused, refused}));
        EXPECT_EQ(ui->lastBoxTitle(), CMathSymbolsDlg::toolbarTitle());
    }
    // The first bar was destroyed at the end of the block, so this one reads whatever it left. No
    // ".damaged" file means the reader took all 4096.
    auto again = makeBar();
    EXPECT_EQ(again->Count(), int(CMathSymbolsInfo::kMaxSymbols));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));

    // The writer refuses what its reader would set aside, and leaves the file.
    full.push_back(full.front());
    // Save reports the reason through the optional last argument, in the same words the toolbar
    // shows and whyNotStorable returns.
    QString error;
    EXPECT_FALSE(CMathSymbolsInfo::Save(path, full, &error));
    EXPECT_EQ(error, refused);
    EXPECT_EQ(CMathSymbolsInfo::whyNotStorable(full), refused);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Still 4096 symbols and not 4097: the refusal comes before the file is touched.
    std::vector<MathSymbol> read;
    EXPECT_EQ(CMathSymbolsInfo::Read(file.readAll(), read), CMathSymbolsInfo::ReadResult::Read);
    EXPECT_EQ(read.size(), CMathSymbolsInfo::kMaxSymbols);
    // Over the size the reader takes, the same.
    const MathSymbol huge{QString(int(CMathSymbolsInfo::kMaxFileBytes / 2), u'x'), QStringLiteral("x"), {}, 0};
    EXPECT_FALSE(CMathSymbolsInfo::whyNotStorable({huge}).isEmpty());
    EXPECT_FALSE(CMathSymbolsInfo::Save(path, {huge}));
}

TEST_F(MathSymbolsToolbar, Screenshots)
{
    auto bar = makeBar();
    bar->show();
    EXPECT_FALSE(testenv::saveScreenshot(*bar, QStringLiteral("math-symbols-defaults")).isEmpty());
    // 14 defaults and the 6 added below make 20, which fills one row of 16 and puts 4 in a second,
    // so the picture shows the wrapped layout.
    std::vector<MathSymbol> twenty = CMathSymbolsInfo::Defaults();
    for (char16_t c : {u'\u00B1', u'\u00D7', u'\u00F7', u'\u2248', u'\u2260', u'\u2264'})
        twenty.push_back({QString(QChar(c)), QString(QChar(c)), LogFontW::ofFace(QStringLiteral("Arial"), 14), 0});
    bar.reset();
    // The first bar has already created the file, so Save finds one to write without the test
    // making it.
    ASSERT_TRUE(CMathSymbolsInfo::Save(path, twenty));
    bar = makeBar();
    bar->show();
    ASSERT_EQ(bar->Count(), 20);
    EXPECT_FALSE(testenv::saveScreenshot(*bar, QStringLiteral("math-symbols-20")).isEmpty());
}

// The bar opens under the button that opened it, never across the window
// from it; near the screen's bottom it opens above the button.
TEST_F(MathSymbolsToolbar, TheBarOpensBesideItsButton)
{
    mainWindow.setGeometry(0, 0, 900, 600);
    mainWindow.show();
    platform::CIdeaRichEdit &rich = edit(QStringLiteral("a"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        QRect button;
        bool below;
    };
    // The second button ends 7 pixels above the bottom of the screen, too little for a bar with a
    // menu and a row of 32, so it has to go above.
    for (const Case &c : {Case{"tool bar at the top", QRect(screen.left() + 300, screen.top() + 40, 24, 24), true},
                          Case{"button at the bottom", QRect(screen.left() + 300, screen.bottom() - 30, 24, 24), false}}) {
        SCOPED_TRACE(c.name);
        auto bar = makeBar();
        bar->showFor(&rich, c.button);
        QApplication::processEvents();
        // The frame is measured, not just the contents, since a title bar could cover the button
        // too.
        const QRect placed = bar->frameGeometry();
        EXPECT_FALSE(placed.intersects(c.button));
        EXPECT_EQ(placed.left(), c.button.left());
        // QRect's bottom() is the last row inside the rectangle. The bar therefore starts at
        // bottom() + 1 when below and ends at top() - 1 when above, touching the button without
        // covering it.
        if (c.below)
            EXPECT_EQ(placed.top(), c.button.bottom() + 1);
        else
            EXPECT_EQ(placed.bottom(), c.button.top() - 1);
        EXPECT_TRUE(screen.contains(placed));
    }
}
