// Reading and writing a 200 KB idea RTF text, against copying the same text:
// the ratio says what the rich-text layer costs over just moving the bytes.
#include "BenchRatio.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Paragraphs of mixed formatting as the editor writes them, up to `units`.
QString makeRtf(qsizetype units)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                                 "{\\f1\\froman\\fcharset0 Times New Roman;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                                 "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    int i = 0;
    while (rtf.size() < units) {
        rtf += QStringLiteral("Paragraph %1 holds \\b bold\\b0 , \\i italic\\i0  and \\cf1 red\\cf0  words, "
                              "caf\\'e9 and \\f1\\fs24 another face\\f0\\fs20  with a tab\\tab here\\par\r\n")
                   .arg(i++);
        if (i % 10 == 0)
            rtf += QStringLiteral("\\pard\\qc centred line\\par\r\n\\pard ");
    }
    return rtf + u'}';
}

const qsizetype k200KB = 100 * 1024; // code units of two bytes

void BM_Read(benchmark::State &state)
{
    const QString rtf = makeRtf(k200KB);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::richedit::RtfReader().read(rtf));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State &state)
{
    auto doc = platform::richedit::RtfReader().read(makeRtf(k200KB));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::richedit::RtfWriter().write(*doc));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

QString copyOf(const QString &text)
{
    return QString(text.constData(), text.size()); // a deep copy, as a baseline
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const QString rtf = makeRtf(k200KB);
    auto doc = platform::richedit::RtfReader().read(rtf);
    const double copy = medianMs([&] { benchmark::DoNotOptimize(copyOf(rtf)); }, 21);
    const double read = medianMs([&] { benchmark::DoNotOptimize(platform::richedit::RtfReader().read(rtf)); }, 7);
    const double write = medianMs([&] { benchmark::DoNotOptimize(platform::richedit::RtfWriter().write(*doc)); }, 7);
    const QString twice = makeRtf(2 * k200KB);
    const double readTwice = medianMs([&] { benchmark::DoNotOptimize(platform::richedit::RtfReader().read(twice)); }, 5);
    std::printf("text: %lld bytes, %d paragraphs\n", qint64(rtf.size()) * 2, doc->blockCount());
    std::printf("copy 200 KB (baseline): %.4f ms\n", copy);
    printRatio("read 200 KB RTF into a document / copy", read, copy);
    printRatio("write the document as RTF / copy", write, copy);
    printRatio("read 400 KB / read 200 KB (linear: about 2)", readTwice, read);
    return 0;
}
