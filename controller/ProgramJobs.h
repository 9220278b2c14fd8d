#pragma once
// The program controller's job objects, handed together to a window or a
// worker that uses several of them, so that it needs neither the controller
// nor its header. Whoever makes the window hands it in (the composition root,
// the pane registration, or the window that opens it); the controller gives
// its own with ProgramController::jobs(). Each reference outlives the
// receiver. A file that uses a job includes that job's header beside this
// one; this header declares the classes only.
class CanvasClipboard;
class ChapterRegistry;
class MessageNotifier;
class ProgramFlags;
class ProgramFolders;
class RequestQueue;
class StudySchedule;

struct ProgramJobs
{
    ChapterRegistry &chapters;  // the open chapters and their lookups
    StudySchedule &schedule;    // the schedule and the study statistics
    CanvasClipboard &clipboard; // the own clipboard of canvas objects
    ProgramFlags &flags;        // the state the windows share
    ProgramFolders &folders;    // the program folder, "mcf.ini", recent files
    MessageNotifier &notifier;  // notices and boxes that may wait for the main window
    RequestQueue &requests;     // the main window's queue of request texts
};
