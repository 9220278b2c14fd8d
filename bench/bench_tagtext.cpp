// Reading a large tag-text document element by element, against a plain
// vectorised scan of the same text for "<", at two sizes to show that
// reading stays linear: once as views into the text, as readers that only
// look do, and once unescaped into strings. And a text shaped as a chapter
// is (card records whose drawings, long runs without "<", are most of the
// units), read record by record as the chapter reader does, gathering where
// each "<" of a record stands: what is left of the search for "<" there,
// against the same plain scan; and the same with the text coming in a part
// at a time, as a chapter file is read.
#include "BenchRatio.h"
#include "model/TagText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

QString makeDocument(qsizetype units)
{
    QString doc;
    doc.reserve(units + 256);
    QString value = QStringLiteral("some text of a card &a with an escape ");
    int i = 0;
    while (doc.size() < units) {
        XmlWriteInt(QStringLiteral("IntervalIndex"), i % 12, doc);
        XmlWriteElement(QStringLiteral("Title"), value, doc);
        XmlWriteUInt(QStringLiteral("tNextTest"), 1700000000u + std::uint32_t(i), doc);
        doc += QStringLiteral("\r\n");
        ++i;
    }
    return doc;
}

// Card records as a chapter holds them: a few short elements, then a
// drawing of some thousand units without "<" (its length varies, as
// drawings do, so no scan meets the same alignment each time).
QString makeChapterText(qsizetype units)
{
    QString doc;
    doc.reserve(units + 65536);
    int i = 0;
    while (doc.size() < units) {
        doc += u"\r\n<Card>";
        for (int o = 0; o < 6; ++o)
            XmlWriteElement(QStringLiteral("O"), QStringLiteral("<IdeaText>an idea &a its text</IdeaText>"), doc);
        XmlWriteUInt(QStringLiteral("UID1"), std::uint32_t(i), doc);
        XmlWriteText(QStringLiteral("Title"), QStringLiteral("Card %1").arg(i), doc);
        doc += u"\r\n<MetaDrawBinaryData>E";
        doc += QString(12000 + (i * 977) % 9000, QChar(u'\x4e2d'));
        doc += u"</MetaDrawBinaryData>\r\n</Card>\r\n";
        ++i;
    }
    return doc;
}

// As the chapter reader goes through records: each one's end found, and
// every "<" inside it noted for the card's own reader.
std::size_t readRecords(const QString &doc)
{
    qsizetype pos = 0, next = 0;
    QStringView tag, value;
    TagMarkList marks;
    std::size_t total = 0;
    while (XmlNextElement(doc, pos, tag, value, next, marks)) {
        total += marks.positions.size();
        pos = next;
    }
    return total;
}

// The same as the chapter reader meets the text of a file it reads a part
// of 128 Ki units at a time: a record that runs over the end of what is in
// is looked for again once the next part is, going on where it stopped.
std::size_t readRecordsInParts(const QString &doc)
{
    constexpr qsizetype kPart = qsizetype(1) << 17;
    QStringView in(doc.constData(), std::min(doc.size(), kPart));
    qsizetype pos = 0, next = 0;
    QStringView tag, value;
    TagMarkList marks;
    std::size_t total = 0;
    for (;;) {
        if (!xmlNextElementInGrowingText(in, pos, tag, value, next, marks)) {
            if (in.size() == doc.size())
                break;
            in = QStringView(doc.constData(), std::min(doc.size(), in.size() + kPart));
            continue;
        }
        total += marks.positions.size();
        pos = next;
    }
    return total;
}

// Walks every element with the values as `Text`: a QString, which copies
// (unescaped when `unescape` says so), or a QStringView into the text.
template <class Text, class... Unescape>
std::size_t readElements(const QString &doc, Unescape... unescape)
{
    qsizetype pos = 0, next = 0;
    Text tag, value;
    std::size_t total = 0;
    while (XmlNextElement(doc, pos, tag, value, next, unescape...)) {
        total += std::size_t(value.size());
        pos = next;
    }
    return total;
}

std::size_t readAll(const QString &doc) { return readElements<QString>(doc, true); }

// As a reader that only looks does it: views into the text, no copies.
std::size_t readViews(const QString &doc) { return readElements<QStringView>(doc); }

// The baseline: a count of every "<", eight code units at a time. Any
// reader of tag text must at least find each one (every tag starts at one),
// and this finds them at the speed the processor goes through memory; a
// unit-by-unit loop would be a baseline several times too slow.
std::size_t plainScan(const QString &doc)
{
    const char16_t *const p = reinterpret_cast<const char16_t *>(doc.utf16());
    const qsizetype n = doc.size();
    std::size_t count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // Each lane counts its matches (a match compares to -1), summed before
    // any lane could pass 65,535.
    const __m128i lt = _mm_set1_epi16(short(u'<'));
    while (i + 8 <= n) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 8192 && i + 8 <= n; ++k, i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(units, lt));
        }
        alignas(16) std::uint16_t sums[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), lanes);
        for (std::uint16_t sum : sums)
            count += sum;
    }
#endif
    for (; i < n; ++i)
        count += p[i] == u'<';
    return count;
}

const qsizetype k50MB = 25 * 1024 * 1024; // code units

// One benchmark per way of going through a document that `Make` writes: the
// plain element text, or a chapter's text.
template <QString (*Make)(qsizetype), std::size_t (*Walk)(const QString &)>
void BM_Walk(benchmark::State &state)
{
    const QString doc = Make(qsizetype(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Walk(doc));
    state.SetBytesProcessed(state.iterations() * doc.size() * 2);
}
BENCHMARK(BM_Walk<makeDocument, readAll>)->Name("BM_ReadElements")->Arg(k50MB / 2)->Arg(k50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walk<makeDocument, readViews>)->Name("BM_ReadViews")->Arg(k50MB / 2)->Arg(k50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walk<makeDocument, plainScan>)->Name("BM_PlainScan")->Arg(k50MB / 2)->Arg(k50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walk<makeChapterText, readRecords>)->Name("BM_ReadChapterRecords")->Arg(k50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walk<makeChapterText, plainScan>)->Name("BM_PlainScanChapter")->Arg(k50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const QString half = makeDocument(k50MB / 2);
    const QString full = makeDocument(k50MB);
    // Each round times the baseline and the readers one after another and
    // takes its ratios within the round: on a busy machine the load changes
    // from round to round far more than inside one.
    const auto once = [](auto walk, const QString &doc) {
        return medianMs([&] { benchmark::DoNotOptimize(walk(doc)); }, 1);
    };
    const QString chapter = makeChapterText(k50MB);
    std::vector<double> scanMs, viewsMs, stringsMs, views, strings, viewsGrowth, stringsGrowth;
    std::vector<double> chapterScanMs, recordsMs, records, partsMs, parts;
    for (int round = 0; round < 9; ++round) {
        const double chapterScan = once(plainScan, chapter);
        const double recordsRead = once(readRecords, chapter);
        chapterScanMs.push_back(chapterScan);
        recordsMs.push_back(recordsRead);
        records.push_back(recordsRead / chapterScan);
        const double partsRead = once(readRecordsInParts, chapter);
        partsMs.push_back(partsRead);
        parts.push_back(partsRead / chapterScan);
        const double scan = once(plainScan, full);
        const double viewsFull = once(readViews, full), viewsHalf = once(readViews, half);
        const double readFull = once(readAll, full), readHalf = once(readAll, half);
        scanMs.push_back(scan);
        viewsMs.push_back(viewsFull);
        stringsMs.push_back(readFull);
        views.push_back(viewsFull / scan);
        strings.push_back(readFull / scan);
        viewsGrowth.push_back(viewsFull / viewsHalf);
        stringsGrowth.push_back(readFull / readHalf);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto print = [&](const char *what, const std::vector<double> &ms, const std::vector<double> &ratios) {
        const double ratio = median(ratios);
        printRatio(what, median(ms), median(ms) / ratio);
    };
    std::printf("medians of 9 rounds; scan of 50 MB %.2f ms\n", median(scanMs));
    std::printf("  baseline (plain scan): every \"<\" of the same text counted, eight units a compare, in one pass\n");
    print("read 50 MB as views / plain scan", viewsMs, views);
    print("read 50 MB unescaped into strings / plain scan", stringsMs, strings);
    print("views: 50 MB / 25 MB (linear: about 2)", viewsMs, viewsGrowth);
    print("strings: 50 MB / 25 MB (linear: about 2)", stringsMs, stringsGrowth);
    std::printf("a chapter's text of 50 MB, drawings most of it; plain scan of it %.2f ms\n", median(chapterScanMs));
    std::printf("  baseline: every \"<\" of the same chapter text counted, eight units a compare, in one pass\n");
    print("read its card records, marks kept / plain scan", recordsMs, records);
    print("the same, text coming in 128 Ki units at a time", partsMs, parts);
    return 0;
}
