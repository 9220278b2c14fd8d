#pragma once
// The recent-files tool "MRUFileList1" of the docking frame, kept in step
// with the controller's list of recent files: the ten newest, the newest on
// top. The chapter commands add to it as chapters open; the layouts fill it
// again after a layout or the built-in arrangement brought a fresh tool.
#include <QString>

class ProgramController;
namespace platform {
class DockFrame;
}

class RecentFilesTool
{
public:
    RecentFilesTool(ProgramController &controller, platform::DockFrame &dock);

    // Adds the path to the controller's recent files (where one that is
    // there already moves to the newest place) and shows the tool again.
    void AddRecentFileTool(const QString &path);
    // Fills the tool again from the controller's list.
    void refill() const;
    // The same for any frame; nothing when `dock` has no such tool.
    static void refill(platform::DockFrame &dock, const ProgramController &controller);

private:
    ProgramController &m_controller;
    platform::DockFrame &m_dock;
};
