#pragma once
// Takes in the cards the capture tool left in the hand-over file: each record
// becomes a new card of the chapter it names, after that chapter's last card
// (or after the current card when it is the active card window's chapter),
// with its ideas on the record's grid and an association from each parent.
// Each card is built complete, drawing and all, before it goes into its
// chapter, whether or not a card window or the Knowledge Tree is open; the
// new cards are then shown in card windows.
//
// Cards are never lost on the way: the waiting records are claimed (see
// capturedcard::claim), and every record that did not become a card goes back
// into the hand-over file, except after the learner's No or when its chapter
// file no longer exists, which a notice then names. The chapters that got
// cards are saved before the claim ends, so a program killed at any moment
// loses no card (one killed between the two may take a claim's cards
// twice). An import asked for while one runs (a message inside the Yes/No
// box) runs right after it.
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class Card;
class Chapter;
class ChapterRegistry;
struct CapturedCardPlan;
namespace platform {
class CMetaDraw;
}

// What the import needs of the program. The import builds each card on its
// own, without a card window (CardDrawing), and hands it over finished: no
// tree row is selected and no window's canvas is used on the way.
class CapturedCardTarget
{
public:
    virtual ~CapturedCardTarget() = default;
    // The path of the active card window's chapter; "" without one.
    virtual QString CurrentChapterPath() const = 0;
    // Opens the chapter file beside those open; false when it did not open.
    virtual bool OpenChapter(const QString &path) = 0;
    // The card of `chapter` a new card goes after when `chapter` is the
    // active card window's: the card the learner's own new card would follow
    // (Knowledge Tree selection while they work there, else the active card
    // window's). Null when neither is a card of `chapter`.
    virtual Card *currentCardOf(const Chapter &chapter) = 0;
    // Puts the finished `card` into `chapter` right after `reference`, one of
    // its cards, numbered, with its Knowledge Tree row when the tree is
    // there. False, with `card` still the caller's, when it could not go in.
    virtual bool insertCardAfter(Chapter &chapter, std::unique_ptr<Card> &card, Card &reference) = 0;
    // Shows the card in a card window, which then is the active one; nothing
    // when the card is gone or no window can be made (the card is in its
    // chapter all the same).
    virtual void ShowCard(const QString &cardUid) = 0;
    // Writes `chapter` to its file with what the card windows hold; false
    // when that failed (which has been said).
    virtual bool saveChapter(Chapter &chapter) = 0;
};

class CapturedCardImport
{
public:
    // Texts the learner sees.
    static QString openQuestion(const QString &path);
    static const QString kOpenFailed;
    static QString missingChapterNotice(const QString &path);
    static QString setAsideNotice(const QString &keptAs);

    CapturedCardImport(ChapterRegistry &chapters, CapturedCardTarget &target, QString handOverPath);

    // Imports what waits; deferred to the end of a running import.
    void Run();
    bool IsRunning() const { return m_running; }

    // The open chapter of `path`: the same path first, else the same path
    // without regard to letter case; null when none is open.
    static Chapter *findOpenChapter(const ChapterRegistry &chapters, const QString &path);

private:
    enum class Outcome { Made, Dropped, Unused };
    void importWaiting();
    Outcome importCard(const CapturedCardPlan &plan, Chapter *&madeIn, QString &madeUid);
    // The new card of `plan`, its drawing stored; null (after a notice) when
    // the drawing could not be stored.
    std::unique_ptr<Card> buildCard(Chapter &chapter, const CapturedCardPlan &plan);
    static void placeIdeas(Card &card, platform::CMetaDraw &canvas, const CapturedCardPlan &plan);

    ChapterRegistry &m_chapters;
    CapturedCardTarget &m_target;
    QString m_path;
    bool m_running = false;
    bool m_again = false;
    // The card each chapter got last in the claim being imported: the next
    // card of that chapter goes after it, so a claim's cards keep the order
    // they were captured in (their windows open only once all are saved).
    std::vector<std::pair<const Chapter *, Card *>> m_lastMade;
};
