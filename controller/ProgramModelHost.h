#pragma once
// What the card model asks of the program, answered by the program
// controller: its UIDs, its interval table, its settings, its chapter repair
// and the template idea canvas. ProgramController::InstallModelServices puts
// it in force.
#include "model/BasicModelHost.h"
#include "model/ModelHost.h"

class ProgramController;

class ProgramModelHost final : public ModelHost
{
public:
    explicit ProgramModelHost(ProgramController &controller);

    CompUID NewUID() override;
    std::int32_t IntervalMinutes(int index) override;
    std::int32_t SettingInt(const QString &key) override;
    QString SettingText(const QString &key) override;
    void SetSettingInt(const QString &key, std::int32_t value) override;
    bool RepairChapter(Chapter &chapter) override;
    bool OpenWithShell(const QString &target) override;
    bool PlaySoundAsync(const QString &path) override;
    void StopSound() override;
    platform::CMetaDraw *TemplateIdeaCanvas() override;

private:
    ProgramController &m_controller;
    BasicModelHost m_player; // its sound player; nothing else of it is used
};
