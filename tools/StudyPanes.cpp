#include "tools/StudyPanes.h"

#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "controller/StudyResults.h"
#include "controller/WorkspaceWindows.h"
#include "tools/DlgKnowledgeTree.h"
#include "tools/DlgLibrary.h"
#include "model/Assoc.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/DlgTemplateCards.h"
#include "tools/DlgTemplateIdeas.h"
#include "controller/CChildWnd.h"
#include "controller/PaneHost.h"
#include "editor/DlgChild.h"

namespace studypanes {

namespace {

// The template windows reach a card window by its card's composite UID, so
// one that closed meanwhile is never found.
std::function<DlgChild *(const QString &)> cardWindowFinder(PaneHost &window)
{
    // The pane dies with the registry, before its host.
    return [&window](const QString &uid) -> DlgChild * {
        if (uid.isEmpty())
            return nullptr;
        return DlgChild::Of(window.CardWindowOf(uid));
    };
}

} // namespace

void registerStudyPanes(PaneRegistry &panes)
{
    panes.Register({KnowledgeTreePane::kPaneKey, QStringLiteral("Knowledge Tree"), [](const PaneRegistry::Context &context) {
                        ProgramController &controller = context.controller;
                        auto tree = std::make_unique<DlgKnowledgeTree>(controller.jobs(), controller, controller, controller);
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
                        revision->connectTo(context.window);
                        return std::unique_ptr<QWidget>(std::move(revision));
                    }});
    panes.Register({DlgTemplateCards::kDockName, QStringLiteral("Template Cards"), [](const PaneRegistry::Context &context) {
                        return std::unique_ptr<QWidget>(
                            std::make_unique<DlgTemplateCards>(context.controller.jobs(), cardWindowFinder(context.window)));
                    }});
    panes.Register({DlgTemplateIdeas::kDockName, QStringLiteral("Template Ideas"), [](const PaneRegistry::Context &context) {
                        return std::unique_ptr<QWidget>(
                            std::make_unique<DlgTemplateIdeas>(context.controller.jobs(), cardWindowFinder(context.window)));
                    }});
    // Made when the learner or the start-up choice asks for it, let go when
    // its tool window closes (its rows saved as it goes).
    panes.Register({DlgLibrary::kDockName, DlgLibrary::kCaption,
                    [](const PaneRegistry::Context &context) {
                        return std::unique_ptr<QWidget>(std::make_unique<DlgLibrary>(context.controller.jobs()));
                    },
                    true});
}

} // namespace studypanes
