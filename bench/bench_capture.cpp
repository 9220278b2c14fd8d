// The capture tool's hand-over at its sizes, each as a ratio to a baseline
// measured in the same run:
// - reading 50 records of 1 MB of RTF into card plans (no canvas work),
//   against 10 such records (linear: ~5) and against one plain pass over the
//   same bytes;
// - writing the record of a tree of 200 filled boxes with every text
//   measured, against 50 boxes (linear: ~4) and against measuring the 200
//   texts alone.
#include "BenchRatio.h"
#include "capture/PickwellTree.h"
#include "platform/widgets/DlgOffscreenCapture.h"
#include "model/CapturedCard.h"
#include "platform/canvas/CMetaDraw.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QByteArray handOverFile(int records, int rtfBytes)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi ");
    while (rtf.size() < rtfBytes - 1)
        rtf += QStringLiteral("gathered words </RTF> & more \\par ");
    rtf.truncate(rtfBytes - 1);
    rtf += u'}';
    QByteArray bytes;
    for (int r = 0; r < records; ++r) {
        CapturedCardRecord card;
        card.chapterName = QStringLiteral("/notes/Biology.chp");
        card.maxCx = 150;
        card.maxCy = 40;
        CapturedIdeaRecord idea;
        idea.ideaId = 1;
        idea.xPos = 1;
        idea.yPos = 1;
        idea.rtf = rtf;
        card.ideas.push_back(idea);
        bytes += card.toFileBytes();
    }
    return bytes;
}

double parseMs(const QByteArray &bytes)
{
    return medianMs([&] { benchmark::DoNotOptimize(capturedcard::parse(bytes)); }, 3);
}

double scanMs(const QByteArray &bytes)
{
    return medianMs([&] { benchmark::DoNotOptimize(bytes.count('<')); }, 3);
}

QString boxText(int n)
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Idea number %1 of the card\\par}").arg(n);
}

// A tree of `boxes` filled boxes: the root and its children in row 2.
struct FilledTree
{
    platform::CMetaDraw canvas;
    PickwellTree tree{canvas};
    int root = 0;

    explicit FilledTree(int boxes)
    {
        root = tree.ClearCard();
        tree.UpdateIdeaAndGrow(root, boxText(0));
        for (int n = 1; n < boxes; ++n)
            tree.UpdateIdeaAndGrow(tree.FindEmptyChild(root), boxText(n));
    }
};

double serialiseMs(int boxes, DlgOffscreenCapture &measurer)
{
    FilledTree filled(boxes);
    return medianMs(
        [&] {
            benchmark::DoNotOptimize(filled.tree.serialise(filled.root, [&](const QString &rtf, int &w, int &h) {
                measurer.SetRtfAndMeasure(rtf, w, h);
            }));
        },
        3);
}

double measureOnlyMs(int boxes, DlgOffscreenCapture &measurer)
{
    return medianMs(
        [&] {
            for (int n = 0; n < boxes; ++n) {
                int w = 0, h = 0;
                measurer.SetRtfAndMeasure(boxText(n), w, h);
                benchmark::DoNotOptimize(w + h);
            }
        },
        3);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray fifty = handOverFile(50, 1 << 20);
    const QByteArray ten = handOverFile(10, 1 << 20);
    const double parseFifty = parseMs(fifty);
    printRatio("parse 50 records of 1 MB / 10 records (linear: ~5)", parseFifty, parseMs(ten));
    printRatio("parse 50 records of 1 MB / one pass over the bytes", parseFifty, scanMs(fifty));

    DlgOffscreenCapture measurer{DlgOffscreenCapture::Settings{}};
    const double twoHundred = serialiseMs(200, measurer);
    printRatio("serialise 200 measured boxes / 50 boxes (linear: ~4)", twoHundred, serialiseMs(50, measurer));
    printRatio("serialise 200 measured boxes / measuring them alone", twoHundred, measureOnlyMs(200, measurer));
    return 0;
}
