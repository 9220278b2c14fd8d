#pragma once
// The owner of Results and Operations and of the search box for the running
// program: makes each window once, hidden, when first asked for, keeps it for
// the whole run, and answers the controller's StudyResults.
// Made after the main window and let go before it.
#include "controller/StudyResults.h"

#include <memory>

class DlgMain;
class DlgResultsAndOperations;
class DlgSearch;
class ProgramController;

class ResultsAndSearch final : public StudyResults
{
public:
    explicit ResultsAndSearch(DlgMain &window);
    ~ResultsAndSearch() override;
    ResultsAndSearch(const ResultsAndSearch &) = delete;
    ResultsAndSearch &operator=(const ResultsAndSearch &) = delete;

    // The windows, made hidden on first use.
    DlgResultsAndOperations &Results();
    DlgSearch &Search();
    bool hasResults() const { return bool(m_results); }
    bool hasSearch() const { return bool(m_search); }

    void ShowResults(const QList<CardObject *> &objects) override;
    void ShowSearch(const QString &text) override;

private:
    DlgMain &m_window;
    ProgramController &m_controller;
    // Owned here; their Qt parent is the main window only so that they stand
    // over it, and they go before it does.
    std::unique_ptr<DlgResultsAndOperations> m_results;
    std::unique_ptr<DlgSearch> m_search;
};
