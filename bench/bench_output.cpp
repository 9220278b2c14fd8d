// What exporting and printing a chapter cost per card: a 100-card chapter
// (each card ten ideas with texts and the arrows between them) exported as
// web pages with JPEG pictures, against writing the same files plainly (the
// same render, the same JPEG, the same page bytes, one sync at the end);
// and printed one card per page to PDF, against drawing the same cards, each
// fitted onto its own page, into a PDF with Qt's painter alone.
#include "BenchRatio.h"
#include "BenchServices.h"
#include "BenchSilentUi.h"
#include "BenchWorkload.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFlags.h"
#include "editor/IdeaTextCapture.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/UiServices.h"
#include "tools/CardPictures.h"
#include "tools/DlgExportCenter.h"
#include "tools/DlgPrintCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kCards = 100;

int run(const QString &folder)
{
    ProgramController controller(folder);
    auto chapter = std::make_unique<Chapter>();
    chapter->SetPath(folder + QStringLiteral("Bench.chp"));
    for (int i = 0; i < kCards; ++i) {
        platform::CMetaDraw canvas;
        auto card = chapter->NewCard();
        if (!bench::buildCard(*card, canvas, i, 10, 4)) {
            std::fprintf(stderr, "could not build card %d\n", i);
            return 1;
        }
        chapter->InsertCard(card, nullptr, 2);
    }
    Chapter &shown = *controller.chapters().AddChapter(std::move(chapter));
    const QList<Card *> cards = cardpictures::liveCards(shown);

    const double baseline = medianMs([&] {
        platform::CMetaDraw canvas;
        for (Card *card : cards) {
            cardpictures::DrawCard(*card, canvas);
            const QImage image = platform::canvas::Renderer::renderImage(canvas.drawing(), canvas.drawing().allHandles());
            if (image.isNull())
                std::fprintf(stderr, "a card rendered nothing\n");
        }
    }, 3);

    // What an export must do at least: the same card rendered, the same
    // JPEG encoded and the same page built, both written as plain files,
    // and one sync of the file system at the end.
    const QString plain = folder + QStringLiteral("plain/");
    QDir().mkpath(plain);
    const double written = medianMs([&] {
        platform::CMetaDraw canvas;
        int k = 0;
        for (Card *card : cards) {
            ++k;
            cardpictures::DrawCard(*card, canvas);
            const QImage image = platform::canvas::Renderer::renderImage(canvas.drawing(), canvas.drawing().allHandles());
            const QByteArray jpeg = platform::canvas::pictureformat::encodeJpeg(image);
            const QByteArray page = exportpages::buildPage(exportpages::defaultPageSettings(), exportpages::chapterTitle(shown.GetPath()),
                                                           card->DisplayTitle(), QStringLiteral("Bench"), k, k == kCards);
            for (const auto &[name, bytes] : {std::pair{exportpages::pictureFileName(QStringLiteral("Bench"), k), jpeg},
                                              std::pair{exportpages::pageFileName(QStringLiteral("Bench"), k), page}}) {
                QFile file(plain + name);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    std::fprintf(stderr, "a plain file could not be written\n");
            }
        }
        const int dir = ::open(QFile::encodeName(plain).constData(), O_RDONLY | O_DIRECTORY);
        ::syncfs(dir);
        ::close(dir);
    }, 3);

    // Each run into a folder of its own (an export into one that holds its
    // files would ask first) and with every card drawn anew, as the
    // baselines draw them.
    cardpictures::DrawnCards drawn;
    DlgExportCenter exporter(controller.chapters(), controller.flags(), drawn, exportpages::defaultPageSettings());
    exporter.refreshChapters();
    int run = 0;
    const double exported = medianMs([&] {
        const QString out = folder + QStringLiteral("out%1/").arg(++run);
        QDir().mkpath(out);
        exporter.destination->setText(out + QStringLiteral("Bench.htm"));
        drawn.clear();
        exporter.ExportChapter();
    }, 3);

    // What printing must do at least: each card drawn, fitted into the
    // page's printable area and painted onto its own page of one PDF.
    const double painted = medianMs([&] {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(folder + QStringLiteral("plain.pdf"));
        const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
        pdf.setFullPage(true);
        QPainter painter;
        platform::CMetaDraw canvas;
        for (Card *card : cards) {
            cardpictures::DrawCard(*card, canvas);
            platform::canvas::Bounds source;
            if (!canvas.drawing().unionBounds(canvas.drawing().allHandles(), source) || source.width() <= 0
                || source.height() <= 0)
                continue;
            if (!painter.isActive() ? !painter.begin(&pdf) : !pdf.newPage())
                std::fprintf(stderr, "the plain PDF could not be written\n");
            painter.save();
            painter.translate(area.topLeft());
            platform::canvas::RenderOptions options;
            options.source = source;
            options.zoom = std::min(double(area.width()) / source.width(), double(area.height()) / source.height());
            platform::canvas::Renderer::render(canvas.drawing(), painter, options);
            painter.restore();
        }
        painter.end();
    }, 3);

    DlgPrintCenter printer(controller.chapters(), controller.flags(), drawn);
    printer.ShowForChapter(shown.GetPath(), 1, 1);
    printer.hide();
    printer.singlePage->setChecked(false);
    const double printed = medianMs([&] {
        drawn.clear();
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(folder + QStringLiteral("bench.pdf"));
        printer.printTo(pdf);
    }, 3);

    std::printf("%d cards of ten ideas each\n", kCards);
    printRatio("render each card once into a QImage (per card)", baseline / kCards, baseline / kCards);
    std::printf("  baseline: each card drawn and rendered once into a QImage\n");
    printRatio("export the chapter as web pages (per card)", exported / kCards, written / kCards);
    std::printf("  baseline: each card rendered, its JPEG encoded and its page built, both written as plain files,\n"
                "  one sync of the file system at the end (%.2f ms per card)\n", written / kCards);
    printRatio("print one card per page to PDF (per card)", printed / kCards, painted / kCards);
    std::printf("  baseline: each card drawn, fitted into the printable area and painted onto its own page\n"
                "  of one PDF with Qt's painter alone (%.2f ms per card)\n", painted / kCards);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUILLARBOR_HOME", QDir(home.path()).absolutePath().toUtf8() + "/");
    QApplication app(argc, argv); // the idea text capture renders rich text
    const bench::ScopedCardModel services;
    bench::ScopedSilentUi ui;
    int rc = 0;
    {
        ScopedIdeaTextCapture capture;
        rc = run(QDir(home.path()).absolutePath() + u'/');
    }
    return rc;
}
