// The card window's test mode: revealing a card step by step, the pass
// check, marking and the end of a test.
#include "editor/DlgChild.h"

void DlgChild::StartTestMode() { SetLocalMode(Testing); }
void DlgChild::TestModeStep(QPoint) {}
void DlgChild::OnCanvasTestStep(int, int) {}

bool DlgChild::FinishTestMode()
{
    LocalMode = Navigation;
    return true;
}
