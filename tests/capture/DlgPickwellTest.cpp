#include "capture/DlgPickwell.h"

#include "editor/CHoverButton.h"
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Clock.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct DlgPickwellTest : ::testing::Test
{
    platform::ScopedRecordingUi ui;
    QString folder = testenv::freshFolder(QStringLiteral("pickwell"));
    QString handOver = folder + QStringLiteral("NewCard_FromPickwell.pkw");
    QString chapter = folder + QStringLiteral("Maths.CHP");
    DlgPickwell window{chapter, handOver};

    DlgPickwellTest()
    {
        window.show();
        QApplication::processEvents();
    }
    void type(const QString &text)
    {
        window.Editor().setFocus();
        QTest::keyClicks(&window.Editor(), text);
        QApplication::processEvents();
    }
    void click(int id) { QTest::mouseClick(window.Button(id), Qt::LeftButton); }
    unsigned fill(int box)
    {
        window.Canvas().SetCurrentHandle(box);
        return window.Canvas().GetFillColor();
    }
    QByteArray waiting() const
    {
        QFile f(handOver);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(DlgPickwellTest, TypingFillsTheRootAndAddCardHandsTheTreeOver)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillarbor 'Pickwell' --- Gathering Data for Chapter '%1'").arg(chapter));
    const int root = window.Root();
    EXPECT_EQ(window.Selected(), root);
    // Add Card with an empty root writes nothing and keeps the card.
    click(1011);
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(window.Root(), root);

    type(QStringLiteral("Photosynthesis"));
    EXPECT_EQ(fill(root), PickwellTree::kFilledFill);
    EXPECT_EQ(window.Tree().Number(root, "Brother"), 0);
    const int child = window.Tree().Number(root, "Child");
    window.SelectIdea(child);
    type(QStringLiteral("needs light"));
    EXPECT_NE(window.Tree().Number(child, "Brother"), 0);

    click(1011);
    const CapturedCardParse parsed = capturedcard::parse(waiting());
    ASSERT_EQ(parsed.cards.size(), 1u);
    EXPECT_EQ(parsed.cards[0].chapterPath, chapter); // as given, letter case and all
    ASSERT_EQ(parsed.cards[0].rtfs.size(), 2u);
    EXPECT_NE(window.Root(), root); // a fresh card
    EXPECT_TRUE(window.Tree().Rtf(window.Root()).isEmpty());
}

TEST_F(DlgPickwellTest, TheButtonsSayWhyTheyCannotAct)
{
    const struct {
        int button;
        QString box;
    } cases[] = {
        {1004, DlgPickwell::kParallelOnFirst},
        {1005, DlgPickwell::kFillInBlankHelp},
    };
    for (const auto &c : cases) {
        ui->clear();
        click(c.button);
        EXPECT_EQ(ui->boxTexts(), QStringList{c.box});
        EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Pickwell"));
    }
    // Serial from a box without a child.
    window.SelectIdea(window.Tree().Number(window.Root(), "Child"));
    ui->clear();
    click(1003);
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kNoTextboxAfter});

    // Closing asks; No keeps the window.
    ui->clear();
    ui->pushAnswer(platform::MsgResult::No);
    window.close();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kReallyExit});
    EXPECT_TRUE(window.isVisible());
}

TEST_F(DlgPickwellTest, ACardThatCannotBeWrittenStaysOnTheCanvas)
{
    ASSERT_TRUE(QFile::link(folder + "elsewhere", handOver)); // never written through
    type(QStringLiteral("Kept"));
    const int root = window.Root();
    click(1011);
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPickwell::kCardNotSaved});
    EXPECT_EQ(window.Root(), root);
    EXPECT_FALSE(QFile::exists(folder + "elsewhere"));
}

TEST(DlgPickwellRollUp, RollsUpAfterTwoSecondsAndDownOnThePointerUnlessTyping)
{
    platform::ManualClock clock{1700000000000};
    platform::ScopedClock scoped{clock};
    platform::ScopedRecordingUi ui;
    const QString folder = testenv::freshFolder(QStringLiteral("pickwell-roll"));
    DlgPickwell window(folder + "a.chp", folder + "NewCard_FromPickwell.pkw");
    window.show();
    QApplication::processEvents();
    const int fullHeight = window.height();

    clock.advanceMs(1900);
    window.OnRollTick();
    EXPECT_FALSE(window.IsRolledUp());
    clock.advanceMs(200);
    window.OnRollTick();
    ASSERT_TRUE(window.IsRolledUp());
    EXPECT_LT(window.height(), fullHeight);
    EXPECT_EQ(window.Button(1007)->text(), ">");

    // The pointer in the roll-up's own second does nothing; later it rolls down.
    QTest::mouseMove(&window, QPoint(20, 10));
    EXPECT_TRUE(window.IsRolledUp());
    clock.advanceMs(2000);
    QMouseEvent move(QEvent::MouseMove, QPointF(21, 10), window.mapToGlobal(QPointF(21, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    ASSERT_FALSE(window.IsRolledUp());
    EXPECT_EQ(window.height(), fullHeight);
    EXPECT_EQ(window.Button(1007)->text(), "^");

    // Two seconds on it goes up again, unless a key was typed meanwhile.
    window.OnEditorKey();
    clock.advanceMs(2500);
    window.OnRollTick();
    EXPECT_FALSE(window.IsRolledUp());
    window.RollUp();
    clock.advanceMs(3000);
    QApplication::sendEvent(&window, &move);
    ASSERT_FALSE(window.IsRolledUp());
    clock.advanceMs(2100);
    window.OnRollTick();
    EXPECT_TRUE(window.IsRolledUp());
}
