/*
 * Puts the MainWindowServices interface in front of a ProgramController, so the main window can
 * read settings, switch modes, send requests and show messages without knowing which part of the
 * controller does the work. Each override hands its call on, and the only state is the reference
 * to the controller.
 */
#pragma once
// The main window's services as the program controller gives them.
#include "controller/MainWindowServices.h"

class ProgramController;

class ControllerServices final : public MainWindowServices
{
public:
    // `controller` is not owned and outlives this object.
    explicit ControllerServices(ProgramController &controller) : m_pc(controller) {}
    ~ControllerServices() override;

    QString ProgramFolder() const override;
    bool SplashScreen() const override;
    int StartupLoadOption() const override;
    void setStartupLoadOption(int option) override;
    startup::WinRect mainWindowRect() const override;
    void setMainWindowRect(const startup::WinRect &rect) override;
    QStringList RecentFiles() const override;
    QString NewIdeaFontFace() const override;
    int newIdeaTextSize() const override;
    bool ShowTutorialAtStartupTF() const override;
    void setShowTutorialAtStartupTF(bool show) override;
    int GetMode() const override;
    void SetMode(int mode) override;
    void SendRequest(const QString &request) override;
    // The slots stay the caller's: DlgMain passes its own member and withdraws it with null in its
    // destructor.
    void setWindowSlots(const WindowSlots *slots) override;
    void ScheduleNextBreak() override;
    bool FindNextDueItem() override;
    std::int64_t MsSinceComboChange() const override;
    void ShowMessage(const QString &text, int ms) override;
    void ShowMessageBoxes(const QString &text, const QString &detail) override;

private:
    ProgramController &m_pc;
};
