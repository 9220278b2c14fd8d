/*
 * Adds paths to the controller's recent files and rebuilds the tool's whole menu from that list,
 * so order and duplicates are settled in one place.
 */
#include "controller/RecentFilesTool.h"

#include "controller/ProgramController.h"
#include "controller/SettingsFile.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"

#include <algorithm>

namespace {

constexpr int kRecentFilesKept = SettingsFile::kMaxRecentFiles;

const QString kRecentFilesTool = QStringLiteral("MRUFileList1");

} // namespace

RecentFilesTool::RecentFilesTool(ProgramController &controller, platform::DockFrame &dock)
    : m_controller(controller), m_dock(dock)
{
}

void RecentFilesTool::AddRecentFileTool(const QString &path)
{
    m_controller.folders().AddRecentFile(path);
    refill();
}

void RecentFilesTool::refill() const { refill(m_dock, m_controller); }

void RecentFilesTool::refill(platform::DockFrame &dock, const ProgramController &controller)
{
    platform::DockTool *recent = dock.tool(kRecentFilesTool);
    // Without the tool the list is still kept; a later refill shows it.
    if (!recent)
        return;
    recent->clearItems();
    // The controller's list runs from the oldest; the menu shows the newest
    // ten, the newest on top.
    const ProgramFolders &folders = controller.folders();
    // Counts by asking for rising indexes until one is refused.
    int count = 0;
    for (QString path; folders.GetRecentFile(count, path);)
        ++count;
    QString path;
    // With 13 entries and ten kept, i runs from 12 down to 3; an empty list starts at -1 and adds
    // nothing.
    for (int i = count - 1; i >= std::max(0, count - kRecentFilesKept) && folders.GetRecentFile(i, path); --i)
        recent->addItem(path, path, 0);
}
