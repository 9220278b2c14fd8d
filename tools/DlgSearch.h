#pragma once
// The search box: finds the ideas of the open chapters whose text holds the
// terms typed into its history combo, or highlighted in its text box, and
// lists them in Results and Operations. A term that is a web address opens
// in the desktop's browser instead. Made once by its owner, hidden and shown
// for the rest of the run; the history lives as long as the window.
#include "controller/ProgramJobs.h"
#include "tools/IdeaSearch.h"

#include <QDialog>
#include <QString>

#include <functional>

class DlgResultsAndOperations;
class QCheckBox;
class QLabel;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class DlgSearch : public QDialog
{
    Q_OBJECT
public:
    enum Control : int { kText = 1564, kTerms = 1566, kSearch = 1008, kExactWord = 1569 };

    static const QString kTitle;
    static const QString kPlaceholder;
    static const QString kNilNotice;

    // The Results and Operations window, made when first asked for.
    using ResultsWindow = std::function<DlgResultsAndOperations *()>;

    // `controller` must outlive the window.
    DlgSearch(const ProgramJobs &jobs, ResultsWindow results, QWidget *parent = nullptr);
    ~DlgSearch() override;

    // The text box takes `text`, as plain text when it is rich text.
    void SetSearchText(const QString &text);
    // The "SEARCH" button and Enter in the terms.
    void OnSearch();

    QComboBox &Terms() const { return *m_terms; }
    QPlainTextEdit &TextBox() const { return *m_text; }
    QCheckBox &exactWord() const { return *m_exact; }
    QPushButton &searchButton() const { return *m_search; }
    // What the last search found: "Nil", or how many ideas.
    QString Outcome() const;
    bool highlightFlag() const { return m_highlight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void focusTerms();
    void addToHistory(const QString &terms);
    void ShowResults(const QList<class CardObject *> &hits);
    void showNoHits();

    ProgramJobs m_jobs;
    ResultsWindow m_results;
    QComboBox *m_terms;      // child
    QPlainTextEdit *m_text;  // child
    QCheckBox *m_exact;      // child
    QPushButton *m_search;   // child
    QLabel *m_outcome;       // child
    bool m_highlight = false;
    bool m_shownOnce = false;
    ideasearch::PlainTextCache m_cache;
};
