#pragma once
// Where a transient notice stands: near what it concerns, never over the
// learner's work. A notice about the card goes beside the card's visible
// objects (below, right, above or left of them, inside the card's view);
// when none of those places is free it goes to the window's status corner
// (bottom right, then the other corners) and, when even that covers the
// work, just outside the window. The status corner is that of the card
// area when one is given, so a notice never covers the docked panes (their
// tabs sit in the window's own corner). A modal dialog open while the
// notice shows is kept clear as the work is: the learner answers it, and a
// notice over it would hide its text or buttons. It always stays on the
// screen.
#include <QRect>
#include <QSize>

struct NoticeSurroundings
{
    QRect window;  // the owner window's frame, global; empty: none
    QRect work;    // the visible part of the card's view, global; empty: no card
    QRect covered; // what the learner works on (the visible objects), global; empty: nothing
    QRect screen;  // the screen's available area; empty: unbounded
    QRect documents; // the card area (where card windows stand), global; empty: the window
    QRect modal;   // an open modal dialog's frame, global; empty: none
};

// The notice's frame, of `size`, by the rules above. Pure; O(1).
QRect placeNotice(const NoticeSurroundings &around, QSize size);
