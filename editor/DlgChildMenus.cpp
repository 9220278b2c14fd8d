// The card window's popup menus and the object commands behind them.
#include "editor/DlgChild.h"

bool DlgChild::OnMenuCommand(int) { return false; }
void DlgChild::SelectMenuObject() {}
void DlgChild::OnCutMultiple() {}
void DlgChild::OnCopyMultiple() {}
void DlgChild::OnPasteMultiple() {}
void DlgChild::OnDeleteMultiple() {}
void DlgChild::OnPaste() {}
void DlgChild::OnCopyForExport() {}
void DlgChild::OnSendToBack() {}
void DlgChild::OnSelectEnhancers() {}
void DlgChild::OnShowParentIdea() {}
void DlgChild::OnMakeFirstIdea() {}
void DlgChild::OnAddAssociationFrom() {}
void DlgChild::OnChangeEnhancerParent() {}
void DlgChild::OnViewAssocDetails() {}
void DlgChild::OnViewHyperlinkDetails() {}
void DlgChild::OnOperateOnCardData() {}
void DlgChild::OnAnalyzeCard() {}
void DlgChild::OnChangeBackground() {}
void DlgChild::OnPrintCard() {}
void DlgChild::OnCentreOnFirstIdea() {}
void DlgChild::OnPlaySound() {}
void DlgChild::OnEditSound() {}
void DlgChild::AdoptPastedEnhancers() {}
