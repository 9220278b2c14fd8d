#pragma once
// The settings the Tip of the Day window reads and writes, as the settings
// file names them. The program controller provides them from its settings.
class TipSettings
{
public:
    virtual ~TipSettings();

    // ShowTipsAtStartup: whether the window opens at start-up.
    virtual bool ShowTipsAtStartup() const = 0;
    virtual void setShowTipsAtStartup(bool show) = 0;
    // TipNumber: the index of the tip shown last.
    virtual int TipNumber() const = 0;
    virtual void setTipNumber(int index) = 0;
    // IsNotFirstTimeOpen: 1 once the window has been shown.
    virtual int IsNotFirstTimeOpen() const = 0;
    virtual void setIsNotFirstTimeOpen(int value) = 0;
};
