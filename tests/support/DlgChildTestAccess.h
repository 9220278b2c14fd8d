#pragma once
// DlgChildTestAccess: the card window's pointer, selection and timing state
// for tests, which set up one moment of a gesture (where the pointer is, which
// idea is current, when the last move was) instead of playing every event
// that leads to it. The window keeps that state private; this peer is its
// only other reader.
#include "editor/DlgChild.h"
#include "model/PtrList.h"
#include "model/TimeStamp.h"

#include <QPoint>
#include <QString>

class DlgChildTestAccess
{
public:
    explicit DlgChildTestAccess(DlgChild &window) : m_window(window) {}

    // The pointer as the last mouse move left it (window coordinates), and
    // the button of the last press (1 left, 2 right).
    QPoint pointer() const { return m_window.LastMousePosition; }
    void setPointer(QPoint windowPosition) { m_window.LastMousePosition = windowPosition; }
    void setPointer(QPoint windowPosition, short button)
    {
        m_window.LastMousePosition = windowPosition;
        m_window.LastButton = button;
    }

    // The idea the window's commands act on.
    CardObject *currentIdea() const { return m_window.CurrentIdea; }
    void setCurrentIdea(CardObject *object) { m_window.CurrentIdea = object; }

    // What a popup menu acts on: the object under the right click and the
    // selection saved when the menu opened.
    void setMenuObject(CardObject *object) { m_window.MenuObject = object; }
    // Saves the canvas selection as the menu's, as opening a menu does.
    void saveMenuSelection() { m_window.SaveSelection(&m_window.MenuSelection); }
    // The selection SaveSelection() saved without a list.
    int savedSelectionCount() const { return m_window.Selection.Count(); }

    // The change event being handled (DlgChild::ChangeStates).
    int changeState() const { return m_window.ChangeState; }
    void setChangeState(int state) { m_window.ChangeState = state; }

    // Each stamp set to the clock's now.
    void stampLastMove() { NowStamp(m_window.LastMoveTime); }
    void stampLastIdeaClick() { NowStamp(m_window.LastIdeaClickTime); }
    void stampArrowKeyMove() { NowStamp(m_window.ArrowKeyMoveTime); }
    bool lastMoveStamped() const { return m_window.LastMoveTime.time != 0; }
    bool arrowRefitPending() const { return m_window.ArrowKeyMoveTime.time != 0; }

    // Enhancers waiting for a new parent.
    int pendingEnhancerCount() const { return m_window.PendingEnhancers->GetCount(); }
    // True when the window's own queue holds `text` (taken or not).
    bool queueHolds(const QString &text) const { return m_window.RequestQueue.contains(text); }

private:
    DlgChild &m_window;
};
