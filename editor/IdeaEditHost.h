#pragma once
// What the idea text editor needs of the window it edits in (the card
// window) and of the program around it. The editor knows nothing else of
// either: the card window implements IdeaEditHost, the program installs an
// IdeaEditServices (ProgramIdeaEditServices), tests their own.
#include <QString>

#include <cstdint>

class DlgIdeaEdit;
class Idea;
class QString;
class QWidget;
struct InstanceData;

namespace platform {
class CIdeaRichEdit;
}

class IdeaEditHost
{
public:
    virtual ~IdeaEditHost();
    // The widget the canvas's window coordinates (CMetaDraw::ToWindowX/Y)
    // are counted in. The editor lies over it, as its child, while it edits.
    virtual QWidget *editSurface() = 0;
    // The learner clicked into the editor: the window's current object
    // becomes this idea and its last mouse-down is now.
    virtual void editorActivated(Idea &idea) = 0;
    // The window's own copy of the mode ("IdeaEditDefineThisAsTemplate"
    // drops back to navigation).
    virtual void SetLocalMode(int mode) = 0;
    // A command of the card's view (zoom, centring, Auto Arrange) chosen
    // while the text is edited: the window finishes the edit and runs it.
    virtual void runViewCommand(const QString &command) = 0;
};

class IdeaEditServices
{
public:
    virtual ~IdeaEditServices();
    // Appends one complete request to the program's queue.
    virtual void SendRequest(const QString &request) = 0;
    // A command the learner gave in the editor (a shortcut key, Undo or Redo
    // of the text's menu): queued as a DoCommand request and run on the next
    // turn of the event loop, as the main window's menu runs its commands,
    // not on the main window's next tick.
    virtual void sendCommandNow(const QString &command) = 0;
    // The settings in force (AutoJoin, ReturnTriggersCtrlMTF,
    // ResizableEdgeToEditTextTF, FastAssociation, the new-idea font).
    virtual const InstanceData &Settings() const = 0;
    virtual void setAutoJoin(bool on) = 0;
    // The program-wide mode (ProgramController::SetMode).
    virtual void SetMode(int mode, int submode) = 0;
    // A transient notice for `ms` milliseconds.
    virtual void ShowNotice(const QString &text, int ms) = 0;
    // Typing counts as study activity.
    virtual void NoteActivity() = 0;
    // True while a card window runs an undo or redo step: the editor must
    // then not close the canvas's undo step.
    virtual bool UndoRunning() const = 0;
    // Shows or removes " - Undo/Redo Mode" at the end of the main window's
    // title.
    virtual void setUndoRedoTitle(bool on) = 0;
    // "TextEditSymbols": the math symbol tool bar, inserting into `edit`.
    virtual void showMathSymbols(DlgIdeaEdit &editor, platform::CIdeaRichEdit &edit) = 0;
    // The edit ended: the tool bar goes out of sight and inserts nowhere.
    virtual void hideMathSymbols() = 0;
    // Milliseconds on a clock that never steps back (elapsed times of the
    // editor's periods must not be fooled by a change of the wall clock).
    virtual std::int64_t ElapsedMs() const = 0;
};
