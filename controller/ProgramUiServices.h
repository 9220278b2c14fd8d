#pragma once
// The UiServices the study program installs: Qt's boxes and file dialogs, and
// the program's own windows for the rest: notices in the transient notice
// window, text prompts in DlgPrompt, progress in DlgPleaseWait.
#include "platform/system/QtUiServices.h"

class ProgramUiServices final : public platform::QtUiServices
{
public:
    // `owner` parents every dialog and notice; nullptr means the active window.
    explicit ProgramUiServices(QWidget *owner = nullptr) : QtUiServices(owner) {}

    void notice(const QString &text, int ms) override;
    void closeNotice(const QString &text) override;
    std::optional<QString> promptText(const QString &title, const QString &label, const QString &initial) override;
    std::unique_ptr<platform::Progress> progress(const QString &title, const QString &text, int maximum) override;
};
