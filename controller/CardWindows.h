#pragma once
// What the chapter commands and the workspace layouts need of the main
// window: its card windows, its docked panes and its place on the desktop.
// Card windows are named by their card's composite UID text, so nothing here
// holds a pointer that a closed window could leave dangling. Every call does
// nothing (or gives false, empty or null) when its window is not there.
#include "controller/StartupRules.h"

#include <QString>
#include <QStringList>

class KnowledgeTreePane;
namespace platform {
class DockDocument;
}

class CardWindows
{
public:
    virtual ~CardWindows() = default;

    // The current card window leaves its mode (a test pass, an open text
    // edit); the program mode is then navigation.
    virtual void LeaveMode() = 0;
    // Every card window whose card is modified stores its drawing into it,
    // so a save writes what the learner sees. False when a card's drawing
    // could not be stored (each window has told the learner why).
    virtual bool CommitAll() = 0;
    // The card of the active card window; empty without one.
    virtual QString activeCardUid() const = 0;
    // The cards of the open card windows, in the main window's list order.
    virtual QStringList openCardUids() const = 0;

    // Activates the card's window, or opens a new one showing it; false when
    // no window could be made.
    virtual bool OpenCard(const QString &cardUid) = 0;
    // Gives the new card in the active window its default ideas and starts
    // the text edit of the first one; false when there is no such window.
    virtual bool StartWithDefaultContent(const QString &cardUid) = 0;
    // Opens a card window showing the card (its drawing, 30 undo levels, an
    // empty undo history) in place of a document window that a layout
    // brought back empty; it goes after the card windows open so far. False
    // when no window could be made.
    virtual bool RestoreCardWindow(platform::DockDocument &document, const QString &cardUid) = 0;

    // Closes the card's window, dropping what it had not stored.
    virtual void CloseCardWindow(const QString &cardUid) = 0;
    virtual void CloseAllCardWindows() = 0;

    // The Knowledge Tree; with `create` the main window makes its pane when
    // it is missing. Null when there is none.
    virtual KnowledgeTreePane *KnowledgeTree(bool create) = 0;
    // The docked windows are destroyed and made again from the built-in
    // arrangement, with the Knowledge Tree and the tool-bar contents; no card
    // window is current afterwards.
    virtual void ResetDocks() = 0;
    virtual void RefreshRevisionAndTesting() = 0;

    // The main window's place on the screen, and moving it to a saved place
    // fitted to the desktop.
    virtual startup::WinRect mainWindowRect() const = 0;
    virtual void fitToDesktop(const startup::WinRect &rect) = 0;
};
