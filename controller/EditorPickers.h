#pragma once
// What the main window asks of the pickers in the tool bar's popups: the
// colour palette takes a colour the learner added, and the zoom picker
// follows the current card window. The pickers' owner (editor/) implements
// it and installs it in the main window while it lives; each picker is made
// when it is missing.
#include "platform/system/ColorRef.h"

class EditorPickers
{
public:
    virtual ~EditorPickers() = default;

    // The palette's newest colour, also among its swatches.
    virtual void QueueAddedColour(platform::COLORREF colour) = 0;
    // False when no card window is current.
    virtual bool SyncZoomPicker() = 0;
};
