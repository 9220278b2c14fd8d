#pragma once
// The options sheet and the Layout Library while the main window runs (the
// library is a pane of the main window's registry, shown on demand). Made after the main window and let go before it; while it
// lives the controller's ShowOptionsSheet runs the sheet and the main
// window's Layout Library is this one.
#include "controller/LayoutLibrary.h"
#include "controller/OptionsSheet.h"

class DlgLibrary;
class DlgMain;
class ProgramController;

class SettingsWindows final : public OptionsSheet, public LayoutLibrary
{
public:
    explicit SettingsWindows(DlgMain &window);
    // Lets the library go (its rows saved) and takes itself out.
    ~SettingsWindows() override;
    SettingsWindows(const SettingsWindows &) = delete;
    SettingsWindows &operator=(const SettingsWindows &) = delete;

    void ShowOptionsSheet(bool startOnGeneral) override;

    void showLibrary() override;
    void ImportNewLayoutFiles() override;
    void DestroyLibrary() override;
    bool isLibraryOpen() const override;
    // The open library, or null.
    DlgLibrary *Library() const;

private:
    DlgMain &m_window;
    ProgramController &m_controller;
};
