#pragma once
// What the main window asks of the Layout Library, the floating list of the
// layouts the learner saved: show it (made when it is not open), take in the
// layouts saved since it last looked, and let it go. The window (tools/)
// and its owner implement it; the program installs it in the main window.
class LayoutLibrary
{
public:
    virtual ~LayoutLibrary() = default;

    // Makes the window when it is not open and shows it restored, then takes
    // in the layouts saved since it last looked.
    virtual void showLibrary() = 0;
    // Takes in the layouts saved since the window last looked; nothing when
    // it is not open (they wait in their file).
    virtual void ImportNewLayoutFiles() = 0;
    // Destroys the window, its rows saved first; nothing when it is not open.
    virtual void DestroyLibrary() = 0;
    virtual bool isLibraryOpen() const = 0;
};
