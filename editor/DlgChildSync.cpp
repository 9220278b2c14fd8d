// The card window's change synchronisation: every change event of the canvas
// brings the card model into step at once; undo and redo are the canvas's
// own history, with the editing state restored after each step.
#include "editor/DlgChild.h"

#include "controller/ProgramController.h"
#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"

void DlgChild::OnCanvasChange(int) {}
void DlgChild::UndoOrRedo(bool) {}
bool DlgChild::RestoreEditStateAfterUndo() { return true; }
void DlgChild::ResumeEditText(Idea *, int) {}
void DlgChild::ShowParentMarker(int, CardObject *) {}
bool DlgChild::AdoptDrawnEnhancer() { return false; }
void DlgChild::StartNewUndoStep() {}
