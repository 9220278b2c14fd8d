// What the tree lists pay when the program fills, sorts and stores them, each
// beside a baseline measured in the same run: the same rows shown through
// Qt's own QStandardItemModel in a plain QTreeView (fills, sort), and a plain
// write or read of the same bytes (row file). Every figure includes the view's
// layout and one repaint of a shown window, as a learner sees it.
// - fill the Knowledge Tree with 10,000 rows (target under 100 ms);
// - fill Results and Operations with 5,000 rows of 14 columns (under 200 ms);
// - sort those 5,000 rows by a text column (under 50 ms);
// - save and load a 10,000-row row file (under 200 ms each);
// - read every selected row of 10,000 and of 20,000 (linear: about 2).
#include "BenchRatio.h"
#include "BenchTreeViews.h"
#include "platform/treelist/CTList.h"
#include "tools/TreeListRowFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>

using platform::CTList;

namespace {

constexpr int kChapters = 100;
constexpr int kCardsPerChapter = 99; // 10,000 rows with the chapter rows
constexpr int kResultRows = 5000;

using bench::settle;

// The thirteen cells after the leading column. The remainders keep the values plausible and
// repeating: row 40 gives "Chapter 3" (40 % 37), day 13 (1 + 40 % 28) and "10 Days 16 Hours",
// while the ids built from i alone stay unique.
QStringList resultCells(int i)
{
    return {QStringLiteral("Chapter %1").arg(i % 37),
            QStringLiteral("%1-chapter").arg(i % 37),
            QStringLiteral("Card title %1").arg(i % 500),
            QStringLiteral("%1-card").arg(i),
            QStringLiteral("The idea text of row %1, x^2 & more").arg(i),
            QStringLiteral("%1-idea").arg(i),
            QStringLiteral("<U>%1-assoc</U>").arg(i),
            QStringLiteral("2"),
            QStringLiteral("12/%1/2026 08:00").arg(1 + i % 28),
            QString::number(i % 12),
            QStringLiteral("%1 Days %2 Hours").arg(i % 30).arg(i % 24),
            QString::number(i % 100),
            QString::number(1700000000u + unsigned(i))};
}

// Each chapter's 99 cards hang in eleven chains of nine: a card whose k divides by 9 goes under
// the chapter, the others under the card before. So k = 0 to 8 reaches nine levels below the
// chapter, and k = 9 starts again at the first. The clear inside the timed part keeps a repeated
// run from piling its rows on the former ones.
void fillTree(CTList &tree, const QIcon &icon)
{
    tree.setRedraw(false);
    tree.clear();
    for (int c = 0; c < kChapters; ++c) {
        const int chapter = tree.addRow(QStringLiteral("Chapter %1   (/home/learner/Chapter %1.chp)").arg(c));
        tree.setRowIcon(chapter, icon);
        tree.setRowData(chapter, QStringLiteral("1700000000-%1").arg(c));
        int parent = chapter;
        for (int k = 0; k < kCardsPerChapter; ++k) {
            parent = tree.addRow(QStringLiteral("Card %1 of chapter %2").arg(k).arg(c), k % 9 == 0 ? chapter : parent);
            tree.setRowIcon(parent, icon);
            tree.setRowData(parent, QStringLiteral("1700000000-%1-%2").arg(c).arg(k));
        }
        // Only chapters are expanded here, as in the baseline; the two must open the same rows or
        // they would lay out different amounts.
        tree.setExpanded(chapter, true);
    }
    tree.setRedraw(true);
    settle(tree);
}

// Must build the same rows, texts, icons and nesting as fillTree, or the ratio means nothing. The
// ids go under Qt::UserRole, where fillTree uses setRowData. Items belong to the model once
// appended, so the clear at the start of the next run deletes them.
void fillTreeBaseline(QTreeView &view, QStandardItemModel &model, const QIcon &icon)
{
    view.setUpdatesEnabled(false);
    model.clear();
    for (int c = 0; c < kChapters; ++c) {
        auto *chapter = new QStandardItem(icon, QStringLiteral("Chapter %1   (/home/learner/Chapter %1.chp)").arg(c));
        chapter->setData(QStringLiteral("1700000000-%1").arg(c), Qt::UserRole);
        model.appendRow(chapter);
        QStandardItem *parent = chapter;
        for (int k = 0; k < kCardsPerChapter; ++k) {
            auto *card = new QStandardItem(icon, QStringLiteral("Card %1 of chapter %2").arg(k).arg(c));
            card->setData(QStringLiteral("1700000000-%1-%2").arg(c).arg(k), Qt::UserRole);
            (k % 9 == 0 ? chapter : parent)->appendRow(card);
            parent = card;
        }
        // The index is valid only because the chapter was appended to the model above; an item
        // outside a model has none.
        view.setExpanded(chapter->index(), true);
    }
    view.setUpdatesEnabled(true);
    settle(view);
}

// Columns, headers and hidden columns are set in each run, so their cost is part of the figure,
// not only that of the rows.
void fillResults(CTList &list)
{
    list.setRedraw(false);
    list.clear();
    list.setColumns(14);
    for (int k = 1; k < 14; ++k)
        list.setHeader(k, QStringLiteral("Column %1").arg(k));
    for (int k : {2, 4, 6, 7, 8, 13})
        list.setColumnHidden(k, true);
    for (int i = 0; i < kResultRows; ++i)
        list.addRow(resultCells(i));
    list.setRedraw(true);
    settle(list);
}

void fillResultsBaseline(QTreeView &view, QStandardItemModel &model)
{
    view.setUpdatesEnabled(false);
    model.clear();
    model.setColumnCount(14);
    for (int i = 0; i < kResultRows; ++i) {
        // The empty item takes column 0, so the thirteen cells land in columns 1 to 13 and the
        // idea text in column 5, the one sorted later.
        QList<QStandardItem *> items{new QStandardItem};
        for (const QString &cell : resultCells(i))
            items << new QStandardItem(cell);
        model.appendRow(items);
    }
    // clear() also took the model's columns away, so the column count and the hiding are set anew
    // in each run.
    for (int k : {2, 4, 6, 7, 8, 13})
        view.setColumnHidden(k, true);
    view.setUpdatesEnabled(true);
    settle(view);
}

// Prints the ratio and, for a target above 0, a second line with the verdict. The comparison is
// strict: exactly 100 ms against a target of 100 counts as missed.
void report(const char *what, double ms, double baseline, double targetMs)
{
    printRatio(what, ms, baseline);
    if (targetMs > 0)
        std::printf("%-48s %10.2f ms   %s (target under %.0f ms)\n", "", ms, ms < targetMs ? "met" : "MISSED", targetMs);
}

// Filling and selecting happen before the timing starts, so only the walk is measured. The loop
// asks for the count on each turn and for the row twice; if either call went through the whole
// selection, doubling the rows would make the time about four times as long instead of twice.
double selectedWalkMs(int rows)
{
    CTList list;
    for (int i = 0; i < rows; ++i)
        list.addRow(QString::number(i));
    list.selectAll();
    return medianMs([&] {
        long long sum = 0;
        for (int i = 0; i < list.selectedCount(); ++i) // as Results reads its selection back
            sum += list.cellText(list.selectedRow(i), 0).size() + list.selectedRow(i);
        benchmark::DoNotOptimize(sum);
    });
}

} // namespace

// The parts build on each other: the sort works on the rows that the last results fills left in
// the list and in the model, and the save writes the rows left in the tree. Moving or dropping a
// fill changes what the later figures measure.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QIcon icon = bench::rowIcon();

    CTList tree;
    tree.resize(400, 800);
    tree.show();
    bench::BaselineTree base;
    QTreeView &baseView = base.view;
    QStandardItemModel &baseModel = base.model;

    const double treeMs = medianMs([&] { fillTree(tree, icon); });
    const double treeBase = medianMs([&] { fillTreeBaseline(baseView, baseModel, icon); });
    report("fill 10,000 tree rows / QStandardItemModel", treeMs, treeBase, 100);

    CTList results;
    results.resize(1200, 800);
    results.show();
    // The view and model that stood beside the tree are used again for the results, now with a
    // header.
    baseView.setHeaderHidden(false);
    const double resultsMs = medianMs([&] { fillResults(results); });
    const double resultsBase = medianMs([&] { fillResultsBaseline(baseView, baseModel); });
    report("fill 5,000 rows of 14 cells / QStandardItemModel", resultsMs, resultsBase, 200);

    bool ascending = true;
    const double sortMs = medianMs([&] {
        results.setRedraw(false);
        // The direction flips before each sort, starting with descending, so no run is handed rows
        // already in the order it asks for. The baseline shares the flag and carries on from the
        // last direction.
        results.sortTopLevel(5, ascending = !ascending);
        results.setRedraw(true);
        settle(results);
    });
    const double sortBase = medianMs([&] {
        baseModel.sort(5, (ascending = !ascending) ? Qt::AscendingOrder : Qt::DescendingOrder);
        settle(baseView);
    });
    report("sort 5,000 rows / QStandardItemModel::sort", sortMs, sortBase, 50);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LLTree.ini"));
    const double saveMs = medianMs([&] { treelistrowfile::save(tree, path); });
    // The plain write truncates its target, so it gets a copy; the saved file stays as it is for
    // the load and the plain read below.
    QFile::copy(path, path + QStringLiteral(".copy"));
    QByteArray bytes;
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    const double writeBase = medianMs([&] {
        QFile f(path + QStringLiteral(".copy"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        // flush hands the bytes to the system without waiting for the disk, so this baseline has
        // no sync in it.
        f.flush();
        f.close();
    });
    report("save 10,000 rows / plain write of the bytes", saveMs, writeBase, 200);
    CTList loaded;
    const double loadMs = medianMs([&] {
        if (!treelistrowfile::load(loaded, path))
            std::printf("load failed\n");
    });
    const double readBase = medianMs([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    });
    report("load 10,000 rows / plain read of the bytes", loadMs, readBase, 200);
    std::printf("(the row file: %lld bytes; the atomic save also syncs it to the disk)\n", (long long)bytes.size());

    const double walk10 = selectedWalkMs(10000);
    const double walk20 = selectedWalkMs(20000);
    // Here the ratio of the two walks is the result, so there is no target and report leaves out
    // its second line.
    report("selected rows of 20,000 / of 10,000 (linear: ~2)", walk20, walk10, 0);
    return 0;
}
