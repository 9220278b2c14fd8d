#pragma once
// Running the main window's request dispatcher before its next tick, for a
// window that needs queued requests done (the program controller implements
// it; see ProgramController::ProcessRequestsNow for when nothing runs).
class RequestRunner
{
public:
    // Runs the queued requests at once, unless the dispatcher is already
    // running; then the running loop takes them in its turn.
    virtual void ProcessRequestsNow() = 0;
    // Runs them on the next turn of the event loop, for code inside a
    // window's event handler; several calls before that turn give one run.
    virtual void processRequestsSoon() = 0;

protected:
    ~RequestRunner() = default;
};
