#pragma once
// What the dispatcher and the card windows ask of the Revision and Testing
// pane: the state of its test buttons, the tint of "TEST Next Due" and a
// refresh of its figures. The pane's window (tools/) implements it; the
// main window finds it in its pane registry under kPaneKey.
#include "platform/system/ColorRef.h"

#include <QString>

class RevisionPane
{
public:
    // The pane's key, as the layouts name its tool window.
    static inline const QString kPaneKey = QStringLiteral("Revision and Testing");

    virtual ~RevisionPane() = default;

    // True while "Force Start Test" is pressed in (a test runs).
    virtual bool forceStartTestPressed() const = 0;
    virtual void StopAutoShow() = 0;
    // The test buttons as a test starts (`on`) or ends.
    virtual void SetTestModeButtons(bool on) = 0;
    // 0 for the plain face, else the COLORREF "TEST Next Due" is tinted towards.
    virtual void SetNextDueButtonColour(platform::COLORREF colour) = 0;
    virtual void RefreshAll() = 0;
};
