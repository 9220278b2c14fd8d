#pragma once
// The main window's services with every value a test sets: settings held in
// plain fields, notices and boxes through UiServices (so a
// RecordingUiServices sees them). The request queue and the mode are those of
// a real controller on `folder`, made at first use; the test hands that same
// controller to the main window, whose dispatcher works on it:
//     DlgMain window(services.Controller(), services, command);
#include "controller/MainWindowServices.h"
#include "controller/ProgramController.h"
#include "controller/WindowSlots.h"
#include "editor/DlgChild.h"
#include "platform/system/UiServices.h"

#include <memory>

struct FakeMainWindowServices final : MainWindowServices
{
    QString folder;
    bool splash = false;
    int startupLoadOption = startup::kLayoutLatest;
    startup::WinRect rect;
    QStringList recentFiles;
    QString fontFace = QStringLiteral("Arial");
    int textSize = 16;
    bool showTutorial = false;
    std::unique_ptr<ProgramController> controller;
    const WindowSlots *windowSlots = nullptr;
    QWidget *mainWindow = nullptr; // the main window of the slots last handed over
    int breaksScheduled = 0;
    bool overdue = false;
    std::int64_t msSinceComboChange = 99999999;

    // The program installs the card window's maker before it makes its main
    // window; a main window made on these services finds it too.
    FakeMainWindowServices() { DlgChild::installCardWindowFactory(); }

    // The controller behind the queue and the mode, made on `folder` at first use.
    ProgramController &Controller()
    {
        if (!controller)
            controller = std::make_unique<ProgramController>(folder);
        return *controller;
    }
    QString ProgramFolder() const override { return folder; }
    bool SplashScreen() const override { return splash; }
    int StartupLoadOption() const override { return startupLoadOption; }
    void setStartupLoadOption(int option) override { startupLoadOption = option; }
    startup::WinRect mainWindowRect() const override { return rect; }
    void setMainWindowRect(const startup::WinRect &r) override { rect = r; }
    QStringList RecentFiles() const override { return recentFiles; }
    QString NewIdeaFontFace() const override { return fontFace; }
    int newIdeaTextSize() const override { return textSize; }
    bool ShowTutorialAtStartupTF() const override { return showTutorial; }
    void setShowTutorialAtStartupTF(bool show) override { showTutorial = show; }
    int GetMode() const override { return controller ? controller->GetMode() : 1; }
    void SetMode(int m) override { Controller().SetMode(m, 0); }
    void SendRequest(const QString &request) override { Controller().SendRequest(request); }
    bool HasRequests() { return !Controller().Requests().IsEmpty(); }
    QString PopRequest() { return Controller().PopRequest(); }
    void setWindowSlots(const WindowSlots *slots) override
    {
        windowSlots = slots;
        mainWindow = slots ? slots->mainWidget() : nullptr;
    }
    void ScheduleNextBreak() override { ++breaksScheduled; }
    bool FindNextDueItem() override { return overdue; }
    std::int64_t MsSinceComboChange() const override { return msSinceComboChange; }
    void ShowMessage(const QString &text, int ms) override { platform::ui().notice(text, ms); }
    void ShowMessageBoxes(const QString &text, const QString &detail) override
    {
        platform::ui().message(text);
        if (!detail.isEmpty())
            platform::ui().message(detail);
    }
};
