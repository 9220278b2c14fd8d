// What the learner takes away from Export and Print, on the shipped tutorial
// chapter: every exported picture and every printed card holds what the
// card window draws for the same card (its idea texts above all), an export
// never replaces the learner's files unasked nor leaves old and new pages
// mixed, and nothing can close the chapter under a running export.
//
// The last case is the file half of the real-window walk scripts/smoke-output
// and runs only when the walk names its files:
//   QB_OUTPUTWALK_EXPORT  the folder the program exported the chapter into
//                         (pictures B_1.jpg ... B_12.jpg), and
//   QB_OUTPUTWALK_PAGE    a printed page as a picture (pdftoppm), which holds
//   QB_OUTPUTWALK_CARD    the card of this number (from 1), alone on it,
//   QB_OUTPUTWALK_WINDOW  a screenshot of that card's window
#include "controller/ChapterCommands.h"
#include "controller/RecentFilesTool.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFlags.h"
#include "controller/WorkspaceLayouts.h"
#include "controller/WindowSlots.h"
#include "editor/DlgChild.h"
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/AppPaths.h"
#include "platform/docking/DockFrame.h"
#include "platform/system/Clock.h"
#include "tests/support/BuiltInLayout.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingCardWindows.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WalkFiles.h"
#include "tests/tools/ProgramWindowFixture.h"
#include "tools/CardPictures.h"
#include "tools/DlgExportCenter.h"
#include "tools/DlgPrintCenter.h"
#include "tools/ExportPages.h"
#include "tools/OutputCentreWindows.h"
#include "tools/PrintLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform::canvas;

namespace {

constexpr std::int64_t kNow = 1700000000;
const QString kTutorial = QStringLiteral(QB_SOURCE_DIR "/resources/Hands_On_Tutorial.chp");

// Pixels dark enough to be text or an outline: what a card's words add.
int darkPixels(const QImage &image)
{
    int dark = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            dark += qGray(line[x]) < 110;
    }
    return dark;
}

QList<int> withoutConnectors(const platform::CMetaDraw &canvas)
{
    QList<int> shown;
    for (int handle : canvas.drawing().allHandles())
        if (const CanvasObject *o = canvas.drawing().find(handle); o && o->type != kTypeConnector)
            shown << handle;
    return shown;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of `folder` with its bytes.
std::map<QString, QByteArray> contentsOf(const QString &folder)
{
    std::map<QString, QByteArray> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot))
        out[name] = readBytes(folder + name);
    return out;
}

// A picture for a person to look at, beside the tests' screenshots.
void keepPicture(const QImage &image, const QString &name)
{
    image.save(testenv::screenshotFolder() + name + QStringLiteral(".png"));
}

// The image objects of a PDF file Qt wrote.
int pdfImages(const QString &path)
{
    const QString text = QString::fromLatin1(readBytes(path));
    return int(text.count(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))));
}

class TutorialOutput : public ::testing::Test
{
protected:
    TutorialOutput()
    {
        pc.installModelServices();
        pc.setWindowSlots(&windows);
        dock.loadLayout(testenv::builtInLayout());
        QImage prompt(40, 10, QImage::Format_RGB32);
        prompt.fill(Qt::white);
        prompt.save(platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp"), "BMP");
        const QString folder = testenv::freshFolder(QStringLiteral("tutorial-output"));
        path = folder + QStringLiteral("Hands_On_Tutorial.chp");
        EXPECT_TRUE(QFile::copy(kTutorial, path));
        auto loaded = std::make_unique<Chapter>();
        loaded->SetPath(path);
        EXPECT_TRUE(loaded->Load()) << loaded->LastError().toStdString();
        chapter = pc.chapters().AddChapter(std::move(loaded));
    }
    ~TutorialOutput() override
    {
        centres.reset();
        pc.setWindowSlots(nullptr);
        pc.chapters().CloseAllChapters();
    }

    // The card as its card window draws it: the window opened on it, every
    // text picture made, the drawing without its connectors at zoom 1.
    QImage cardWindowPicture(Card &card)
    {
        const std::unique_ptr<DlgChild> window = DlgChild::openForCard(card);
        window->resize(800, 600);
        window->show();
        QApplication::processEvents();
        platform::CMetaDraw &canvas = window->GetCanvas();
        canvas.MakeOwedPictures();
        return Renderer::renderImage(canvas.drawing(), withoutConnectors(canvas), true);
    }
    // Each of the 12 pictures B_k.jpg in `folder` has the size of card k in
    // its card window and its dark pixels within a tenth.
    void expectPicturesLikeTheCardWindow(const QString &folder)
    {
        const QList<Card *> cards = cardpictures::liveCards(*chapter);
        ASSERT_EQ(cards.size(), 12);
        for (int i = 0; i < cards.size(); ++i) {
            SCOPED_TRACE(cards[i]->Title().toStdString());
            const QImage exported(folder + exportpages::pictureFileName(QStringLiteral("B"), i + 1));
            ASSERT_FALSE(exported.isNull());
            const QImage shown = cardWindowPicture(*cards[i]);
            EXPECT_NEAR(exported.width(), shown.width(), 2);
            EXPECT_NEAR(exported.height(), shown.height(), 2);
            const int expected = darkPixels(shown);
            EXPECT_GT(expected, 2000);
            EXPECT_NEAR(darkPixels(exported), expected, expected / 10);
            std::printf("card %d: %d dark pixels exported, %d in the card window\n", i + 1, darkPixels(exported),
                        expected);
            if (i == 0) {
                keepPicture(shown, QStringLiteral("tutorial-card-window-1"));
                keepPicture(exported, QStringLiteral("tutorial-exported-1"));
            }
        }
    }
    OutputCentreWindows &output()
    {
        if (!centres)
            centres = std::make_unique<OutputCentreWindows>(pc.chapters(), pc.flags());
        return *centres;
    }
    DlgExportCenter &exportCenter()
    {
        DlgExportCenter &dialog = output().ExportCenter();
        dialog.refreshChapters();
        return dialog;
    }
    // Exports the whole chapter into `folder` as B_k.htm / B_k.jpg.
    void exportChapter(const QString &folder)
    {
        DlgExportCenter &dialog = exportCenter();
        dialog.destination->setText(folder + QStringLiteral("B.htm"));
        dialog.ExportChapter();
    }

    platform::ManualClock clock{kNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    platform::ScopedRecordingShell shell;
    ProgramController pc{platform::AppPaths::programFolder()};
    WindowSlots windows;
    ScopedIdeaTextCapture renderer;
    // The main window's chapter commands, over recorded card windows.
    platform::DockFrame dock;
    RecordingCardWindows cardWindows{pc};
    WorkspaceLayouts layouts{pc, dock, cardWindows};
    RecentFilesTool recentFiles{pc, dock};
    ChapterCommands commands{pc, cardWindows, recentFiles, layouts.saveLatestLayoutFn()};
    std::unique_ptr<OutputCentreWindows> centres;
    QString path;
    Chapter *chapter = nullptr;
};

// Each exported picture holds the card window's texts: as many dark pixels
// within a tenth, at the card window's own size. Without the idea texts the
// first card had 689 against 4,339.
TEST_F(TutorialOutput, EveryExportedPictureHoldsWhatTheCardWindowDraws)
{
    const QString out = testenv::freshFolder(QStringLiteral("tutorial-export"));
    ui->pushAnswer(platform::MsgResult::No);
    exportChapter(out);
    ASSERT_EQ(ui->boxTexts(), QStringList{DlgExportCenter::kFinishedChapter});
    expectPicturesLikeTheCardWindow(out);
    // Each card was drawn once for its picture and its preview together.
    EXPECT_EQ(output().drawnCards().drawnCount(), 12);
}

// The printed card holds what the card window draws too: the preview's
// slot, seen at the card's own size, has the card window's dark pixels, and
// the PDF carries every idea's text picture. The card is drawn once for the
// export and the print between them, and a card window open on it keeps its
// own binding, nothing of the card marked modified.
TEST_F(TutorialOutput, APrintedPageHoldsWhatTheCardWindowDraws)
{
    Card &first = *cardpictures::liveCards(*chapter).first();
    const QImage shown = cardWindowPicture(first);
    const std::unique_ptr<DlgChild> window = DlgChild::openForCard(first);
    first.SetModified(false);
    const auto binding = [&first] {
        QList<std::pair<int, int>> out;
        for (const CardObject *object : first.Objects())
            out << std::pair{object->canvasHandle(1), object->canvasHandle(2)};
        return out;
    };
    const QList<std::pair<int, int>> bound = binding();
    exportCenter(); // previews the first card
    const int drawnForExport = output().drawnCards().drawnCount();
    DlgPrintCenter &print = output().PrintCenter();
    print.ShowForChapter(path, 1, 1);
    EXPECT_EQ(output().drawnCards().drawnCount(), drawnForExport);

    platform::CMetaDraw &page = print.Preview();
    const std::optional<QRect> slot = printlayout::SlotRect(0, 1, shown.width(), shown.height());
    ASSERT_TRUE(slot);
    const double zoom = double(shown.width()) / slot->width();
    QImage laidOut(QSize(int(slot->width() * zoom), int(slot->height() * zoom)), QImage::Format_RGB32);
    laidOut.fill(Qt::white);
    {
        QPainter painter(&laidOut);
        RenderOptions options;
        options.source = Bounds{slot->left(), slot->top(), slot->left() + slot->width(), slot->top() + slot->height()};
        options.zoom = zoom;
        Renderer::render(page.drawing(), painter, options);
    }
    keepPicture(laidOut, QStringLiteral("tutorial-printed-slot-1"));
    // Printing draws lines a little heavier than the screen; without the
    // texts a card keeps well under half its dark pixels.
    const int expected = darkPixels(shown);
    EXPECT_GT(darkPixels(laidOut), expected * 4 / 5);
    EXPECT_LT(darkPixels(laidOut), expected * 3 / 2);

    const QString pdf = testenv::freshFolder(QStringLiteral("tutorial-print")) + QStringLiteral("page.pdf");
    ui->pushPrinter(pdf);
    print.onPrint();
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
    int ideas = 0;
    for (const CardObject *object : first.Objects())
        ideas += !object->IsDeleted() && object->Kind() == CardObject::KindIdea;
    EXPECT_GE(pdfImages(pdf), ideas);
    EXPECT_EQ(binding(), bound);
    EXPECT_FALSE(first.IsModified());
}

// The learner's files of the export's names are replaced only on a Yes,
// asked once for the whole export; No keeps every one byte for byte.
TEST_F(TutorialOutput, AnExportOverTheLearnersFilesAsksOnceAndNoKeepsThem)
{
    const QString out = testenv::freshFolder(QStringLiteral("tutorial-mine"));
    for (const char *name : {"B_1.htm", "B_3.jpg", "notes.txt"}) {
        QFile f(out + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("the learner's own ") + name);
    }
    // A link of an export's name leads out of the folder: it is never
    // written through.
    const QString outside = testenv::freshFolder(QStringLiteral("tutorial-outside")) + QStringLiteral("precious");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside");
    }
    ASSERT_TRUE(QFile::link(outside, out + QStringLiteral("B_2.htm")));
    const auto before = contentsOf(out);

    ui->pushAnswer(platform::MsgResult::No);
    exportChapter(out);
    ASSERT_EQ(ui->boxCount(), 1);
    EXPECT_EQ(ui->lastBoxText(), DlgExportCenter::kReplaceMany.arg(3).arg(out + QStringLiteral("B_1.htm")));
    EXPECT_EQ(ui->entries().last().buttons, platform::MsgButtons::YesNoKeep);
    EXPECT_EQ(contentsOf(out), before);
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("B_2.htm")).isSymLink());

    ui->clear();
    ui->pushAnswer(platform::MsgResult::Yes);
    ui->pushAnswer(platform::MsgResult::No);
    exportChapter(out);
    EXPECT_EQ(ui->boxTexts().size(), 2); // the one question, then finished
    EXPECT_EQ(ui->boxTexts().last(), DlgExportCenter::kFinishedChapter);
    EXPECT_EQ(readBytes(outside), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("B_2.htm")).isSymLink());
    EXPECT_TRUE(readBytes(out + QStringLiteral("B_1.htm")).contains("Card:<u>Welcome to Quillarbor</u>"));
    EXPECT_EQ(readBytes(out + QStringLiteral("notes.txt")), QByteArray("the learner's own notes.txt"));
    // 12 pages and pictures, the learner's note, nothing of the writing.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).size(), 25);
}

// Files that cannot all be written leave the earlier export whole: every
// old page and picture byte for byte, none of the new ones beside them.
TEST_F(TutorialOutput, AnExportThatFailsHalfWayLeavesTheOldPagesWhole)
{
    const QString out = testenv::freshFolder(QStringLiteral("tutorial-half"));
    // What a killed export left is cleared by the next one; a folder of that
    // name holding more than files of ours stays as it is.
    const QString killed = out + QStringLiteral(".quillarbor-export-killed/");
    const QString notOurs = out + QStringLiteral(".quillarbor-export-kept/");
    ASSERT_TRUE(QDir().mkdir(killed) && QDir().mkdir(notOurs));
    QFile::setPermissions(killed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(notOurs, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile half(killed + QStringLiteral("B_1.jpg"));
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write("half");
    }
    ASSERT_TRUE(QFile::link(path, notOurs + QStringLiteral("B_1.jpg")));
    ui->pushAnswer(platform::MsgResult::No);
    exportChapter(out);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo(notOurs + QStringLiteral("B_1.jpg")).isSymLink());
    ASSERT_TRUE(QFile::remove(notOurs + QStringLiteral("B_1.jpg")) && QDir().rmdir(notOurs));
    const auto old = contentsOf(out);
    ASSERT_EQ(old.size(), 24u);
    // The new pages differ from the old: the first card has a new title.
    chapter->CardAt(0)->SetTitle(QStringLiteral("Welcome again"));
    // Files past the median picture's size cannot be written, as on a
    // disk that fills up half way.
    QList<qint64> sizes;
    for (const auto &[name, bytes] : old)
        if (name.endsWith(u".jpg"))
            sizes << bytes.size();
    std::sort(sizes.begin(), sizes.end());
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit kept = limit;
    limit.rlim_cur = rlim_t(sizes[sizes.size() / 2]);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ui->clear();
    ui->pushAnswer(platform::MsgResult::Yes);
    exportChapter(out);
    setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, handler);
    ASSERT_EQ(ui->boxCount(), 2);
    EXPECT_TRUE(ui->lastBoxText().contains(QStringLiteral("could not be written"))) << ui->lastBoxText().toStdString();
    EXPECT_TRUE(ui->lastBoxDetail().contains(DlgExportCenter::kFolderKept));
    EXPECT_EQ(contentsOf(out), old);

    // A name of the set taken by a folder of the learner's: nothing of the
    // new set goes in, the folder and every old file stay.
    ASSERT_TRUE(QFile::remove(out + QStringLiteral("B_5.htm")));
    ASSERT_TRUE(QDir().mkdir(out + QStringLiteral("B_5.htm")));
    const auto withFolder = contentsOf(out);
    ui->clear();
    ui->pushAnswer(platform::MsgResult::Yes);
    exportChapter(out);
    ASSERT_EQ(ui->boxCount(), 2);
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("A file could not be written:\n") + out + QStringLiteral("B_5.htm"));
    EXPECT_EQ(contentsOf(out), withFolder);
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("B_5.htm")).isDir());
}

// Close All while the export's progress runs is refused with the busy
// box; the export goes on to the end with every card, and the chapter stays
// open. Closed by other means all the same, the export finds its cards gone
// rather than reading freed ones.
TEST_F(TutorialOutput, NothingClosesTheChapterUnderARunningExport)
{
    const QString out = testenv::freshFolder(QStringLiteral("tutorial-busy"));
    int refusedAt = -1;
    ui->whileProgressRuns([&](int value) {
        if (value != 3)
            return;
        EXPECT_TRUE(pc.flags().isBusy());
        EXPECT_FALSE(commands.CloseAll());
        EXPECT_EQ(ui->lastBoxText(), ProgramFlags::busyText());
        refusedAt = value;
    });
    ui->pushAnswer(platform::MsgResult::No);
    exportChapter(out);
    EXPECT_EQ(refusedAt, 3);
    EXPECT_FALSE(pc.flags().isBusy());
    EXPECT_EQ(ui->boxTexts(), (QStringList{ProgramFlags::busyText(), DlgExportCenter::kFinishedChapter}));
    EXPECT_EQ(pc.chapters().FindChapterByPath(path), chapter);
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 24);

    // A second run while one is going is refused the same way.
    ui->clear();
    ui->whileProgressRuns([&](int value) {
        if (value == 2)
            output().ExportCenter().ExportChapter();
    });
    exportChapter(testenv::freshFolder(QStringLiteral("tutorial-busy-again")));
    EXPECT_EQ(ui->boxTexts().first(), ProgramFlags::busyText());

    // The chapter taken away regardless: the cards left are reported, none
    // is read after it went.
    ui->clear();
    const QString gone = testenv::freshFolder(QStringLiteral("tutorial-gone"));
    ui->whileProgressRuns([&](int value) {
        if (value == 5)
            pc.chapters().CloseAllChapters();
    });
    exportChapter(gone);
    EXPECT_TRUE(ui->lastBoxText().startsWith(QStringLiteral("7 files could not be written"))) << ui->lastBoxText().toStdString();
    EXPECT_TRUE(QDir(gone).entryList(QDir::Files).isEmpty());
}

// In the whole program: while a run walks the chapters, File > Close All
// and a layout's load say so and close nothing; once it ends, they work.
struct BusyWorkspace : programwindowtest::ProgramWindowFixture
{
};

TEST_F(BusyWorkspace, CloseAllAndALayoutLoadWaitForTheRunToEnd)
{
    ASSERT_NE(openCard(), nullptr);
    {
        const BusyScope busy(pc->flags());
        EXPECT_FALSE(workspace->CloseAll());
        EXPECT_FALSE(workspace->LoadAndActivateLayout(folder + QStringLiteral("latestlayout.qlx")));
    }
    EXPECT_EQ(ui->boxTexts(), QStringList(2, ProgramFlags::busyText()));
    EXPECT_EQ(pc->chapters().Chapters().size(), 1u);
    EXPECT_EQ(window->GetCardWindowList().size(), 1);
    EXPECT_TRUE(workspace->CloseAll());
    EXPECT_TRUE(pc->chapters().Chapters().empty());
}

// The picture's part that is not white paper: a printed page's card.
QImage inked(const QImage &page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(line[x]) < 245) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    return right < left ? QImage() : rgb.copy(left, top, right - left + 1, bottom - top + 1);
}

TEST_F(TutorialOutput, WalkTheProgramsOutputHoldsTheCardWindowsTexts)
{
    const QString folder = walkfiles::named("QB_OUTPUTWALK_EXPORT");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by scripts/smoke-output";
    expectPicturesLikeTheCardWindow(folder + u'/');
    const QList<Card *> cards = cardpictures::liveCards(*chapter);
    const QImage page(walkfiles::named("QB_OUTPUTWALK_PAGE"));
    ASSERT_FALSE(page.isNull());
    const int number = walkfiles::named("QB_OUTPUTWALK_CARD").toInt();
    ASSERT_TRUE(number >= 1 && number <= cards.size());
    const QImage shown = cardWindowPicture(*cards[number - 1]);
    // The card as printed, at the card window's size.
    const QImage printed = inked(page).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(printed.isNull());
    keepPicture(printed, QStringLiteral("walk-printed-card"));
    // Printing draws lines a little heavier than the screen; without the
    // texts a card keeps well under half its dark pixels.
    const int expected = darkPixels(shown);
    EXPECT_GT(darkPixels(printed), expected * 4 / 5);
    EXPECT_LT(darkPixels(printed), expected * 3 / 2);
    std::printf("printed card %d: %d dark pixels, %d in the card window\n", number, darkPixels(printed), expected);

    // The real window's screenshot, at its card's zoom: the exported picture
    // brought to that size holds as many text pixels.
    const QImage screenshot = inked(QImage(walkfiles::named("QB_OUTPUTWALK_WINDOW")));
    ASSERT_FALSE(screenshot.isNull());
    const QImage exported = QImage(folder + QStringLiteral("/B_%1.jpg").arg(number))
                                .scaled(screenshot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int onScreen = darkPixels(screenshot);
    EXPECT_GT(darkPixels(exported), onScreen * 4 / 5);
    EXPECT_LT(darkPixels(exported), onScreen * 5 / 4);
    std::printf("exported card %d at the window's zoom: %d dark pixels, %d in the card window's screenshot\n", number,
                darkPixels(exported), onScreen);
}

} // namespace
