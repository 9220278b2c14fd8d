#pragma once
// The events of the docking frame, numbered as the main window's event sink
// knows them. Every event is raised synchronously; a handler may call back
// into the frame.
class QObject;

namespace platform {

class DockHost;
class DockTool;

enum class DockEventId : int {
    ToolClick = 1,           // tool: a command tool, a combo item or a list item was chosen
    ToolWindowClosed = 2,    // window (DockToolWindow), number, object: the learner closed a tool window
    DocumentDeactivated = 5, // window (DockDocument), number, object: another document became active, or this one closes
    DocumentClosed = 6,      // window (DockDocument), number: the document is gone from the frame
    WindowMoved = 7,         // window (DockToolWindow): docked or floated
    DocumentActivated = 9,   // window (DockDocument): it is now the active document
    ToolPopup = 50,          // tool: its popup is about to show
    PopupClosed = 53,        // window (DockPopup), number: a popup closed
    HostedObject = 65,       // object: kept by the receiver until it is destroyed (never raised here)
};

struct DockEvent
{
    DockEventId id;
    DockTool *tool = nullptr;
    QObject *window = nullptr; // a DockToolWindow, DockDocument or DockPopup
    int number = 0;            // the window's 1-based place among its kind
    DockHost *object = nullptr; // the window's hosted object
};

} // namespace platform
