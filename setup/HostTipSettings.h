#pragma once
// The Tip of the Day settings read and written through the model host, under
// their settings-file names, so that they live wherever the program keeps
// its settings.
#include "setup/TipSettings.h"

class HostTipSettings final : public TipSettings
{
public:
    bool ShowTipsAtStartup() const override;
    void SetShowTipsAtStartup(bool show) override;
    int TipNumber() const override;
    void SetTipNumber(int index) override;
    int IsNotFirstTimeOpen() const override;
    void SetIsNotFirstTimeOpen(int value) override;
};
