#pragma once
// The workspace of the running program: the Knowledge Tree (a pane of the
// main window's registry), the chapter commands and the layouts, over the main window's card
// windows. Made after the main window and let go before it; while it lives
// it answers the main window's named operations of the chapter, layout and
// Knowledge Tree commands (the File family of the command executor, the
// dispatcher's tree requests, the latest layout on close and the layout
// loaded at start-up).
#include "controller/CardWindows.h"
#include "controller/ChapterCommands.h"
#include "controller/WorkspaceLayouts.h"

#include <QStringList>
#include <memory>

class DlgMain;
class DlgMainTargets;
class ProgramController;

class WorkspaceWindows final : public CardWindows
{
public:
    // Operations the main window asks for by name besides the File family.
    static const QString kSaveLatestLayout;   // false: the learner kept the workspace open
    static const QString kLoadLayoutFile;     // argument: the path; false only when no file is there
    // The Knowledge Tree's pane key (its tool window's name).
    static const QString kKnowledgeTreePane;

    explicit WorkspaceWindows(DlgMain &window);
    ~WorkspaceWindows() override;
    WorkspaceWindows(const WorkspaceWindows &) = delete;
    WorkspaceWindows &operator=(const WorkspaceWindows &) = delete;

    ChapterCommands &Chapters() { return m_chapters; }
    WorkspaceLayouts &Layouts() { return m_layouts; }

    // CardWindows over the main window.
    void LeaveMode() override;
    void CommitAll() override;
    QString ActiveCardUid() const override;
    QStringList OpenCardUids() const override;
    bool OpenCard(const QString &cardUid) override;
    bool StartWithDefaultContent(const QString &cardUid) override;
    bool RestoreCardWindow(platform::DockDocument &document, const QString &cardUid) override;
    void CloseCardWindow(const QString &cardUid) override;
    void CloseAllCardWindows() override;
    KnowledgeTreePane *KnowledgeTree(bool create) override;
    void ResetDocks() override;
    void RefreshRevisionAndTesting() override;
    startup::WinRect MainWindowRect() const override;
    void FitToDesktop(const startup::WinRect &rect) override;

private:
    void RegisterOperations();
    bool LoadAndActivateLayout(const QString &path);
    bool OpenRecentFile();
    bool OpenChapters(bool replaceAll);

    DlgMain &m_window;
    ProgramController &m_controller;
    std::unique_ptr<DlgMainTargets> m_targets;
    WorkspaceLayouts m_layouts;
    ChapterCommands m_chapters;
    QStringList m_registered;
    bool m_commandTailTaken = false;
};
