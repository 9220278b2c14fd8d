#include "tools/StudyPanes.h"

#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "controller/StudyResults.h"
#include "controller/WorkspaceWindows.h"
#include "tools/DlgKnowledgeTree.h"
#include "model/Assoc.h"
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
                        ProgramController &controller = context.controller;
                        DlgRevisionAndTesting::Hooks hooks;
                        // A bar of the graph lists its items in Results and Operations.
                        hooks.showResults = [&controller](const QList<Assoc *> &items) {
                            if (StudyResults *results = controller.Results())
                                results->ShowResults(QList<CardObject *>(items.begin(), items.end()));
                        };
                        auto revision = std::make_unique<DlgRevisionAndTesting>(controller, std::move(hooks));
                        revision->ConnectTo(context.window);
                        return std::unique_ptr<QWidget>(std::move(revision));
                    }});
}

} // namespace study_panes
