/*
 * Offers the options sheet to the controller and the Layout Library to the main window,
 * registering for both when made and withdrawing when destroyed. The library belongs to the
 * window's pane registry, so it is looked up under its dock name at each use and no pointer to it
 * is kept here.
 */
#include "tools/SettingsWindows.h"

#include "controller/DlgMain.h"
#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/system/Guard.h"
#include "tools/DlgLibrary.h"
#include "tools/DlgOptionsSheet.h"


namespace {

constexpr int kPlaceOptions = 399;
constexpr int kPlaceLibrary = 33;

} // namespace

SettingsWindows::SettingsWindows(DlgMain &window) : m_window(window), m_controller(window.Controller())
{
    m_controller.setOptionsSheet(this);
    m_window.setLayoutLibrary(this);
}

SettingsWindows::~SettingsWindows()
{
    // Done while this object is still registered with the window and the controller, and before
    // either link is cut.
    DestroyLibrary();
    if (m_window.Library() == this)
        m_window.setLayoutLibrary(nullptr);
    m_controller.setOptionsSheet(nullptr);
}

void SettingsWindows::ShowOptionsSheet(bool startOnGeneral)
{
    platform::guarded(kPlaceOptions, [&] {
        // Lives on the stack and runs modally, so every call starts with a new sheet.
        DlgOptionsSheet sheet(m_controller.jobs(), startOnGeneral, &m_window);
        sheet.exec();
    });
}

void SettingsWindows::showLibrary()
{
    platform::guarded(kPlaceLibrary, [&] {
        auto *library = m_window.Panes().Host<DlgLibrary>(DlgLibrary::kDockName);
        if (!library)
            return;
        // Without a tool window there is nothing to activate, but the import below still runs.
        if (platform::DockToolWindow *pane = m_window.GetDockControl()->toolWindow(DlgLibrary::kDockName))
            pane->activate();
        library->ImportNewLayoutFiles();
    });
}

void SettingsWindows::ImportNewLayoutFiles()
{
    if (DlgLibrary *library = Library())
        library->ImportNewLayoutFiles();
}

void SettingsWindows::DestroyLibrary() { m_window.Panes().Release(DlgLibrary::kDockName); }

bool SettingsWindows::isLibraryOpen() const { return Library() != nullptr; }

DlgLibrary *SettingsWindows::Library() const { return m_window.Panes().Window<DlgLibrary>(DlgLibrary::kDockName); }
