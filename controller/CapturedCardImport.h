#pragma once
// Takes in the cards the capture tool left in the hand-over file: each record
// becomes a new card of the chapter it names, after that chapter's last card
// (or after the current card when it is the active card window's chapter),
// with its ideas on the record's grid and an association from each parent.
//
// Cards are never lost on the way: the waiting records are claimed (see
// capturedcard::claim), and every record that did not become a card goes back
// into the hand-over file, except after the learner's No or when its chapter
// file no longer exists, which a notice then names. The chapters that got
// cards are saved before the claim ends, so a program killed at any moment
// loses no card (one killed between the two may take a claim's cards twice). An import asked for while
// one runs (a message inside the Yes/No box) runs right after it.
#include <QString>

class Card;
class Chapter;
class ProgramController;
struct CapturedCardPlan;
namespace platform {
class CMetaDraw;
}

// What the import needs of the main window.
class CapturedCardTarget
{
public:
    virtual ~CapturedCardTarget() = default;
    // The path of the active card window's chapter; "" without one.
    virtual QString CurrentChapterPath() const = 0;
    // Opens the chapter file beside those open; false when it did not open.
    virtual bool OpenChapter(const QString &path) = 0;
    // Makes `card` the tree's only selected row, its chapter's row expanded,
    // and the tree the place new cards are added relative to; false when
    // there is no tree to do it in.
    virtual bool SelectOnlyCardInTree(Chapter &chapter, Card &card) = 0;
    // A new card without default content after the reference card, shown in
    // the active card window; null when none was made.
    virtual Card *AddCardAfter() = 0;
    // The canvas of the active card window; null without one.
    virtual platform::CMetaDraw *ActiveCanvas() = 0;
    // Writes `chapter` to its file with what the card windows hold; false
    // when that failed (which has been said).
    virtual bool SaveChapter(Chapter &chapter) = 0;
};

class CapturedCardImport
{
public:
    // Texts the learner sees.
    static QString OpenQuestion(const QString &path);
    static const QString kOpenFailed;
    static QString MissingChapterNotice(const QString &path);
    static QString SetAsideNotice(const QString &keptAs);

    CapturedCardImport(ProgramController &controller, CapturedCardTarget &target, QString handOverPath);

    // Imports what waits; deferred to the end of a running import.
    void Run();
    bool IsRunning() const { return m_running; }

    // The open chapter of `path`: the same path first, else the same path
    // without regard to letter case; null when none is open.
    static Chapter *FindOpenChapter(const ProgramController &controller, const QString &path);

private:
    enum class Outcome { Made, Dropped, Unused };
    void importWaiting();
    Outcome importCard(const CapturedCardPlan &plan, Chapter *&madeIn);
    void placeIdeas(Card &card, platform::CMetaDraw &canvas, const CapturedCardPlan &plan);

    ProgramController &m_controller;
    CapturedCardTarget &m_target;
    QString m_path;
    bool m_running = false;
    bool m_again = false;
};
