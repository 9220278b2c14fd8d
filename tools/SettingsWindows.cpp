#include "tools/SettingsWindows.h"

#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "platform/system/Guard.h"
#include "tools/DlgLibrary.h"
#include "tools/DlgOptionsSheet.h"

#include <QRect>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kPlaceOptions = 399;
constexpr int kPlaceLibrary = 33;

} // namespace

SettingsWindows::SettingsWindows(DlgMain &window) : m_window(window), m_controller(window.Controller())
{
    m_controller.SetOptionsSheet(this);
    m_window.SetLayoutLibrary(this);
}

SettingsWindows::~SettingsWindows()
{
    DestroyLibrary();
    if (m_window.Library() == this)
        m_window.SetLayoutLibrary(nullptr);
    m_controller.SetOptionsSheet(nullptr);
}

void SettingsWindows::ShowOptionsSheet(bool startOnGeneral)
{
    platform::guarded(kPlaceOptions, [&] {
        DlgOptionsSheet sheet(m_controller, startOnGeneral, &m_window);
        sheet.exec();
    });
}

void SettingsWindows::ShowLibrary()
{
    platform::guarded(kPlaceLibrary, [&] {
        if (!m_library) {
            m_library = new DlgLibrary(m_controller, &m_window);
            // First shown in the middle of the main window (of the screen while
            // the main window is still being placed), whole on the screen.
            const QScreen *screen = m_window.screen();
            const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
            QRect place(QPoint(0, 0), m_library->size());
            place.moveCenter(m_window.isVisible() ? m_window.geometry().center() : desk.center());
            place.moveLeft(std::max(desk.left(), std::min(place.left(), desk.right() - place.width())));
            place.moveTop(std::max(desk.top(), std::min(place.top(), desk.bottom() - place.height())));
            m_library->move(place.topLeft());
        }
        m_library->showNormal();
        m_library->raise();
        m_library->ImportNewLayoutFiles();
    });
}

void SettingsWindows::ImportNewLayoutFiles()
{
    if (m_library)
        m_library->ImportNewLayoutFiles();
}

void SettingsWindows::DestroyLibrary() { delete m_library.data(); }

bool SettingsWindows::IsLibraryOpen() const { return !m_library.isNull(); }

DlgLibrary *SettingsWindows::Library() const { return m_library.data(); }
