// The Print Center: the page geometry, the page combo, the live cards laid
// out and printed to PDF one page per sheet.
#include "tests/tools/OutputCentresFixture.h"

#include "tests/support/Screenshots.h"
#include "tools/DlgExportCenter.h"
#include "tools/DlgPrintCenter.h"
#include "tools/OutputCentreWindows.h"
#include "tools/PrintLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace outputtest;
using printlayout::SlotRect;

TEST(PrintLayout, SlotRectsFitEachCardIntoItsSquare)
{
    struct Case
    {
        int slot, perPage, width, height;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        // One per page: the top square of 400, the card fitted into 380.
        {0, 1, 760, 380, QRect(10, 105, 380, 190)},   // landscape
        {0, 1, 100, 200, QRect(105, 10, 190, 380)},   // portrait
        {0, 1, 1, 1, QRect(10, 10, 380, 380)},        // tiny: blown up to the square
        // Two per page: two rows of 300 in a single column at the left.
        {1, 2, 200, 100, QRect(10, 380, 280, 140)},
        // Four per page: 2 x 2 squares of 200.
        {3, 4, 100, 100, QRect(210, 210, 180, 180)},
        // Six per page: three rows of two 200-unit squares, fitted into 180.
        {0, 6, 360, 180, QRect(10, 55, 180, 90)},
        {5, 6, 180, 360, QRect(255, 410, 90, 180)},
        // Any other count is one per page.
        {0, 5, 400, 400, QRect(10, 10, 380, 380)},
        // Nothing drawn: the slot stays empty.
        {0, 6, 0, 50, std::nullopt},
        {2, 4, 50, 0, std::nullopt},
        {0, 1, 0, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SlotRect(c.slot, c.perPage, c.width, c.height), c.expected)
            << c.slot << " of " << c.perPage << ", " << c.width << " x " << c.height;
}

TEST(PrintLayout, ThePageComboSelectsThePageHoldingTheStartCard)
{
    struct Case
    {
        int start, perPage, pages, index;
    };
    for (const Case c : {Case{1, 1, 5, 0}, Case{3, 1, 5, 2}, Case{3, 2, 3, 1}, Case{4, 2, 3, 1}, Case{5, 2, 3, 2},
                         Case{7, 6, 2, 1}, Case{99, 2, 3, 2}, Case{0, 2, 3, 0}, Case{1, 4, 0, 0}})
        EXPECT_EQ(printlayout::pageIndexFor(c.start, c.perPage, c.pages), c.index)
            << c.start << " at " << c.perPage << " per page";
    EXPECT_EQ(printlayout::PageCount(5, 2), 3);
    EXPECT_EQ(printlayout::PageCount(0, 6), 0);
    EXPECT_EQ(printlayout::PageCount(6, 6), 1);
}

// The pages of a PDF file Qt wrote: each is one "/Type /Page" object.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

struct PrintCenter : OutputFixture
{
    OutputCentreWindows centres{pc.chapters(), pc.flags()};
    DlgPrintCenter &dialog() { return centres.PrintCenter(); }
    QStringList titles(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("card %1").arg(i);
        return out;
    }
    // The bounds of the preview's objects of colour `colour`, one rectangle each.
    QList<QRect> placed(std::uint32_t colour)
    {
        QList<QRect> out;
        platform::CMetaDraw &p = dialog().Preview();
        for (int h : p.drawing().allHandles()) {
            p.SetCurrentHandle(h);
            int l = 0, t = 0, r = 0, b = 0;
            if (p.GetFillColor() == colour && p.GetObjectBounds(l, t, r, b))
                out << QRect(l, t, r - l, b - t);
        }
        return out;
    }
};

TEST_F(PrintCenter, FivePagesAtTwoPerPagePrintThreeSheetsAllScaledAlike)
{
    add(QStringLiteral("/c/Five.chp"), titles(5));
    dialog().ShowForChapter(QStringLiteral("/c/Five.chp"), 1, 2);
    dialog().singlePage->setChecked(false);
    const QString pdf = testenv::freshFolder(QStringLiteral("pdf")) + QStringLiteral("five.pdf");
    ui->pushPrinter(pdf);
    dialog().onPrint();
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    EXPECT_EQ(pdfPages(pdf), 3);

    // Every card is the same size, so every slot 0 holds the same rectangle:
    // the last page's single card stands in its top square as on page 1.
    const Chapter &chapter = *pc.chapters().FindChapterByPath(QStringLiteral("/c/Five.chp"));
    ASSERT_TRUE(dialog().RenderPage(1, 2, chapter));
    const QList<QRect> first = placed(colourOf(0));
    ASSERT_TRUE(dialog().RenderPage(3, 2, chapter));
    EXPECT_EQ(placed(colourOf(4)), first);
    EXPECT_EQ(dialog().Preview().CountObjects(platform::canvas::kCountAll), 1);
    const platform::canvas::ViewState &v = dialog().Preview().drawing().view();
    EXPECT_EQ(QRect(QPoint(v.extentLeft, v.extentTop), QPoint(v.extentRight, v.extentBottom)),
              QRect(QPoint(0, 0), QPoint(400, 600)));
    EXPECT_FALSE(dialog().RenderPage(4, 2, chapter));
}

TEST_F(PrintCenter, PrintSinglePagePrintsThePageShown)
{
    add(QStringLiteral("/c/Five.chp"), titles(5));
    dialog().ShowForChapter(QStringLiteral("/c/Five.chp"), 1, 6);
    EXPECT_EQ(dialog().Preview().CountObjects(platform::canvas::kCountAll), 5);
    testenv::saveScreenshot(dialog(), QStringLiteral("print-center-six-per-page"));
    EXPECT_TRUE(dialog().singlePage->isChecked());
    EXPECT_EQ(dialog().cardsPerPage(), 6);
    const QString pdf = testenv::freshFolder(QStringLiteral("pdf")) + QStringLiteral("one.pdf");
    ui->pushPrinter(pdf);
    dialog().onPrint();
    EXPECT_EQ(pdfPages(pdf), 1);
    // Cancelling the print dialog prints nothing.
    ui->pushPrinter(std::nullopt);
    dialog().onPrint();
    EXPECT_TRUE(ui->boxTexts().isEmpty());
}

TEST_F(PrintCenter, APrinterThatCannotPrintSaysSo)
{
    add(QStringLiteral("/c/Five.chp"), titles(2));
    dialog().ShowForChapter(QStringLiteral("/c/Five.chp"), 1, 1);
    ui->pushPrinter(testenv::freshFolder(QStringLiteral("pdf")) + QStringLiteral("no/such/folder/x.pdf"));
    dialog().onPrint();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPrintCenter::kPrintFailed});
}

// A printer the dialog leaves chosen that is not there: the pages go
// nowhere, and the learner is told.
TEST_F(PrintCenter, APrinterThatIsGoneSaysThePrintFailed)
{
    add(QStringLiteral("/c/Five.chp"), titles(2));
    dialog().ShowForChapter(QStringLiteral("/c/Five.chp"), 1, 1);
    ui->pushPrinter(QString());
    dialog().onPrint();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPrintCenter::kPrintFailed});
}

// Without a printer: a box says so and offers a PDF file beside the
// chapter; each page is a sheet of it. Cancelling either asks no more, and a
// name that is no ordinary file is refused.
TEST_F(PrintCenter, WithoutAPrinterThePagesGoIntoAPdfFile)
{
    ui->setPrinterInstalled(false);
    const QString folder = testenv::freshFolder(QStringLiteral("nopr"));
    add(folder + QStringLiteral("Five.chp"), titles(5));
    dialog().ShowForChapter(folder + QStringLiteral("Five.chp"), 1, 2);
    dialog().singlePage->setChecked(false);
    ui->pushText(folder + QStringLiteral("cards")); // no suffix: ".pdf" is added
    dialog().onPrint();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPrintCenter::kNoPrinter});
    EXPECT_EQ(ui->lastBoxTitle(), DlgPrintCenter::kTitle);
    const auto &entries = ui->entries();
    const auto asked = std::find_if(entries.begin(), entries.end(), [](const auto &e) {
        return e.kind == platform::RecordingUiServices::Kind::SaveFile;
    });
    ASSERT_NE(asked, entries.end());
    EXPECT_EQ(asked->title, DlgPrintCenter::kPdfTitle);
    EXPECT_EQ(asked->text, DlgPrintCenter::kPdfFilter);
    EXPECT_EQ(asked->folder, folder + QStringLiteral("Five.pdf"));
    EXPECT_EQ(pdfPages(folder + QStringLiteral("cards.pdf")), 3);
    for (const auto &e : ui->entries())
        EXPECT_NE(e.kind, platform::RecordingUiServices::Kind::Printer);

    ui->clear();
    ui->pushAnswer(platform::MsgResult::Cancel);
    dialog().onPrint();
    EXPECT_EQ(ui->entries().size(), 1); // the box, no file dialog
    ui->clear();
    dialog().onPrint(); // the file dialog cancelled
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPrintCenter::kNoPrinter});

    ui->clear();
    ui->pushText(folder.chopped(1)); // the folder itself
    dialog().onPrint();
    EXPECT_EQ(ui->boxTexts(), (QStringList{DlgPrintCenter::kNoPrinter, DlgPrintCenter::kNoPdfThere}));
    ui->clear();
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("cards.pdf"), folder + QStringLiteral("link.pdf")));
    ui->pushText(folder + QStringLiteral("link.pdf"));
    dialog().onPrint();
    EXPECT_EQ(ui->boxTexts(), (QStringList{DlgPrintCenter::kNoPrinter, DlgPrintCenter::kNoPdfThere}));
}

// The notice stands while pages are laid out and is closed after each.
TEST_F(PrintCenter, LayingOutAPageShowsTheProcessingNoticeAndClosesIt)
{
    const Chapter &chapter = add(QStringLiteral("/c/Five.chp"), titles(3));
    dialog().ShowForChapter(QStringLiteral("/c/Five.chp"), 1, 1);
    ui->clear();
    ASSERT_TRUE(dialog().RenderPage(2, 2, chapter));
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgPrintCenter::kProcessing});
    EXPECT_EQ(ui->closedNotices(), QStringList{DlgPrintCenter::kProcessing});
    EXPECT_EQ(DlgPrintCenter::kProcessing, QStringLiteral("\r\n   Processing...... Please wait.     "));
}

TEST_F(PrintCenter, FilePrintStartsAtTheCardWindowsCardAmongLiveCards)
{
    Chapter &chapter = add(QStringLiteral("/c/Four.chp"), titles(4));
    chapter.CardAt(1)->SetDeleted(true);
    const QString third = chapter.CardAt(3)->GetCompUID();
    const OutputCentreWindows::Start start = centres.startFor(third);
    EXPECT_EQ(start.chapterPath, QStringLiteral("/c/Four.chp"));
    EXPECT_EQ(start.position, 3);
    EXPECT_EQ(centres.startFor(QString()).chapterPath, QString());
    EXPECT_EQ(centres.startFor(QStringLiteral("9-9")).position, 1);

    centres.ShowPrintCenter(third);
    EXPECT_EQ(dialog().cardsPerPage(), 1);
    EXPECT_EQ(dialog().pageCombo->count(), 3); // live cards only
    EXPECT_EQ(dialog().pageCombo->currentIndex(), 2);
    EXPECT_EQ(placed(colourOf(3)).size(), 1); // card 4 of the list is the third live one
    // Changing the per-page count starts again at page 1.
    dialog().perPageCombo->setCurrentIndex(1);
    EXPECT_EQ(dialog().pageCombo->count(), 2);
    EXPECT_EQ(dialog().pageCombo->currentIndex(), 0);
    EXPECT_EQ(placed(colourOf(0)).size(), 1);
    EXPECT_EQ(placed(colourOf(2)).size(), 1);
    EXPECT_TRUE(placed(colourOf(1)).isEmpty()); // the deleted card is never laid out

    const QString pdf = testenv::freshFolder(QStringLiteral("pdf")) + QStringLiteral("live.pdf");
    dialog().singlePage->setChecked(false);
    dialog().perPageCombo->setCurrentIndex(0);
    ui->pushPrinter(pdf);
    dialog().onPrint();
    EXPECT_EQ(pdfPages(pdf), 3);
}

TEST_F(PrintCenter, AnEmptyChapterPathAsksForAnActiveChapter)
{
    centres.ShowPrintCenter(QString());
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgPrintCenter::kNoChapter});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().Preview().CountObjects(platform::canvas::kCountAll), 0);
}

TEST_F(PrintCenter, ACardWithoutADrawingLeavesItsSlotEmpty)
{
    Chapter &chapter = add(QStringLiteral("/c/Gaps.chp"), titles(3));
    chapter.CardAt(1)->setPictureBytes(QByteArray());
    dialog().ShowForChapter(QStringLiteral("/c/Gaps.chp"), 1, 4);
    EXPECT_EQ(dialog().Preview().CountObjects(platform::canvas::kCountAll), 2);
    EXPECT_EQ(placed(colourOf(2)), QList<QRect>{*SlotRect(2, 4, 200, 100)});
}

} // namespace

// Both centres belong to the main window: shown, each stands in front of it
// (its window is transient for the main window's), so a box or the main
// window's activation never leaves one lost behind it.
TEST_F(OutputFixture, TheCentresStayInFrontOfTheMainWindow)
{
    QWidget main;
    main.setGeometry(40, 40, 900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    OutputCentreWindows centres{pc.chapters(), pc.flags(), &main};
    QDialog *const shown[] = {&centres.PrintCenter(), &centres.ExportCenter()};
    for (QDialog *dialog : shown) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->parentWidget(), &main) << qPrintable(dialog->objectName());
        ASSERT_TRUE(dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), main.windowHandle()) << qPrintable(dialog->objectName());
        dialog->hide();
    }
}
