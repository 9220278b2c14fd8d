#pragma once
// What a docked pane may ask of the window that hosts it: the options sheet,
// a card window found by its card, and the current card window. The main
// window implements it; a pane's factory gets it in place of the main window
// itself, so a pane reaches nothing else of it.
#include <QString>

class CardWindowTargets;
class CChildWnd;

class PaneHost
{
public:
    virtual ~PaneHost() = default;

    // The options sheet on its General page or its Testing Options page;
    // without one, says so.
    virtual void ShowOptionsSheet(bool onGeneral) = 0;
    // The host of the open card window whose card has the composite UID
    // `uid` (exact), or null when none is open.
    virtual CChildWnd *CardWindowOf(const QString &uid) const = 0;
    // The current card window, or null.
    virtual CardWindowTargets *currentCardTargets() const = 0;
};
