#pragma once
// The main window's chapter commands: opening, creating, saving and closing
// chapters and adding cards relative to others. The main window owns one and
// hands it its card windows; the commands change the program controller's
// chapters and keep the Knowledge Tree's rows in step with them.
//
// A save that fails is never taken for a saved chapter: SaveChapters and
// SaveAll answer false, and nothing that closes chapters closes an unsaved
// one without the learner's word.
#include "controller/WorkspaceCommands.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Card;
class CardWindows;
class Chapter;
class ProgramController;
class RecentFilesTool;

class ChapterCommands
{
public:
    // Positions of AddCardRelative: those of the main window's commands, and
    // the first card of the last chapter.
    enum Position {
        kBefore = WorkspaceCommands::kCardBefore,
        kAsChild = WorkspaceCommands::kCardAsChild,
        kAfter = WorkspaceCommands::kCardAfter,
        kFirstOfLastChapter = 2
    };

    // Texts the learner sees.
    static const QString kSavingAll;
    static const QString kClosingAll;
    static const QString kCommitFailed;
    static const QString kDuplicateTitle;
    static const QString kDuplicateText;

    // Saves the modified chapters (all with `force`); false when any stays
    // unsaved.
    using SaveChaptersFn = std::function<bool(bool force)>;
    // Writes the latest layout, saves the chapters through `saveChapters` and
    // closes them and the card windows; false, with everything still open,
    // when the learner keeps an unsaved chapter. The layouts hand in theirs
    // (WorkspaceLayouts::saveLatestLayoutFn).
    using SaveLatestLayoutFn = std::function<bool(const SaveChaptersFn &saveChapters)>;

    // Opened and new chapters go into `recentFiles`; Close All records the
    // latest layout through `saveLatestLayout`.
    ChapterCommands(ProgramController &controller, CardWindows &windows, RecentFilesTool &recentFiles,
                    SaveLatestLayoutFn saveLatestLayout);

    // Opens chapters: the one `commandTail` names (which is then emptied,
    // and nothing is closed), or those chosen in the file dialog, in place
    // of everything open when `replaceAll`. Each is read whole first: a
    // cancelled dialog, or a choice of which nothing loads, closes nothing.
    // A chapter that does not load is left out after its box. The busy flag
    // is held while the chapters are read.
    void OpenChapters(bool replaceAll, QString *commandTail = nullptr);
    // Where the Open dialog starts: the folder of the active card's chapter,
    // else of the chapter last opened or named, else the learner's documents
    // folder (home where there is none).
    QString openDialogFolder() const;
    // A new chapter, named by the learner, with its first card in text
    // editing; false when cancelled or the file cannot be made.
    bool NewChapter();
    // A new card before, after or under the reference card (the one
    // selected in the tree while the learner works there, else the active
    // card window's), or the first card of the last chapter. `out` (may be
    // null) gets the card when it is made without default content.
    bool AddCardRelative(int position, bool withDefaultContent, Card **out = nullptr);
    // Puts the new `card` into `chapter` before, after or under `reference`
    // (kBefore, kAfter, kAsChild), numbers the cards and gives the Knowledge
    // Tree the card's row when the tree is there. No window is opened. False,
    // with `card` still the caller's, when the chapter refused it.
    bool insertNewCard(Chapter &chapter, std::unique_ptr<Card> &card, Card &reference, int position);
    // The card of `chapter` that AddCardRelative would add relative to: the
    // one card selected in the tree while the learner works there, else the
    // active card window's. Null when that is no card of `chapter`; nothing
    // is said.
    Card *referenceCardIn(const Chapter &chapter) const;

    // Rewrites every open chapter; false when any stays unsaved.
    bool SaveAll();
    // Saves the modified chapters (all with `force`) after the card windows
    // stored their drawings; false when any stays unsaved. When a card
    // window could not store its drawing nothing is written, and the box
    // kCommitFailed says so.
    bool SaveChapters(bool force);
    // SaveChapters as the layouts take it when the workspace closes.
    SaveChaptersFn saveChaptersFn();
    // Save As for the chapter of the active card window.
    bool SaveActiveChapter();
    // Records the latest layout, closes the chapters and the card windows
    // and starts again from the built-in arrangement. False, with the
    // workspace as it was, when the learner keeps an unsaved chapter open.
    bool CloseAll();

    // A chapter that shares its UID, or a card's UID, with an open chapter
    // is offered new UIDs; false when the learner declines (the chapter is
    // then not to be opened) or its save fails.
    bool CheckDuplicateIds(Chapter &chapter);
    bool OfferRenewDuplicateIds(Chapter &chapter);
    // The path of the active card window's chapter; "" without one.
    QString CurrentChapterPath() const;

private:
    // A chapter file read for opening; `chapter` is null for one open now
    // that is to be read again once it has closed.
    struct ReadChapter
    {
        QString path;
        std::unique_ptr<Chapter> chapter;
    };
    // Reads `paths` under the progress window, in order, until cancelled;
    // each that does not load adds its text to `failures`. With `replacing`,
    // one that is open now is listed without being read.
    std::vector<ReadChapter> readChapters(const QStringList &paths, bool replacing, QStringList &failures);
    // InsertCard, the numbering and the tree row, for both ways in.
    bool placeCard(Chapter &chapter, std::unique_ptr<Card> &card, Card *reference, int position);
    void Notice(const QString &text, int ms);
    void Boxes(const QString &text);
    // The chapter and card of the active card window (either may be null).
    void activeChapterAndCard(Chapter *&chapter, Card *&card) const;
    void markEverythingModified();

    ProgramController &m_controller;
    CardWindows &m_windows;
    RecentFilesTool &m_recentFiles;
    SaveLatestLayoutFn m_saveLatestLayout;
};
