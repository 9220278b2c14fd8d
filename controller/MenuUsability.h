#pragma once
// Which menu items the learner can use in the program's present state. An
// item that would do nothing now (Forward with no card ahead, Copy with
// nothing selected) is shown greyed in its open menu rather than chosen in
// vain; the same command from a tool bar or a key still runs. An item that
// leads nowhere on this system (a page of the maker's unpublished site, a
// help file that is not shipped) is greyed always, with its reason as tip.
#include <QString>

struct MenuState
{
    bool canGoBack = false;
    bool canGoForward = false;
    bool editorOpen = false;    // the idea text editor is open
    bool textSelected = false;  // ... with text selected in it
    bool alignedLeft = false;   // ... and its paragraphs there aligned left
    bool objectsSelected = false; // objects selected on the current card
    bool cardWindow = false;    // a card window is in front
    int cardWindows = 0;        // card windows open
    int cardWindowsKept = 0;    // how many Close Excess Card Windows keeps
};

// False for an item whose command cannot work in `state`; true for every
// item this table does not name.
bool menuItemUsable(const QString &tool, const MenuState &state);

// Why `tool` is greyed for good, shown as the greyed item's tip; empty for an
// item that is greyed only for the moment or never.
QString menuItemReason(const QString &tool);
