#pragma once
// What the main window asks of the workspace, the owner of the chapter
// commands and the layouts: the File family's chapter and layout commands,
// the latest layout on close and the layout loaded at start-up. The
// workspace implements it and installs itself in the main window for as
// long as it lives; without one the commands say that this build lacks them.
#include <QString>

class WorkspaceCommands
{
public:
    // Where AddCardRelative puts the new card: before, under or after the
    // reference card.
    enum CardPosition { kCardBefore = -1, kCardAsChild = 0, kCardAfter = 1 };

    virtual ~WorkspaceCommands() = default;

    // Each gives false when it failed or the learner called it off.
    virtual bool SaveAll() = 0;
    // Every modified chapter, without asking.
    virtual bool SaveChaptersForced() = 0;
    virtual bool CloseAll() = 0;
    virtual bool NewChapter() = 0;
    // False when no chapter was opened; `replaceAll` closes the open ones first.
    virtual bool OpenChapters(bool replaceAll) = 0;
    virtual bool SaveActiveChapter() = 0;
    // `position` a CardPosition, as ChapterCommands::AddCardRelative takes it.
    virtual bool AddCardRelative(int position) = 0;
    virtual bool SaveLayoutAs() = 0;
    // Opens the chapter at `path` beside the open ones, or a layout (".qlx")
    // in place of the workspace: what another copy of the program was
    // started with. False when nothing was opened.
    virtual bool OpenNamedFile(const QString &path) = 0;
    // Reads and checks the layout at `path`, then saves the latest layout,
    // loads that one and shows all its panes; a missing, unreadable or
    // damaged file says so and gives false with the workspace as it was.
    virtual bool LoadAndActivateLayout(const QString &path) = 0;
    virtual bool OpenRecentFile() = 0;
    // False when the learner keeps the workspace open (a chapter stays unsaved).
    virtual bool SaveLatestLayout() = 0;
    // False only when there is no file at `path`.
    virtual bool LoadLayoutFile(const QString &path) = 0;
    // Reads and checks the layout at `path` (its window arrangement and its
    // chapters) and puts it in force; false, after the box saying why, when
    // it cannot be used, with nothing of the workspace changed.
    virtual bool loadCheckedLayoutFile(const QString &path) = 0;
};
