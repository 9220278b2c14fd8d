#pragma once
// The Tip of the Day settings kept in the program's settings file, so the
// window reads and writes the same values the file stores.
#include "setup/TipSettings.h"

struct ProgramSettings;

class ProgramTipSettings final : public TipSettings
{
public:
    // `settings` must outlive this object; usually the controller's Settings().
    explicit ProgramTipSettings(ProgramSettings &settings) : m_settings(settings) {}

    bool ShowTipsAtStartup() const override;
    void setShowTipsAtStartup(bool show) override;
    int TipNumber() const override;
    void setTipNumber(int index) override;
    int IsNotFirstTimeOpen() const override;
    void setIsNotFirstTimeOpen(int value) override;

private:
    ProgramSettings &m_settings;
};
