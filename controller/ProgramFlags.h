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
#include <QString>
#include <cstdint>

class ProgramFlags
{
public:
    // The second the current test pass began (the test time of its items).
    std::uint32_t TestTime() const { return m_testTime; }
    void setTestTime(std::uint32_t seconds) { m_testTime = seconds; }
    // True while a test runs because "Force Start Test" asked for it.
    bool ForcedTesting() const { return m_forcedTesting; }
    void setForcedTesting(bool forced) { m_forcedTesting = forced; }
    // A template dropped on a card: the card window takes it on its next
    // mouse move once no template drag is running; it expires otherwise.
    void noteTemplateDrop()
    {
        m_templateDropPending = true;
        NowStamp(m_templateDropTime);
    }
    void setTemplateDragActive(bool active) { m_templateDragActive = active; }
    bool templateDropWaiting() const { return m_templateDropPending && !m_templateDragActive; }
    bool TemplateDropPending() const { return m_templateDropPending; }
    const TimeStamp &TemplateDropTime() const { return m_templateDropTime; }
    void forgetTemplateDrop() { m_templateDropPending = false; }
    // True when the Knowledge Tree had the focus last (not a card window).
    bool treeHasFocus() const { return m_treeFocus; }
    void setTreeFocus(bool focus) { m_treeFocus = focus; }
    // True while a long operation runs that chapter commands must not cross:
    // while it is set, nothing closes, deletes or reloads the chapters and
    // cards such a run walks (see BusyScope).
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    // What a command refused while busy says.
    static QString busyText() { return QStringLiteral("Events Occuring... Busy"); }
    // True while a canvas undo or redo step is replayed.
    bool UndoRunning() const { return m_undoRunning; }
    void setUndoRunning(bool running) { m_undoRunning = running; }
    // The tool bar's combos were set by the program (not the learner) then.
    void noteComboChange() { NowStamp(m_comboChangeTime); }
    void forgetComboChange() { m_comboChangeTime = TimeStamp{}; }
    const TimeStamp &comboChangeTime() const { return m_comboChangeTime; }
    // The drawings new cards and new ideas start from, set by the template
    // windows; null when there is none (not owned).
    platform::CMetaDraw *defaultCardCanvas() const { return m_defaultCardCanvas.data(); }
    platform::CMetaDraw *defaultIdeaCanvas() const { return m_defaultIdeaCanvas.data(); }
    void setDefaultCardCanvas(platform::CMetaDraw *card) { m_defaultCardCanvas = card; }
    void setDefaultIdeaCanvas(platform::CMetaDraw *idea) { m_defaultIdeaCanvas = idea; }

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

// The busy flag set for the life of a run that walks chapters or cards and
// turns the event loop meanwhile (a progress window, a print): whatever way
// the run ends, the flag goes back to what it was, so runs may nest.
class BusyScope
{
public:
    explicit BusyScope(ProgramFlags &flags) : m_flags(flags), m_was(flags.isBusy()) { flags.setBusy(true); }
    ~BusyScope() { m_flags.setBusy(m_was); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    ProgramFlags &m_flags;
    bool m_was;
};
