#pragma once
// The state that several windows share through the program, each part behind
// its owner's operations: the test pass's time and forcing, a template being
// dragged or dropped, the Knowledge Tree's focus, the busy and undo flags,
// the tool bar's combo change and the drawings new cards and ideas start
// from. The program controller owns one; a window that only reads or sets
// flags takes this alone. UI thread only.
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"

#include <QPointer>
#include <cstdint>

class ProgramFlags
{
public:
    // The second the current test pass began (the test time of its items).
    std::uint32_t TestTime() const { return m_testTime; }
    void SetTestTime(std::uint32_t seconds) { m_testTime = seconds; }
    // True while a test runs because "Force Start Test" asked for it.
    bool ForcedTesting() const { return m_forcedTesting; }
    void SetForcedTesting(bool forced) { m_forcedTesting = forced; }
    // A template dropped on a card: the card window takes it on its next
    // mouse move once no template drag is running; it expires otherwise.
    void NoteTemplateDrop()
    {
        m_templateDropPending = true;
        NowStamp(m_templateDropTime);
    }
    void SetTemplateDragActive(bool active) { m_templateDragActive = active; }
    bool TemplateDropWaiting() const { return m_templateDropPending && !m_templateDragActive; }
    bool TemplateDropPending() const { return m_templateDropPending; }
    const TimeStamp &TemplateDropTime() const { return m_templateDropTime; }
    void ForgetTemplateDrop() { m_templateDropPending = false; }
    // True when the Knowledge Tree had the focus last (not a card window).
    bool TreeHasFocus() const { return m_treeFocus; }
    void SetTreeFocus(bool focus) { m_treeFocus = focus; }
    // True while a long operation runs that chapter commands must not cross.
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    // True while a canvas undo or redo step is replayed.
    bool UndoRunning() const { return m_undoRunning; }
    void SetUndoRunning(bool running) { m_undoRunning = running; }
    // The tool bar's combos were set by the program (not the learner) then.
    void NoteComboChange() { NowStamp(m_comboChangeTime); }
    void ForgetComboChange() { m_comboChangeTime = TimeStamp{}; }
    const TimeStamp &ComboChangeTime() const { return m_comboChangeTime; }
    // The drawings new cards and new ideas start from, set by the template
    // windows; null when there is none (not owned).
    platform::CMetaDraw *DefaultCardCanvas() const { return m_defaultCardCanvas.data(); }
    platform::CMetaDraw *DefaultIdeaCanvas() const { return m_defaultIdeaCanvas.data(); }
    void SetDefaultCardCanvas(platform::CMetaDraw *card) { m_defaultCardCanvas = card; }
    void SetDefaultIdeaCanvas(platform::CMetaDraw *idea) { m_defaultIdeaCanvas = idea; }

private:
    std::uint32_t m_testTime = 0;
    bool m_forcedTesting = false;
    bool m_templateDragActive = false;
    bool m_templateDropPending = false;
    TimeStamp m_templateDropTime;
    bool m_treeFocus = false;
    bool m_busy = false;
    bool m_undoRunning = false;
    TimeStamp m_comboChangeTime;
    QPointer<platform::CMetaDraw> m_defaultCardCanvas;
    QPointer<platform::CMetaDraw> m_defaultIdeaCanvas;
};
