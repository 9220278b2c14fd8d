#pragma once
// The main window's services until the program controller takes them over:
// the settings' defaults held in memory (nothing is read from or written to
// "mcf.ini"), a plain request queue, the mode, and notices and boxes through
// UiServices. There is no study timer and no scheduling yet: no break is
// reminded and no test is ever due.
#include "controller/MainWindowServices.h"

#include <deque>

class InterimServices final : public MainWindowServices
{
public:
    explicit InterimServices(const QString &programFolder);
    ~InterimServices() override;

    QString ProgramFolder() const override { return m_folder; }
    bool SplashScreen() const override { return true; }
    int StartupLoadOption() const override { return m_startupLoadOption; }
    void SetStartupLoadOption(int option) override { m_startupLoadOption = option; }
    startup::WinRect MainWindowRect() const override { return m_rect; }
    void SetMainWindowRect(const startup::WinRect &rect) override { m_rect = rect; }
    QStringList RecentFiles() const override { return {}; }
    QString NewIdeaFontFace() const override { return QStringLiteral("Arial"); }
    int NewIdeaTextSize() const override { return 16; }
    int GetMode() const override { return m_mode; }
    void SetMode(int mode) override;
    void SendRequest(const QString &request) override;
    bool HasRequests() const override { return !m_requests.empty(); }
    QString PopRequest() override;
    void SetMainWindow(QWidget *) override {}
    void ScheduleNextBreak() override {}
    bool FindNextDueItem() override { return false; }
    std::int64_t MsSinceComboChange() const override { return 99999999; }
    void ShowMessage(const QString &text, int ms) override;
    void ShowMessageBoxes(const QString &text, const QString &detail) override;

private:
    QString m_folder;
    int m_startupLoadOption = startup::kLayoutLatest;
    startup::WinRect m_rect;
    int m_mode = 1;
    std::deque<QString> m_requests;
};
