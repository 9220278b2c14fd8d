/*
 * Keeps the open chapters in one ordered list and answers lookups by walking it from the front, so
 * the first match wins. Pointers handed out are borrowed: they last only while the chapter or card
 * stays owned there. The tree methods make a round trip: knowledgeTreeRows turns chapters and
 * cards into rows, and reorderFromKnowledgeTreeRows turns rearranged rows back into list order,
 * card ownership and parent UIDs. Both renumber the cards, so numbers and row indexes agree right
 * afterwards; adding or taking a chapter does not renumber.
 */
#include "controller/ChapterRegistry.h"

#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ChapterLock.h"
#include "platform/system/Guard.h"

#include <QHash>

#include <algorithm>

Chapter *ChapterRegistry::AddChapter(std::unique_ptr<Chapter> chapter)
{
    if (!chapter)
        return nullptr;
    m_chapters.push_back(std::move(chapter));
    return m_chapters.back().get();
}

std::unique_ptr<Chapter> ChapterRegistry::takeChapter(const Chapter *chapter)
{
    for (auto it = m_chapters.begin(); it != m_chapters.end(); ++it) {
        if (it->get() != chapter)
            continue;
        // Ownership moves out before the erase, which would otherwise free the chapter that the
        // listener and the caller still need.
        std::unique_ptr<Chapter> taken = std::move(*it);
        m_chapters.erase(it);
        // The chapter has already left the list but is still alive in `taken`, so the listener may
        // read it while lookups no longer find it.
        if (m_removed)
            m_removed(chapter);
        return taken;
    }
    return nullptr;
}

void ChapterRegistry::CloseAllChapters()
{
    // Here the listener runs while the list is still full, unlike in takeChapter, and it is called
    // even when no chapter is open.
    if (m_removed)
        m_removed(nullptr);
    m_chapters.clear();
}

Chapter *ChapterRegistry::FindChapterOfCard(const Card *card) const
{
    if (!card)
        return nullptr;
    for (const auto &chapter : m_chapters)
        for (int i = 0; i < chapter->CardCount(); ++i)
            if (chapter->CardAt(i) == card)
                return chapter.get();
    return nullptr;
}

bool ChapterRegistry::FindChapterByCompUid(QStringView uidText, Chapter **out) const
{
    // `out` is written only on a hit. After unreadable text or a miss it keeps its old value, so
    // callers must go by the result.
    CompUID uid;
    if (!ParseCompUID(uidText, uid))
        return false;
    for (const auto &chapter : m_chapters) {
        if (chapter->GetUID() == uid) {
            if (out)
                *out = chapter.get();
            return true;
        }
    }
    return false;
}

Chapter *ChapterRegistry::FindChapterByPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    for (const auto &chapter : m_chapters)
        if (chapter->GetPath() == path)
            return chapter.get();
    return nullptr;
}

QSet<QString> ChapterRegistry::openCanonicalPaths() const
{
    QSet<QString> paths;
    for (const auto &chapter : m_chapters)
        paths.insert(ChapterLock::canonicalOf(chapter->GetPath()));
    return paths;
}

bool ChapterRegistry::FindElementByUid(const CompUID &uid, Card **outCard, Chapter **outChapter,
                                         bool includeDeleted, CardObject **outObject) const
{
    const auto found = [&](Card *card, Chapter *chapter) {
        if (outCard)
            *outCard = card;
        if (outChapter)
            *outChapter = chapter;
        return true;
    };
    // Clears both results up front, so a miss leaves null in them. `*outObject` is not cleared; it
    // is written only on a hit.
    found(nullptr, nullptr);
    for (const auto &chapter : m_chapters) {
        if (!outObject && chapter->GetUID() == uid)
            return found(nullptr, chapter.get());
        for (int i = 0; i < chapter->CardCount(); ++i) {
            Card *card = chapter->CardAt(i);
            if (!card)
                continue;
            // The card's own deleted state is not tested in this branch: `includeDeleted` is only
            // passed on to the object lookup. FindCardOfObject, by contrast, skips deleted cards.
            if (outObject) {
                if (CardObject *object = card->FindObjectByUID(uid, includeDeleted)) {
                    *outObject = object;
                    return found(card, chapter.get());
                }
            } else if (card->GetUID() == uid && (includeDeleted || !card->IsDeleted())) {
                return found(card, chapter.get());
            }
        }
    }
    return false;
}

bool ChapterRegistry::FindElementByCompUid(QStringView uidText, Card **outCard, Chapter **outChapter,
                                             bool includeDeleted, CardObject **outObject) const
{
    CompUID uid;
    // FindElementByUid normally clears the results, but unreadable text never gets that far, so
    // they are cleared here.
    if (!ParseCompUID(uidText, uid)) {
        if (outCard)
            *outCard = nullptr;
        if (outChapter)
            *outChapter = nullptr;
        return false;
    }
    return FindElementByUid(uid, outCard, outChapter, includeDeleted, outObject);
}

bool ChapterRegistry::FindCardOfObject(const CompUID &uid, Chapter **outChapter, Card **outCard) const
{
    // A return inside the lambda leaves only the lambda, so the outcome travels through `hit`,
    // which also ends the inner loop.
    bool hit = false;
    platform::guarded(541, [&] {
        for (const auto &chapter : m_chapters) {
            for (int i = 0; i < chapter->CardCount() && !hit; ++i) {
                Card *card = chapter->CardAt(i);
                if (!card || card->IsDeleted() || !card->FindObjectByUID(uid, false))
                    continue;
                if (outChapter)
                    *outChapter = chapter.get();
                if (outCard)
                    *outCard = card;
                hit = true;
            }
            if (hit)
                return;
        }
    });
    return hit;
}

// ---- the Knowledge Tree ----

int ChapterRegistry::NumberChaptersAndCards()
{
    // With two live cards in the first chapter and one in the second, the chapters use up 0 and 3
    // and the cards get 1, 2 and 4. knowledgeTreeRows must skip the same cards, or numbers and row
    // indexes drift apart.
    std::int32_t row = 0;
    for (const auto &chapter : m_chapters) {
        ++row;
        for (int i = 0; i < chapter->CardCount(); ++i)
            if (Card *card = chapter->CardAt(i); card && !card->IsDeleted())
                card->scratch().cardNumber = row++;
    }
    return int(m_chapters.size());
}

QList<ChapterRegistry::TreeRow> ChapterRegistry::knowledgeTreeRows()
{
    QList<TreeRow> rows;
    NumberChaptersAndCards();
    platform::guarded(121, [&] {
        for (const auto &chapter : m_chapters) {
            const int chapterRow = int(rows.size());
            rows.append({-1, chapter->DisplayName(true), chapter->GetCompUID()});
            // Rows made so far for this chapter's cards, by UID: a parent not
            // placed yet (a list out of order) counts as none.
            QHash<quint64, int> placed;
            for (int i = 0; i < chapter->CardCount(); ++i) {
                Card *card = chapter->CardAt(i);
                if (!card || card->IsDeleted())
                    continue;
                const CompUID parent = card->GetParentUID();
                // A chapter at row 0 with card A and then its child B gives A row 1 under 0 and B
                // row 2 under 1. Were B listed first, it would get row 1 under 0. The lookup
                // precedes the card's own insert, so a card naming itself as parent also falls
                // back to the chapter.
                const int parentRow = parent.uid1 == 0 ? chapterRow : placed.value(Card::uidKey(parent), chapterRow);
                placed.insert(Card::uidKey(card->GetUID()), int(rows.size()));
                rows.append({parentRow, card->DisplayTitle(), card->GetCompUID()});
            }
        }
    });
    return rows;
}

bool ChapterRegistry::reorderFromKnowledgeTreeRows(const QList<TreeRow> &rows)
{
    struct Placed
    {
        Chapter *chapter;
        std::vector<std::pair<Card *, CompUID>> cards; // with their new parents
    };
    std::vector<Placed> order;
    // Keyed by address, so one table serves both kinds. Later it also tells which chapters and
    // cards had no row.
    QHash<const void *, int> seen; // chapters and cards met, to refuse repeats
    QHash<quint64, Chapter *> chapterOf;
    QHash<quint64, Card *> cardOf;
    QHash<const Card *, Chapter *> ownerOf;
    for (const auto &chapter : m_chapters) {
        chapterOf.insert(Card::uidKey(chapter->GetUID()), chapter.get());
        for (Card *card : chapter->Cards()) {
            if (card && !card->IsDeleted()) {
                cardOf.insert(Card::uidKey(card->GetUID()), card);
                ownerOf.insert(card, chapter.get());
            }
        }
    }

    // First resolve every row; nothing changes until all of them are found.
    std::vector<bool> isChapterRow(std::size_t(rows.size()), false);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const TreeRow &row = rows[r];
        CompUID uid;
        const bool parsed = ParseCompUID(row.uid, uid);
        if (row.parent < 0) {
            Chapter *chapter = parsed ? chapterOf.value(Card::uidKey(uid)) : nullptr;
            if (!chapter || seen.contains(chapter)) {
                platform::reportException(27);
                return false;
            }
            seen.insert(chapter, 1);
            isChapterRow[std::size_t(r)] = true;
            order.push_back({chapter, {}});
            continue;
        }
        Card *card = parsed ? cardOf.value(Card::uidKey(uid)) : nullptr;
        // A card row needs a chapter row before it. Refusing a parent at or after this row also
        // keeps the index into isChapterRow in range.
        if (!card || seen.contains(card) || order.empty() || row.parent >= r) {
            platform::reportException(27);
            return false;
        }
        seen.insert(card, 1);
        CompUID parent;
        if (!isChapterRow[std::size_t(row.parent)])
            ParseCompUID(rows[row.parent].uid, parent);
        // The card joins the last chapter row met, not one found through its parent, which is why
        // the rows must be in pre-order.
        order.back().cards.emplace_back(card, parent);
    }

    // Then apply all of it: the placed cards in row order, then each
    // chapter's live cards that have no row, then its deleted cards.
    std::vector<Chapter *> sequence;
    for (const Placed &p : order)
        sequence.push_back(p.chapter);
    for (const auto &chapter : m_chapters)
        if (!seen.contains(chapter.get()))
            sequence.push_back(chapter.get());
    QHash<const Chapter *, std::size_t> position;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        position.insert(sequence[i], i);
    std::vector<std::vector<Card *>> lists(sequence.size());
    for (const Placed &p : order) {
        for (const auto &[card, parent] : p.cards)
            lists[position.value(p.chapter)].push_back(card);
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        // If a chapter holds A, B, C and the rows name C then A, its list becomes C, A, B.
        for (Card *card : sequence[i]->Cards())
            if (card && !card->IsDeleted() && !seen.contains(card))
                lists[i].push_back(card);
    }
    // A card placed under another chapter moves there, owner and all.
    for (const Placed &p : order) {
        for (const auto &[card, parent] : p.cards) {
            Chapter *owner = ownerOf.value(card);
            if (owner == p.chapter)
                continue;
            // `moving` is passed by reference, so after a failed insert it can still be given back
            // to the old owner.
            std::unique_ptr<Card> moving = owner->takeCard(card);
            if (!p.chapter->InsertCard(moving, nullptr, 2))
                owner->InsertCard(moving, nullptr, 2); // the list could not grow: it stays
        }
    }
    for (const Placed &p : order)
        for (const auto &[card, parent] : p.cards)
            card->setParentUID(parent);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        sequence[i]->reorderCards(lists[i]); // deleted cards follow the live ones
        sequence[i]->SetModified(true);
    }
    ChapterList reordered;
    for (Chapter *chapter : sequence) {
        // `sequence` holds each open chapter exactly once, so the search has a hit every time;
        // slots already moved from are null and match nothing.
        const auto it = std::find_if(m_chapters.begin(), m_chapters.end(),
                                     [&](const auto &owned) { return owned.get() == chapter; });
        reordered.push_back(std::move(*it));
    }
    m_chapters = std::move(reordered);
    NumberChaptersAndCards();
    return true;
}
