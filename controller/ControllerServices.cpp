/*
 * Answers the main window's calls by passing each one straight to the ProgramController and the
 * objects it hands out. Nothing is cached here: a getter reads the program's data or settings at
 * the moment of the call, and a setter changes the same record in place, so the next read sees it.
 * No setter here asks for the records to be saved to disk.
 */
#include "controller/ControllerServices.h"

#include "controller/ProgramController.h"

ControllerServices::~ControllerServices() = default;

// DlgMain joins file names directly onto this, so the path has to end with a separator.
QString ControllerServices::ProgramFolder() const { return m_pc.folders().ProgramFolder(); }
bool ControllerServices::SplashScreen() const { return m_pc.folders().Data().SplashScreen; }
int ControllerServices::StartupLoadOption() const { return m_pc.folders().Settings().StartupLoadOption; }
void ControllerServices::setStartupLoadOption(int option) { m_pc.folders().Settings().StartupLoadOption = option; }

startup::WinRect ControllerServices::mainWindowRect() const
{
    const ProgramSettings &s = m_pc.folders().Settings();
    // Right and bottom are edges, not sizes: a window at left 100 and 800 wide is held as right
    // 900.
    return {s.qwrLeft, s.qwrTop, s.qwrRight, s.qwrBottom};
}

void ControllerServices::setMainWindowRect(const startup::WinRect &rect)
{
    ProgramSettings &s = m_pc.folders().Settings();
    s.qwrLeft = rect.left;
    s.qwrTop = rect.top;
    s.qwrRight = rect.right;
    s.qwrBottom = rect.bottom;
}

QStringList ControllerServices::RecentFiles() const { return m_pc.folders().Settings().recentFiles; }
QString ControllerServices::NewIdeaFontFace() const { return m_pc.folders().Data().TextNewIdeaTextFontFace; }
int ControllerServices::newIdeaTextSize() const { return m_pc.folders().Data().TextNewIdeaTextSize; }
bool ControllerServices::ShowTutorialAtStartupTF() const { return m_pc.folders().Data().ShowTutorialAtStartupTF; }
void ControllerServices::setShowTutorialAtStartupTF(bool show) { m_pc.folders().Data().ShowTutorialAtStartupTF = show; }
int ControllerServices::GetMode() const { return m_pc.GetMode(); }
void ControllerServices::SetMode(int mode) { m_pc.SetMode(mode, 0); }
void ControllerServices::SendRequest(const QString &request) { m_pc.SendRequest(request); }
void ControllerServices::setWindowSlots(const WindowSlots *slots) { m_pc.setWindowSlots(slots); }
void ControllerServices::ScheduleNextBreak() { m_pc.schedule().Timer().ScheduleNextBreak(); }
bool ControllerServices::FindNextDueItem() { return m_pc.schedule().FindNextDueItem(); }
// Measured afresh on each call; DlgMain drops a combo click while this is 1999 or less, so 2000
// passes.
std::int64_t ControllerServices::MsSinceComboChange() const { return ElapsedMs(m_pc.flags().comboChangeTime()); }
void ControllerServices::ShowMessage(const QString &text, int ms) { m_pc.Notifier().ShowMessage(text, QString(), 0, ms); }

void ControllerServices::ShowMessageBoxes(const QString &text, const QString &detail)
{
    m_pc.Notifier().ShowMessageBoxes(text, detail);
}
