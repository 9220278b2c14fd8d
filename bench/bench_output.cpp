// What exporting and printing a chapter cost per card: a 100-card chapter
// (each card ten ideas with texts and the arrows between them) exported as
// web pages with JPEG pictures, and printed one card per page to PDF, each
// against rendering the same cards once into a QImage (the card drawn on a
// canvas and rasterised at zoom 1). The target is within 3 times that
// baseline.
#include "BenchRatio.h"
#include "BenchSilentUi.h"
#include "BenchWorkload.h"
#include "controller/ProgramController.h"
#include "editor/IdeaTextCapture.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/UiServices.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestModelServices.h"
#include "tools/CardPictures.h"
#include "tools/DlgExportCenter.h"
#include "tools/DlgPrintCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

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
    Chapter &shown = *controller.AddChapter(std::move(chapter));
    const QList<Card *> cards = cardpictures::LiveCards(shown);

    const double baseline = medianMs([&] {
        platform::CMetaDraw canvas;
        for (Card *card : cards) {
            cardpictures::DrawCard(*card, canvas);
            const QImage image = platform::canvas::Renderer::renderImage(canvas.drawing(), canvas.drawing().allHandles());
            if (image.isNull())
                std::fprintf(stderr, "a card rendered nothing\n");
        }
    }, 3);

    DlgExportCenter exporter(controller, exportpages::DefaultPageSettings());
    exporter.RefreshChapters();
    const QString out = folder + QStringLiteral("out/");
    QDir().mkpath(out);
    exporter.destination->setText(out + QStringLiteral("Bench.htm"));
    const double exported = medianMs([&] { exporter.ExportChapter(); }, 3);

    DlgPrintCenter printer(controller);
    printer.ShowForChapter(shown.GetPath(), 1, 1);
    printer.hide();
    printer.singlePage->setChecked(false);
    const double printed = medianMs([&] {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(folder + QStringLiteral("bench.pdf"));
        printer.PrintTo(pdf);
    }, 3);

    std::printf("%d cards of ten ideas each\n", kCards);
    printRatio("render each card once into a QImage (per card)", baseline / kCards, baseline / kCards);
    printRatio("export the chapter as web pages (per card)", exported / kCards, baseline / kCards);
    printRatio("print one card per page to PDF (per card)", printed / kCards, baseline / kCards);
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
    TestModelServices services;
    services.settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
    services.settings.TextNewIdeaTextSize = 12;
    const ModelServices formerModel = ModelServices::Install(services.All());
    TestCardServices cardServices;
    const CardServices formerCard = CardServices::Install(cardServices.All());
    bench::ScopedSilentUi ui;
    int rc = 0;
    {
        ScopedIdeaTextCapture capture;
        rc = run(QDir(home.path()).absolutePath() + u'/');
    }
    CardServices::Install(formerCard);
    ModelServices::Install(formerModel);
    return rc;
}
