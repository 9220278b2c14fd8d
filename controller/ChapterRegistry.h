#pragma once
// The open chapters (owned), in Knowledge Tree order, with the lookups over
// them and the Knowledge Tree's rows. The program controller owns one; a
// window that only finds or lists chapters takes this alone.
#include "controller/RevisionSchedule.h"
#include "model/CompUID.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

class Card;
class CardObject;
class Chapter;

class ChapterRegistry
{
public:
    ChapterRegistry() = default;
    ChapterRegistry(const ChapterRegistry &) = delete;
    ChapterRegistry &operator=(const ChapterRegistry &) = delete;

    // Told of every chapter that leaves the list (null: all of them), before
    // it is handed over or freed, so that nothing keeps pointing into it.
    void setRemovalListener(std::function<void(const Chapter *)> listener) { m_removed = std::move(listener); }

    const ChapterList &Chapters() const { return m_chapters; }
    // Takes the chapter and appends it; gives it back.
    Chapter *AddChapter(std::unique_ptr<Chapter> chapter);
    // Removes the chapter from the list and hands it over; null when it is
    // not open.
    std::unique_ptr<Chapter> takeChapter(const Chapter *chapter);
    void CloseAllChapters();

    // Lookups walk chapters, their cards and the cards' objects in list
    // order: O(objects). Nothing found gives false or null.
    Chapter *FindChapterOfCard(const Card *card) const;
    bool FindChapterByCompUid(QStringView uidText, Chapter **out) const;
    // Exact, case-sensitive comparison of the path; false for an empty one.
    Chapter *FindChapterByPath(const QString &path) const;
    // The canonical paths (ChapterLock::canonicalOf) of the open chapters:
    // a path whose canonical path is among them names an open chapter,
    // however it is spelt.
    QSet<QString> openCanonicalPaths() const;
    // Without `outObject`: a chapter of that UID (card null), else a card
    // (deleted ones only with `includeDeleted`) and its chapter. With it: an
    // object of any card and its card and chapter.
    bool FindElementByUid(const CompUID &uid, Card **outCard, Chapter **outChapter, bool includeDeleted,
                          CardObject **outObject = nullptr) const;
    bool FindElementByCompUid(QStringView uidText, Card **outCard, Chapter **outChapter, bool includeDeleted,
                              CardObject **outObject = nullptr) const;
    // The first live object of that UID on a live card.
    bool FindCardOfObject(const CompUID &uid, Chapter **outChapter, Card **outCard) const;

    // Gives each live card its row number in one running count over the
    // chapters and their live cards (chapter, its cards, next chapter, ...);
    // returns the number of chapters.
    int NumberChaptersAndCards();
    struct TreeRow
    {
        int parent = -1; // the row it hangs under; -1 for a chapter row
        QString text;    // the chapter's display name or the card's title
        QString uid;     // the composite UID text of the chapter or card
    };
    // The rows of every open chapter and its live cards, in list order. A
    // card hangs under its parent card's row when that row is already made,
    // else under its chapter's, so a list out of tree order still shows every
    // card. Row i of a card is its number. O(cards).
    QList<TreeRow> knowledgeTreeRows();
    // Takes the chapter order, each chapter's card order and each card's
    // parent from rows the learner rearranged (pre-order, as knowledgeTreeRows
    // gives them). All or nothing: false, changing nothing, when a row names
    // no open chapter or live card, names one twice, or hangs under a later
    // row; the tree should then be refilled. Chapters and live cards without
    // a row keep their place after the others, deleted cards stay with their
    // chapter. Every chapter is marked modified. O(rows + cards).
    bool reorderFromKnowledgeTreeRows(const QList<TreeRow> &rows);

private:
    ChapterList m_chapters;
    std::function<void(const Chapter *)> m_removed;
};
