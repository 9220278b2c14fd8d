// The scheduling services over 200,000 associations in open chapters, against
// the least any of them can do: one pass that reads the revision state of the
// same associations from a flat array (no chapters, cards or other objects to
// step over). The ratio is what the walk of the model costs on top of that;
// the baseline itself is the machine's memory speed.
#include "BenchRatio.h"
#include "controller/CardTreeRepair.h"
#include "controller/ProgramController.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/system/UiServices.h"

#include <QApplication>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr int kChapters = 4;
constexpr int kCardsPerChapter = 2500;
constexpr int kAssocsPerCard = 20; // and as many ideas between them

std::vector<Assoc *> fill(ProgramController &pc, std::uint32_t now)
{
    std::mt19937 random(11);
    std::vector<Assoc *> all;
    for (int h = 0; h < kChapters; ++h) {
        Chapter *chapter = pc.chapters().AddChapter(std::make_unique<Chapter>());
        for (int c = 0; c < kCardsPerChapter; ++c) {
            auto card = chapter->NewCard();
            for (int a = 0; a < kAssocsPerCard; ++a) {
                card->AddObject(std::make_unique<Idea>());
                auto assoc = std::make_unique<Assoc>();
                // A spread of a year around now; one in 20 never tested.
                assoc->setNextTest(random() % 20 == 0 ? 0 : now - 15768000u + std::uint32_t(random() % 31536000u));
                assoc->SetWeight(40 + int(random() % 5));
                all.push_back(assoc.get());
                card->AddObject(std::move(assoc));
            }
            chapter->InsertCard(card, nullptr, 2);
        }
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramController pc(dir.path());
    pc.installModelServices();
    const std::uint32_t now = NowSeconds();
    const std::vector<Assoc *> all = fill(pc, now);
    std::printf("%zu associations on %d cards in %d chapters\n", all.size(), kChapters * kCardsPerChapter,
                kChapters);

    volatile std::uint64_t sink = 0;
    const double baseline = medianMs([&] {
        std::uint32_t best = 0xFFFFFFFFu;
        std::int32_t weight = 0;
        for (const Assoc *a : all) {
            if (a->getNextTest() != 0 && a->getNextTest() < best) {
                best = a->getNextTest();
                weight = a->getWeight();
            }
        }
        sink = sink + best + std::uint32_t(weight);
    }, 9);
    printRatio("baseline: one pass over a flat array", baseline, baseline);
    printRatio("FindNextDueItem", medianMs([&] { pc.schedule().FindNextDueItem(); pc.PopRequest(); }, 9), baseline);
    printRatio("CountDueItems(now)", medianMs([&] { sink = sink + pc.schedule().CountDueItems(now); }, 9), baseline);
    printRatio("CountDueItems(0)", medianMs([&] { sink = sink + pc.schedule().CountDueItems(0); }, 9), baseline);
    std::uint32_t e = 0, l = 0;
    printRatio("GetTestTimeRange", medianMs([&] { pc.schedule().GetTestTimeRange(&e, &l); }, 9), baseline);
    printRatio("CollectDueItemsInRange(0, now)", medianMs([&] {
                   QList<Assoc *> due;
                   pc.schedule().CollectDueItemsInRange(0, now, due);
                   sink = sink + due.size();
               }, 9),
               baseline);
    printRatio("PickUnseenCard", medianMs([&] { sink = sink + quintptr(pc.schedule().PickUnseenCard()); }, 9), baseline);

    // The repair of a chapter of 10,000 cards that all lost their root,
    // against one pass that hashes their UIDs.
    std::vector<CompUID> uids;
    const auto broken = [&] {
        auto chapter = std::make_unique<Chapter>();
        for (int i = 0; i < 10000; ++i) {
            auto card = chapter->NewCard();
            card->setParentUID(CompUID{1u, 1u});
            chapter->InsertCard(card, nullptr, 2);
        }
        return chapter;
    };
    auto sample = broken();
    const double hashPass = medianMs([&] {
        QHash<quint64, int> seen;
        seen.reserve(sample->CardCount());
        for (int i = 0; i < sample->CardCount(); ++i)
            ++seen[Card::uidKey(sample->CardAt(i)->GetUID())];
        sink = sink + seen.size();
    });
    printRatio("baseline: hash the UIDs of 10,000 cards", hashPass, hashPass);
    double repairMs = 1e300;
    for (int run = 0; run < 5; ++run) {
        auto chapter = broken();
        repairMs = std::min(repairMs, medianMs([&] { CardTreeRepair::Repair(*chapter); }, 1));
    }
    printRatio("RepairChapter: 10,000 orphans", repairMs, hashPass);
    pc.chapters().CloseAllChapters();
    return 0;
}
