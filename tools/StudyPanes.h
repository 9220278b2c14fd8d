#pragma once
// The program's docked panes: one registration each in the main window's
// pane registry (PaneRegistry.h says how to add one). The program and the
// tests that build the whole main window call it before OnInitDialog.
class PaneRegistry;

namespace studypanes {

// The Knowledge Tree (KnowledgeTreePane::kPaneKey) and the
// Revision and Testing window (DlgRevisionAndTesting::kDockName), and the
// two template windows (TemplatePane::kCardsKey, kIdeasKey).
void registerStudyPanes(PaneRegistry &panes);

} // namespace studypanes
