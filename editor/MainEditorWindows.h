#pragma once
// The idea text editor and the pickers of the study program's main window:
// made with the main window, handed to it and to the card windows, and taken
// back before it goes. The pickers fill the docking frame's popups as they
// are about to show; while this lives it is the main window's EditorPickers.
#include "controller/EditorPickers.h"
#include "editor/CMathSymbolsDlg.h"

#include <QPointer>

#include <memory>

class DlgIdeaEdit;
class DlgMain;
class PickerPopups;
class ProgramIdeaEditServices;

class MainEditorWindows final : public EditorPickers
{
public:
    // `window` must outlive this object.
    explicit MainEditorWindows(DlgMain &window);
    ~MainEditorWindows() override;
    MainEditorWindows(const MainEditorWindows &) = delete;
    MainEditorWindows &operator=(const MainEditorWindows &) = delete;

    DlgIdeaEdit &Editor() { return *m_editor; }
    PickerPopups &Pickers() { return *m_pickers; }
    // The math symbol tool bar, made at the first "TextEditSymbols" (null
    // before).
    CMathSymbolsDlg *MathSymbols() const { return m_mathSymbols; }

    void QueueAddedColour(platform::COLORREF colour) override;
    bool SyncZoomPicker() override;

private:
    DlgMain &m_window;
    std::unique_ptr<ProgramIdeaEditServices> m_services;
    std::unique_ptr<DlgIdeaEdit> m_editor;
    std::unique_ptr<PickerPopups> m_pickers;
    QPointer<CMathSymbolsDlg> m_mathSymbols; // child of the main window, kept for the run
};
