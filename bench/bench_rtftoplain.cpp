// RtfToPlainText on a large idea text: 200 KB of RTF holding 5000 control
// words, against a plain copy of the same text as the baseline. The figure to
// read are the counters "xCopy" (the conversion's time as a multiple of a
// memory copy) and "xScan" (as a multiple of one pass over every code unit).
#include "model/RtfToPlainText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

QString largeRtf()
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}\r\n"
                                 "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs20 ");
    int words = 0;
    const QString filler = QStringLiteral("Light turns into sugar in the leaf. ");
    while (rtf.size() < 200 * 1024 - 64) {
        rtf += (words % 2 == 0) ? QStringLiteral("\\b ") : QStringLiteral("\\b0 ");
        ++words;
        rtf += filler;
        if (words % 50 == 0)
            rtf += QStringLiteral("\\par\r\n");
    }
    rtf += QStringLiteral("\\par\r\n}\r\n");
    std::printf("input: %lld code units, %d control words\n", static_cast<long long>(rtf.size()), words);
    return rtf;
}

const QString &input()
{
    static const QString rtf = largeRtf();
    return rtf;
}

double g_copySeconds = 0;

void BM_PlainCopy(benchmark::State &state)
{
    const QString &rtf = input();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QString copy(rtf.constData(), rtf.size()); // a deep copy, not a shared one
        benchmark::DoNotOptimize(copy.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_copySeconds = total / double(state.iterations());
    state.counters["ms"] = g_copySeconds * 1000;
    state.SetBytesProcessed(state.iterations() * rtf.size() * 2);
}
BENCHMARK(BM_PlainCopy);

double g_scanSeconds = 0;

// A second baseline closer to the conversion's work: one pass that looks at
// every code unit and appends it to a new text.
void BM_CharByCharCopy(benchmark::State &state)
{
    const QString &rtf = input();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QString copy;
        copy.reserve(rtf.size());
        for (const QChar c : rtf)
            if (c != u'\\')
                copy.append(c);
        benchmark::DoNotOptimize(copy.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_scanSeconds = total / double(state.iterations());
    state.counters["ms"] = g_scanSeconds * 1000;
}
BENCHMARK(BM_CharByCharCopy);

void BM_RtfToPlainText(benchmark::State &state)
{
    const QString &rtf = input();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QString plain = RtfToPlainText(rtf);
        benchmark::DoNotOptimize(plain.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double each = total / double(state.iterations());
    state.counters["ms"] = each * 1000;
    if (g_copySeconds > 0)
        state.counters["xCopy"] = each / g_copySeconds;
    if (g_scanSeconds > 0)
        state.counters["xScan"] = each / g_scanSeconds;
    state.SetBytesProcessed(state.iterations() * rtf.size() * 2);
}
BENCHMARK(BM_RtfToPlainText);

} // namespace

BENCHMARK_MAIN();
