#pragma once
// The owner of the options sheet and the Layout Library while the main
// window runs. Made after the main window and let go before it; while it
// lives the controller's ShowOptionsSheet runs the sheet and the main
// window's Layout Library is this one.
#include "controller/LayoutLibrary.h"
#include "controller/OptionsSheet.h"

#include <QPointer>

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

    void ShowLibrary() override;
    void ImportNewLayoutFiles() override;
    void DestroyLibrary() override;
    bool IsLibraryOpen() const override;
    // The open library, or null.
    DlgLibrary *Library() const;

private:
    DlgMain &m_window;
    ProgramController &m_controller;
    // Its Qt parent is the main window; this owner lets it go.
    QPointer<DlgLibrary> m_library;
};
