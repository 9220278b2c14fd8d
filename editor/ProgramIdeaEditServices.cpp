/*
 * Forwards the idea editor's calls to the program controller and keeps no settings of its own, so
 * the editor and the rest of the program see the same data. Only the window title, the elapsed
 * time and the two math symbol callbacks are handled here.
 */
#include "editor/ProgramIdeaEditServices.h"

#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "model/TimeStamp.h"

ProgramIdeaEditServices::ProgramIdeaEditServices(ProgramController &controller, QWidget *mainWindow)
    : m_controller(controller), m_mainWindow(mainWindow)
{
    // QElapsedTimer gives no defined elapsed time before start, so the clock runs from
    // construction.
    m_clock.start();
}

ProgramIdeaEditServices::~ProgramIdeaEditServices() = default;

void ProgramIdeaEditServices::SendRequest(const QString &request) { m_controller.SendRequest(request); }

void ProgramIdeaEditServices::sendCommandNow(const QString &command)
{
    m_controller.SendRequest(toRequest(requests::DoCommand{command}));
    // Queueing alone would leave the command waiting for the next processing; this asks for it
    // soon, still not within this call.
    m_controller.processRequestsSoon();
}

const InstanceData &ProgramIdeaEditServices::Settings() const { return m_controller.folders().Data(); }

// Writes the object that Settings() returns, so the next read sees the change.
void ProgramIdeaEditServices::setAutoJoin(bool on) { m_controller.folders().Data().AutoJoin = on; }

void ProgramIdeaEditServices::SetMode(int mode, int submode) { m_controller.SetMode(mode, submode); }

void ProgramIdeaEditServices::ShowNotice(const QString &text, int ms)
{
    m_controller.Notifier().ShowMessage(text, QString(), 0, ms);
}

void ProgramIdeaEditServices::NoteActivity() { m_controller.schedule().Timer().NoteActivity(NowSeconds()); }

bool ProgramIdeaEditServices::UndoRunning() const { return m_controller.flags().UndoRunning(); }

void ProgramIdeaEditServices::setUndoRedoTitle(bool on)
{
    if (!m_mainWindow)
        return;
    QString title = m_mainWindow->windowTitle();
    // Testing the ending makes repeated calls harmless: "Notes" becomes "Notes - Undo/Redo Mode"
    // once, and turning it off restores "Notes".
    const bool shown = title.endsWith(undoRedoTitle());
    if (on && !shown)
        title += undoRedoTitle();
    else if (!on && shown)
        title.chop(undoRedoTitle().size());
    m_mainWindow->setWindowTitle(title);
}

void ProgramIdeaEditServices::showMathSymbols(DlgIdeaEdit &editor, platform::CIdeaRichEdit &edit)
{
    // Calling an empty std::function throws, hence the test before each callback.
    if (m_mathSymbols)
        m_mathSymbols(editor, edit);
}

void ProgramIdeaEditServices::hideMathSymbols()
{
    if (m_hideMathSymbols)
        m_hideMathSymbols();
}

std::int64_t ProgramIdeaEditServices::ElapsedMs() const { return m_clock.elapsed(); }
