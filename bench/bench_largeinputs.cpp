// Large inputs where Qt does most of the work, so that the work counts the
// tests check cannot see all of it: each case runs at two sizes, and the
// larger one is reported as a ratio to the smaller, measured in the same run.
// Linear work gives about the ratio of the sizes.
// - the splash window's shape from a noisy bitmap (a region of many runs);
// - the measure of an idea text of many paragraphs (Qt lays them out);
// - a tree list filled with redraw off, expanded and selected, then shown.
#include "BenchRatio.h"
#include "controller/CSplashScreenEx.h"
#include "platform/widgets/DlgOffscreenCapture.h"
#include "platform/treelist/CTList.h"
#include "tests/support/ChapterTreeRows.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QImage noisyBitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    for (int y = 0; y < height; ++y)
        for (int x = y % 2; x < width; x += 2)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

double regionMs(int height)
{
    const QImage image = noisyBitmap(2000, height);
    return medianMs([&] { benchmark::DoNotOptimize(CSplashScreenEx::regionFromBitmap(image, qRgb(255, 0, 255))); }, 3);
}

double measureMs(int paragraphs)
{
    QString rtf = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 ");
    for (int i = 0; i < paragraphs; ++i)
        rtf += QStringLiteral("line %1\\par ").arg(i % 10);
    rtf += u'}';
    DlgOffscreenCapture capture{DlgOffscreenCapture::Settings{}};
    return medianMs(
        [&] {
            DlgOffscreenCapture::IdeaLook look;
            look.text = rtf;
            platform::COLORREF background = 0;
            benchmark::DoNotOptimize(capture.RenderIdeaText(look, background));
        },
        3);
}

double fillMs(int chapters)
{
    platform::CTList list;
    list.resize(300, 400);
    list.show();
    return medianMs(
        [&] {
            list.setRedraw(false);
            list.clear();
            testenv::addChapterRows(list, chapters);
            list.setRedraw(true);
            QApplication::processEvents();
        },
        3);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    printRatio("splash region, 2000x1500 / 2000x375 (linear: ~4)", regionMs(1500), regionMs(375));
    printRatio("measure 100,000 paragraphs / 25,000 (linear: ~4)", measureMs(100000), measureMs(25000));
    printRatio("tree list fill 20,200 rows / 5,050 (linear: ~4)", fillMs(200), fillMs(50));
    return 0;
}
