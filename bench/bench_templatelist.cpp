// Loading a template list of 100 entries, each a card picture carrying a
// 20-idea card record, against the plain drawing load of the same bytes in
// the same run (the caps the list reader adds must stay cheap), and the
// expansion of one entry into a card. The goal is a load under 200 ms.
#include "BenchRatio.h"
#include "BenchWorkload.h"
#include "controller/ProgramUiServices.h"
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "model/TCard.h"
#include "model/TemplateList.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>

using namespace platform::canvas;

namespace {

// The record of a card of `ideas` ideas made through the model, as the
// Template Cards window keeps it.
QString cardRecord(int ideas)
{
    Card card;
    platform::CMetaDraw scratch;
    if (!bench::buildCard(card, scratch, 0, ideas, 5)) {
        std::fprintf(stderr, "could not build a card on the canvas\n");
        std::exit(1);
    }
    TCard tcard;
    tcard.CopyFromCard(card);
    QString out;
    tcard.WriteXml(out);
    return tcard.CardText();
}

QByteArray listBytes(int entries, const QString &record)
{
    platform::CMetaDraw list;
    platform::CMetaDraw source;
    source.AddObject(kTypeEllipse, 10, 10, 140, 90);
    QByteArray png;
    source.SetCurrentHandle(kWholeDrawing);
    source.SaveObjects(png, kSaveAll, kFormatPng);
    for (int n = 0; n < entries; ++n) {
        list.LoadObjects(png, kLoadInsert, kFormatPng);
        list.AddObject(kAddPicture, 5, 100 * n + 5, 145, 100 * n + 95);
        list.SetObjectData(templatelist::kTempType, templatelist::kPngOfTCard);
        list.SetObjectData(templatelist::kUidOfTCard, QStringLiteral("1-%1").arg(n));
        list.SetObjectData(templatelist::kCardXml, record);
    }
    QByteArray bytes;
    list.SetCurrentHandle(kWholeDrawing);
    list.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    TestModelServices services;
    const ModelServices installed = ModelServices::Install(services.All());
    ScopedIdeaTextCapture capture;
    ProgramUiServices ui; // the expansion tells the learner it draws the texts
    platform::UiServices *before = platform::UiServices::setInstance(&ui);
    const QString record = cardRecord(20);
    const QByteArray bytes = listBytes(100, record);
    std::printf("a list of 100 entries: %lld bytes, %lld code units of card record each\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(record.size()));

    const double baseline = medianMs([&] {
        platform::CMetaDraw canvas;
        canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing);
    });
    const double list = medianMs([&] {
        platform::CMetaDraw canvas;
        templatelist::Read(canvas, bytes);
    });
    const double expand = medianMs([&] {
        Card card;
        platform::CMetaDraw canvas;
        card.CreateFromTemplateXml(canvas, record, 5, 5);
    });
    printRatio("plain drawing load (baseline)", baseline, baseline);
    printRatio("template list load, 100 x 20 ideas (goal < 200 ms)", list, baseline);
    printRatio("one entry expanded into a card", expand, baseline);
    platform::UiServices::setInstance(before);
    return 0;
}
