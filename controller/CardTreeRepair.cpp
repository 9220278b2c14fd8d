#include "controller/CardTreeRepair.h"

#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/system/WorkCount.h"

#include <QHash>

#include <vector>

namespace {

quint64 key(const CompUID &uid) { return Card::uidKey(uid); }

struct Scan
{
    std::vector<Card *> cards;
    std::vector<bool> gone; // moved away from this place
};

// Orphans and duplicates, as repeated passes would mend them: each pass fixes
// the first card that needs it and starts again. A fix never makes an earlier
// card need one (a move keeps every UID; a rename keeps the old UID on the
// other card), so one forward scan that also visits the moved cards at the end
// meets the same cards in the same states.
void mendOrphansAndDuplicates(Scan &scan, CardTreeRepair::Result &result)
{
    QHash<quint64, int> live; // live cards holding each UID
    live.reserve(qsizetype(scan.cards.size()));
    for (Card *card : scan.cards)
        if (!card->IsDeleted())
            ++live[key(card->GetUID())];

    platform::WorkCount::add(scan.cards.size());
    for (std::size_t i = 0; i < scan.cards.size(); ++i) {
        Card *card = scan.cards[i];
        platform::WorkCount::add(1);
        if (scan.gone[i] || card->IsDeleted())
            continue;
        const CompUID parent = card->GetParentUID();
        if (parent.uid1 != 0) {
            const int others = live.value(key(parent)) - (card->GetUID() == parent ? 1 : 0);
            if (others == 0) {
                card->setParentUID(CompUID{});
                scan.gone[i] = true;
                scan.cards.push_back(card);
                scan.gone.push_back(false);
                ++result.orphans;
                continue;
            }
        }
        if (live.value(key(card->GetUID())) >= 2) {
            --live[key(card->GetUID())];
            // A new pair is fresh unless the file already holds it.
            do {
                platform::WorkCount::add(1);
                card->AssignNewUID();
            } while (live.value(key(card->GetUID())) > 0);
            live[key(card->GetUID())] = 1;
            ++result.renamed;
        }
    }
}

// The live cards in order, then the deleted ones (which are never written).
void splitLive(const Scan &scan, std::vector<Card *> &live, std::vector<Card *> &deleted)
{
    platform::WorkCount::add(scan.cards.size());
    for (std::size_t i = 0; i < scan.cards.size(); ++i)
        if (!scan.gone[i])
            (scan.cards[i]->IsDeleted() ? deleted : live).push_back(scan.cards[i]);
}

// Parent positions in `live` (-1 for top level); UIDs are unique by now and
// every parent is present.
std::vector<int> parentIndices(const std::vector<Card *> &live)
{
    QHash<quint64, int> at;
    at.reserve(qsizetype(live.size()));
    platform::WorkCount::add(2 * live.size());
    for (std::size_t i = 0; i < live.size(); ++i)
        at.insert(key(live[i]->GetUID()), int(i));
    std::vector<int> parents(live.size(), -1);
    for (std::size_t i = 0; i < live.size(); ++i) {
        const CompUID p = live[i]->GetParentUID();
        if (p.uid1 != 0)
            parents[i] = at.value(key(p), -1);
    }
    return parents;
}

// Cuts the link that closes each loop, as the chapter reader does.
int cutLoops(const std::vector<Card *> &live, std::vector<int> &parents)
{
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(live.size(), Unseen);
    std::vector<int> path;
    int cuts = 0;
    for (std::size_t start = 0; start < live.size(); ++start) {
        path.clear();
        int i = int(start);
        while (i >= 0 && state[std::size_t(i)] == Unseen) {
            state[std::size_t(i)] = OnPath;
            path.push_back(i);
            i = parents[std::size_t(i)];
        }
        platform::WorkCount::add(path.size() + 1);
        if (i >= 0 && state[std::size_t(i)] == OnPath) {
            live[std::size_t(path.back())]->setParentUID(CompUID{});
            parents[std::size_t(path.back())] = -1;
            ++cuts;
        }
        for (int p : path)
            state[std::size_t(p)] = Done;
    }
    return cuts;
}

// True when every card follows its parent's subtree directly, as the
// Knowledge Tree fill and the depth computation need.
bool isPreOrder(const std::vector<int> &parents)
{
    std::vector<int> stack;
    platform::WorkCount::add(2 * parents.size()); // each card pushed and popped once
    for (std::size_t i = 0; i < parents.size(); ++i) {
        const int p = parents[i];
        while (!stack.empty() && stack.back() != p)
            stack.pop_back();
        if (p >= 0 && stack.empty())
            return false;
        stack.push_back(int(i));
    }
    return true;
}

std::vector<Card *> preOrder(const std::vector<Card *> &live, const std::vector<int> &parents)
{
    const std::size_t n = live.size();
    platform::WorkCount::add(4 * n);
    // Children in list order, as index ranges of one array.
    std::vector<int> firstChild(n + 1, 0);
    for (int p : parents)
        if (p >= 0)
            ++firstChild[std::size_t(p) + 1];
    for (std::size_t i = 1; i <= n; ++i)
        firstChild[i] += firstChild[i - 1];
    std::vector<int> children(static_cast<std::size_t>(firstChild[n]));
    std::vector<int> fill(firstChild.begin(), firstChild.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        if (parents[i] >= 0)
            children[std::size_t(fill[std::size_t(parents[i])]++)] = int(i);

    std::vector<Card *> out;
    out.reserve(n);
    std::vector<int> stack;
    for (std::size_t root = n; root-- > 0;)
        if (parents[root] < 0)
            stack.push_back(int(root));
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        out.push_back(live[std::size_t(i)]);
        for (int c = firstChild[std::size_t(i) + 1]; c-- > firstChild[std::size_t(i)];)
            stack.push_back(children[std::size_t(c)]);
    }
    return out;
}

} // namespace

CardTreeRepair::Result CardTreeRepair::Repair(Chapter &chapter)
{
    Result result;
    // The repair leaves an unmodified chapter unmodified: it runs again on
    // the next load until the learner saves.
    const bool wasModified = chapter.IsModified();
    Scan scan;
    for (Card *card : chapter.Cards())
        if (card)
            scan.cards.push_back(card);
    scan.cards.reserve(scan.cards.size() * 2);
    scan.gone.assign(scan.cards.size(), false);

    mendOrphansAndDuplicates(scan, result);

    std::vector<Card *> live, deleted;
    splitLive(scan, live, deleted);
    std::vector<int> parents = parentIndices(live);
    result.loopsCut = cutLoops(live, parents);
    result.reordered = !isPreOrder(parents);
    if (result.orphans || result.reordered) {
        // Live cards in their new order; deleted ones follow them.
        chapter.reorderCards(result.reordered ? preOrder(live, parents) : live);
    }
    if (!wasModified)
        chapter.SetModified(false);
    return result;
}
