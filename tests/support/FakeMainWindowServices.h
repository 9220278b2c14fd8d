#pragma once
// The main window's services with every value a test sets: settings held in
// plain fields, a request queue, notices and boxes through UiServices (so a
// RecordingUiServices sees them).
#include "controller/MainWindowServices.h"
#include "platform/system/UiServices.h"

#include <deque>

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
    int mode = 1;
    std::deque<QString> requests;
    QWidget *mainWindow = nullptr;
    int breaksScheduled = 0;
    bool overdue = false;
    std::int64_t msSinceComboChange = 99999999;

    QString ProgramFolder() const override { return folder; }
    bool SplashScreen() const override { return splash; }
    int StartupLoadOption() const override { return startupLoadOption; }
    void SetStartupLoadOption(int option) override { startupLoadOption = option; }
    startup::WinRect MainWindowRect() const override { return rect; }
    void SetMainWindowRect(const startup::WinRect &r) override { rect = r; }
    QStringList RecentFiles() const override { return recentFiles; }
    QString NewIdeaFontFace() const override { return fontFace; }
    int NewIdeaTextSize() const override { return textSize; }
    bool ShowTutorialAtStartupTF() const override { return showTutorial; }
    void SetShowTutorialAtStartupTF(bool show) override { showTutorial = show; }
    int GetMode() const override { return mode; }
    void SetMode(int m) override { mode = m; }
    void SendRequest(const QString &request) override { requests.push_back(request); }
    bool HasRequests() const override { return !requests.empty(); }
    QString PopRequest() override
    {
        if (requests.empty())
            return QString();
        QString r = requests.front();
        requests.pop_front();
        return r;
    }
    void SetMainWindow(QWidget *window) override { mainWindow = window; }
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
