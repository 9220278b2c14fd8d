/*
 * Makes the results window and the search box on first use and shows them when the controller
 * asks. The constructor registers this object with the controller, and the destructor withdraws it
 * before the windows go. The search box reaches the results window through a callback, so opening
 * a search does not by itself create the results window here.
 */
#include "tools/ResultsAndSearch.h"

#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "platform/system/Guard.h"
#include "tools/DlgResultsAndOperations.h"
#include "tools/DlgSearch.h"

namespace {
constexpr int kPlaceShowSearch = 133;
}

ResultsAndSearch::ResultsAndSearch(DlgMain &window) : m_window(window), m_controller(window.Controller())
{
    m_controller.setStudyResults(this);
}

ResultsAndSearch::~ResultsAndSearch()
{
    // Another object may have been registered since; that one is left in place.
    if (m_controller.Results() == this)
        m_controller.setStudyResults(nullptr);
    // The search box goes first because its callback calls Results() on this object.
    m_search.reset();
    m_results.reset();
}

DlgResultsAndOperations &ResultsAndSearch::Results()
{
    if (!m_results) {
        DlgResultsAndOperations::Hooks hooks;
        // The options sheet's Testing Options page.
        hooks.showTestingOptions = [this] { m_controller.ShowOptionsSheet(false); };
        m_results = std::make_unique<DlgResultsAndOperations>(m_controller.jobs(), std::move(hooks), &m_window);
    }
    return *m_results;
}

DlgSearch &ResultsAndSearch::Search()
{
    if (!m_search)
        m_search = std::make_unique<DlgSearch>(m_controller.jobs(), [this] { return &Results(); }, &m_window);
    return *m_search;
}

void ResultsAndSearch::ShowResults(const QList<CardObject *> &objects)
{
    DlgResultsAndOperations &results = Results();
    results.FillResults(objects, DlgResultsAndOperations::kToolFill);
    results.showModeless();
}

void ResultsAndSearch::ShowSearch(const QString &text)
{
    platform::guarded(kPlaceShowSearch, [&] {
        DlgSearch &search = Search();
        // An empty text leaves the search box with the text it already had.
        if (!text.isEmpty())
            search.SetSearchText(text);
        search.show();
        search.raise();
        search.activateWindow();
    });
}
