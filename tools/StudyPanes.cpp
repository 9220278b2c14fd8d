#include "tools/StudyPanes.h"

#include "controller/PaneRegistry.h"
#include "controller/WorkspaceWindows.h"
#include "tools/DlgKnowledgeTree.h"
#include "tools/DlgRevisionAndTesting.h"

namespace study_panes {

void RegisterStudyPanes(PaneRegistry &panes)
{
    panes.Register({WorkspaceWindows::kKnowledgeTreePane, QStringLiteral("Knowledge Tree"), [](const PaneRegistry::Context &context) {
                        auto tree = std::make_unique<DlgKnowledgeTree>(context.controller);
                        tree->Fill();
                        return std::unique_ptr<QWidget>(std::move(tree));
                    }});
    panes.Register({DlgRevisionAndTesting::kDockName, QStringLiteral("Revision and Testing"),
                    [](const PaneRegistry::Context &context) {
                        auto revision = std::make_unique<DlgRevisionAndTesting>(context.controller);
                        revision->ConnectTo(context.window);
                        return std::unique_ptr<QWidget>(std::move(revision));
                    }});
}

} // namespace study_panes
