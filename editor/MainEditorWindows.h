#pragma once
// The idea text editor and the pickers of the study program's main window:
// made with the main window, handed to it and to the card windows, and taken
// back before it goes. The pickers fill the docking frame's popups as they
// are about to show; the dispatcher's "QueueAddedColor" and
// "SyncZoomPicker" reach them as operations of the main window.
#include <memory>

class DlgIdeaEdit;
class DlgMain;
class PickerPopups;
class ProgramIdeaEditServices;

class MainEditorWindows
{
public:
    // `window` must outlive this object.
    explicit MainEditorWindows(DlgMain &window);
    ~MainEditorWindows();
    MainEditorWindows(const MainEditorWindows &) = delete;
    MainEditorWindows &operator=(const MainEditorWindows &) = delete;

    DlgIdeaEdit &Editor() { return *m_editor; }
    PickerPopups &Pickers() { return *m_pickers; }

private:
    DlgMain &m_window;
    std::unique_ptr<ProgramIdeaEditServices> m_services;
    std::unique_ptr<DlgIdeaEdit> m_editor;
    std::unique_ptr<PickerPopups> m_pickers;
};
