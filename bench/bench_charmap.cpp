// Opening the character map "Add Symbol" with every installed font listed
// and every face's mark worked out (each font file's table directory read
// once), as a ratio to showing a plain list box of the same families, the
// least any such window costs. The first opening
// pays for the marks; later ones find them kept. The goal is an opening
// under 300 ms; the time is printed beside the ratio.
#include "BenchRatio.h"
#include "editor/DlgAddSymbol.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Opens the map and shows every entry of its list, as a learner scrolling
// through it would make them be drawn.
double openMs(int runs)
{
    return medianMs(
        [] {
            DlgAddSymbol map(nullptr, LogFontW::ofFace(QStringLiteral("Arial"), 14), 0x2211);
            map.show();
            QApplication::processEvents();
            CFontCombo &fonts = *map.Fonts();
            for (int i = 0; i < fonts.count(); ++i)
                benchmark::DoNotOptimize(fonts.markOf(i));
        },
        runs);
}

// The baseline: a shown list box of every family, each entry's text read.
double plainListMs(int runs)
{
    return medianMs(
        [] {
            QComboBox box;
            box.addItems(QFontDatabase::families());
            box.show();
            QApplication::processEvents();
            for (int i = 0; i < box.count(); ++i)
                benchmark::DoNotOptimize(box.itemText(i));
        },
        runs);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double firstList = plainListMs(1);
    const double first = openMs(1);
    const double list = plainListMs(5);
    const double again = openMs(5);
    std::printf("%lld font families\n", static_cast<long long>(QFontDatabase::families().size()));
    printRatio("character map, first opening (marks worked out)", first, firstList);
    printRatio("character map, opened again", again, list);
    return 0;
}
