// What the learner waits for when the Knowledge Tree is filled: 10 chapters
// of 2,000 cards (20,010 rows), from the open chapters to a repainted window
// (target under 200 ms). The baseline, measured in the same run, shows the
// same rows (texts, data, icons, with their nesting) through Qt's own
// QStandardItemModel in a plain QTreeView: what the toolkit itself needs to
// show that many rows, without walking any chapter.
#include "BenchRatio.h"
#include "BenchTreeViews.h"
#include "controller/ProgramController.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/treelist/CTList.h"
#include "tests/support/TestModelServices.h"
#include "tools/DlgKnowledgeTree.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kChapters = 10;
constexpr int kCardsPerChapter = 2000;

using bench::settle;

// Cards nest as learners build them: a run of sub-cards under every ninth.
void addChapters(ProgramController &pc)
{
    for (int c = 0; c < kChapters; ++c) {
        auto chapter = std::make_unique<Chapter>();
        chapter->SetPath(QStringLiteral("/home/learner/Chapter %1.chp").arg(c));
        CompUID parent;
        for (int k = 0; k < kCardsPerChapter; ++k) {
            auto card = chapter->NewCard();
            card->SetTitle(QStringLiteral("Card %1 of chapter %2").arg(k).arg(c));
            if (k % 9 != 0)
                card->setParentUID(parent);
            parent = card->GetUID();
            chapter->InsertCard(card, nullptr, 2);
        }
        pc.chapters().AddChapter(std::move(chapter));
    }
}

void fillBaseline(QTreeView &view, QStandardItemModel &model, const QList<ChapterRegistry::TreeRow> &rows,
                  const QIcon &icon)
{
    view.setUpdatesEnabled(false);
    model.clear();
    std::vector<QStandardItem *> items;
    items.reserve(std::size_t(rows.size()));
    for (const auto &row : rows) {
        auto *item = new QStandardItem(icon, row.text);
        item->setData(row.uid, Qt::UserRole);
        if (row.parent < 0) {
            model.appendRow(item);
            view.setExpanded(item->index(), true);
        }
        else
            items[std::size_t(row.parent)]->appendRow(item);
        items.push_back(item);
    }
    view.setUpdatesEnabled(true);
    settle(view);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    TestModelServices services;
    ModelServices::Install(services.All());
    {
        ProgramController pc(home.path() + u'/');
        addChapters(pc);

        DlgKnowledgeTree tree(pc.jobs(), pc, pc, pc);
        tree.resize(400, 800);
        tree.show();
        // The chapters open, as a learner works: refills keep them expanded.
        tree.Fill();
        for (int row = 0; row < tree.List().rowCount(); ++row)
            if (tree.List().parentRow(row) < 0)
                tree.List().setExpanded(row, true);
        const double fillMs = medianMs([&] {
            tree.Fill();
            settle(tree);
        });

        const QList<ChapterRegistry::TreeRow> rows = pc.chapters().knowledgeTreeRows();
        const QIcon icon = bench::rowIcon();
        bench::BaselineTree base;
        const double baseMs = medianMs([&] { fillBaseline(base.view, base.model, rows, icon); });

        printRatio("fill the Knowledge Tree, 20,010 rows / QStandardItemModel", fillMs, baseMs);
        std::printf("%-48s %10.2f ms   %s (target under 200 ms)\n", "", fillMs, fillMs < 200 ? "met" : "MISSED");
        const double rowsMs = medianMs([&] { benchmark::DoNotOptimize(pc.chapters().knowledgeTreeRows()); }, 9);
        std::printf("%-48s %10.2f ms   (of which the rows from the chapters)\n", "", rowsMs);
    }
    ModelServices::Install({});
    return 0;
}
