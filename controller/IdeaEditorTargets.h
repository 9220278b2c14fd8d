#pragma once
// What the main window asks of the program's one idea text editor: whether
// it is open, which canvas it edits on, its commands and letting go of its
// edit. The editor (editor/) implements it and installs itself with the
// main window's editors; the card windows reach the same one.
#include <QString>

class QObject;
namespace platform {
class CMetaDraw;
}

class IdeaEditorTargets
{
public:
    virtual ~IdeaEditorTargets() = default;

    virtual bool IsOpen() const = 0;
    // The canvas of the open edit, or null.
    virtual platform::CMetaDraw *editedCanvas() const = 0;
    // Ends the edit at once, so it borrows no card or canvas any more.
    virtual void HideEditor() = 0;
    virtual void OnEditorCommand(const QString &command) = 0;
    // The edited text as plain text (empty when no edit is open).
    virtual QString editedPlainText() const = 0;
    // For the menus: whether text is selected in the open edit, and whether
    // its paragraphs there are aligned left already.
    virtual bool HasSelectedText() const = 0;
    virtual bool isAlignedLeft() const = 0;

    // The program's idea editor, or null (also once `lifetime`, the object
    // that owns it, is destroyed). Not owned.
    static void Install(IdeaEditorTargets *editor, QObject *lifetime);
    static IdeaEditorTargets *Installed();
};
