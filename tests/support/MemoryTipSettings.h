#pragma once
// The Tip of the Day settings held in memory, as a test sets them up.
#include "setup/TipSettings.h"

class MemoryTipSettings final : public TipSettings
{
public:
    bool ShowTipsAtStartup() const override { return showTips; }
    void setShowTipsAtStartup(bool show) override { showTips = show; }
    int TipNumber() const override { return tipNumber; }
    void setTipNumber(int index) override { tipNumber = index; }
    int IsNotFirstTimeOpen() const override { return notFirstTime; }
    void setIsNotFirstTimeOpen(int value) override { notFirstTime = value; }

    bool showTips = true;
    int tipNumber = 0;
    int notFirstTime = 0;
};
