#pragma once
// The workspace of the running program: the chapter commands and the
// layouts over the main window's card windows and its Knowledge Tree (a pane
// of the main window's registry), with the recent-files tool that both keep
// filled. The two are tied here and know nothing of each other: the chapter
// commands are handed the layouts' save of the latest layout, and the
// layouts are handed the chapter commands' save of the chapters. Made after
// the main window and let go before it; while it lives it is the main
// window's WorkspaceCommands (the File family of the command executor, the
// latest layout on close and the layout loaded at start-up).
#include "controller/CardWindows.h"
#include "controller/ChapterCommands.h"
#include "controller/RecentFilesTool.h"
#include "controller/WorkspaceCommands.h"
#include "controller/WorkspaceLayouts.h"

#include <QStringList>
#include <memory>

class DlgMain;
class DlgMainTargets;
class ProgramController;

class WorkspaceWindows final : public CardWindows, public WorkspaceCommands
{
public:
    // Installs itself in `window`, which outlives it, and takes itself out
    // when it goes.
    explicit WorkspaceWindows(DlgMain &window);
    ~WorkspaceWindows() override;
    WorkspaceWindows(const WorkspaceWindows &) = delete;
    WorkspaceWindows &operator=(const WorkspaceWindows &) = delete;

    ChapterCommands &Chapters() { return m_chapters; }
    WorkspaceLayouts &Layouts() { return m_layouts; }

    // CardWindows over the main window.
    void LeaveMode() override;
    bool CommitAll() override;
    QString activeCardUid() const override;
    QStringList openCardUids() const override;
    bool OpenCard(const QString &cardUid) override;
    bool StartWithDefaultContent(const QString &cardUid) override;
    bool RestoreCardWindow(platform::DockDocument &document, const QString &cardUid) override;
    void CloseCardWindow(const QString &cardUid) override;
    void CloseAllCardWindows() override;
    KnowledgeTreePane *KnowledgeTree(bool create) override;
    void ResetDocks() override;
    void RefreshRevisionAndTesting() override;
    startup::WinRect mainWindowRect() const override;
    void fitToDesktop(const startup::WinRect &rect) override;

    // WorkspaceCommands for the main window; an exception in one is logged
    // and gives false.
    bool SaveAll() override;
    bool SaveChaptersForced() override;
    bool CloseAll() override;
    bool NewChapter() override;
    bool OpenChapters(bool replaceAll) override;
    bool SaveActiveChapter() override;
    bool AddCardRelative(int position) override;
    bool SaveLayoutAs() override;
    bool LoadAndActivateLayout(const QString &path) override;
    bool OpenNamedFile(const QString &path) override;
    bool OpenRecentFile() override;
    bool SaveLatestLayout() override;
    bool LoadLayoutFile(const QString &path) override;
    bool loadCheckedLayoutFile(const QString &path) override;

private:
    bool openRecent();
    // A layout (".qlx") in place of the workspace, else a chapter beside
    // the open ones.
    bool openNamed(const QString &path);

    DlgMain &m_window;
    ProgramController &m_controller;
    std::unique_ptr<DlgMainTargets> m_targets;
    WorkspaceLayouts m_layouts;
    RecentFilesTool m_recentFiles;
    ChapterCommands m_chapters;
    bool m_commandTailTaken = false;
};
