#pragma once
// The UiServices the study program installs: Qt's boxes and file dialogs, and
// the program's own windows for the rest: notices in the transient notice
// window, text prompts in DlgPrompt, progress in DlgPleaseWait.
#include "platform/system/QtUiServices.h"

class ProgramFolders;

class ProgramUiServices final : public platform::QtUiServices
{
public:
    // `owner` parents every dialog and notice; nullptr means the active window.
    explicit ProgramUiServices(QWidget *owner = nullptr) : QtUiServices(owner) {}

    // The settings of the program controller while one lives (not owned;
    // null takes them away): the progress window's default place lies over
    // the main window's rectangle as they hold it.
    void setPlacementSettings(ProgramFolders *settings) { m_settings = settings; }

    void notice(const QString &text, int ms) override;
    void closeNotice(const QString &text) override;
    std::optional<QString> promptText(const QString &title, const QString &label, const QString &initial) override;
    std::unique_ptr<platform::Progress> progress(const QString &title, const QString &text, int maximum) override;

private:
    ProgramFolders *m_settings = nullptr;
};
