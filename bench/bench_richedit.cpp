// Reading and writing a 200 KB idea RTF text, against copying the same text:
// the ratio says what the rich-text layer costs over just moving the bytes.
//
// A read is split into its parts by timing the same text three ways: into
// a document that is laid out as the control shows it, into a plain
// document that nothing lays out (our parsing and Qt's insertion), and Qt's
// insertion alone (the finished document's blocks and runs inserted again
// into a fresh plain document, one call a block and a run, as the reader
// makes them). Our parsing is the second less the third; layout is the
// first less the second.
//
// A long text is read and laid out at 200 KB and at 400 KB: the growth is
// printed raw and against the growth of Qt's insertion of the same blocks
// and runs (the same memory work without our parsing and without layout).
//
// Tables are read at 1,500, 3,000 and 6,000 rows: linear reading doubles
// the time with the rows.
#include "BenchRatio.h"
#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

using platform::richedit::RichTextDocument;
using platform::richedit::RtfReader;
using platform::richedit::RtfWriter;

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

// A table of `rows` rows of three cells, as Rich Edit writes one.
QString makeTable(int rows)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    for (int r = 0; r < rows; ++r)
        rtf += QStringLiteral("\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl row %1\\cell \\b two\\b0\\cell three\\cell\\row\r\n")
                   .arg(r);
    return rtf + QStringLiteral("\\pard after\\par\r\n}");
}

const qsizetype k200KB = 100 * 1024; // code units of two bytes

// What the control does: read, then lay out at its width.
void readAndLayOut(const QString &rtf)
{
    RichTextDocument doc;
    doc.setTextWidth(400);
    RtfReader().readInto(doc, rtf);
    benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
}

void readPlain(const QString &rtf)
{
    QTextDocument doc;
    RtfReader().readInto(doc, rtf);
    benchmark::DoNotOptimize(doc.characterCount());
}

// Qt's part of a read: the same blocks and runs inserted into a fresh plain
// document, in one edit block as the reader does.
void insertAgain(const QTextDocument &source)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    bool first = true;
    for (QTextBlock b = source.begin(); b.isValid(); b = b.next()) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.setBlockFormat(b.blockFormat());
        cursor.setBlockCharFormat(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            cursor.insertText(it.fragment().text(), it.fragment().charFormat());
    }
    cursor.endEditBlock();
    benchmark::DoNotOptimize(doc.characterCount());
}

void BM_Read(benchmark::State &state)
{
    const QString rtf = makeRtf(k200KB);
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfReader().read(rtf));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State &state)
{
    auto doc = RtfReader().read(makeRtf(k200KB));
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfWriter().write(*doc));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

void BM_ReadTable(benchmark::State &state)
{
    const QString rtf = makeTable(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfReader().read(rtf));
}
BENCHMARK(BM_ReadTable)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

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
    auto doc = RtfReader().read(rtf);
    const double copy = medianMs([&] { benchmark::DoNotOptimize(copyOf(rtf)); }, 21);
    const double read = medianMs([&] { benchmark::DoNotOptimize(RtfReader().read(rtf)); }, 7);
    const double write = medianMs([&] { benchmark::DoNotOptimize(RtfWriter().write(*doc)); }, 7);
    const QString twice = makeRtf(2 * k200KB);
    const double readTwice = medianMs([&] { benchmark::DoNotOptimize(RtfReader().read(twice)); }, 5);
    std::printf("text: %lld bytes, %d paragraphs\n", qint64(rtf.size()) * 2, doc->blockCount());
    std::printf("copy 200 KB (baseline): %.4f ms\n", copy);
    printRatio("read 200 KB RTF into a document / copy of the text", read, copy);
    printRatio("write the document as RTF / copy of the text", write, copy);
    printRatio("read 400 KB / read 200 KB (linear: about 2)", readTwice, read);
    const double plainOnce = medianMs([&] { readPlain(rtf); }, 7);
    const double plainTwice = medianMs([&] { readPlain(twice); }, 5);
    printRatio("without layout: read 400 KB / read 200 KB", plainTwice, plainOnce);

    // The parts of a read.
    const double shown = medianMs([&] { readAndLayOut(rtf); }, 7);
    const double plain = medianMs([&] { readPlain(rtf); }, 7);
    const double qtInsert = medianMs([&] { insertAgain(*doc); }, 7);
    const double ours = std::max(0.0, plain - qtInsert);
    std::printf("read and lay out 200 KB: %.2f ms = our parsing %.2f ms (%.0f%%) + Qt's insertion %.2f ms (%.0f%%)"
                " + layout %.2f ms (%.0f%%)\n",
                shown, ours, 100 * ours / shown, qtInsert, 100 * qtInsert / shown, shown - plain,
                100 * (shown - plain) / shown);

    // A long text shown: read and laid out at twice the size.
    const double shownTwice = medianMs([&] { readAndLayOut(twice); }, 5);
    auto docTwice = RtfReader().read(twice);
    const double qtInsertTwice = medianMs([&] { insertAgain(*docTwice); }, 5);
    printRatio("read and lay out 400 KB / 200 KB (linear: about 2)", shownTwice, shown);
    printRatio("Qt's insertion alone 400 KB / 200 KB (the baseline)", qtInsertTwice, qtInsert);
    std::printf("growth per byte of read and lay out against the baseline's: %.2f (linear: about 1)\n",
                qtInsert > 0 && shown > 0 ? (shownTwice / shown) / (qtInsertTwice / qtInsert) : 0.0);

    // Tables: time against rows.
    double previous = 0;
    for (int rows : {1500, 3000, 6000}) {
        const QString table = makeTable(rows);
        const double ms = medianMs([&] { benchmark::DoNotOptimize(RtfReader().read(table)); }, 3);
        std::printf("read a table of %4d rows: %8.2f ms", rows, ms);
        if (previous > 0)
            std::printf("   twice the rows / half: %.2f (linear: about 2)", ms / previous);
        std::printf("\n");
        previous = ms;
    }
    return 0;
}
