#pragma once
// What the tools and the card windows ask of Results and Operations and of
// the search box: list card objects, or open the search. The program's
// owner of those two windows (tools/) implements it and installs it in the
// controller; without it nothing is listed.
#include <QList>
#include <QString>

class CardObject;

class StudyResults
{
public:
    virtual ~StudyResults() = default;

    // Lists the ideas and associations in Results and Operations (replacing
    // its rows unless the learner chose to append) and shows it. Each object
    // may carry its card and chapter in its scratch; the list is not kept.
    virtual void ShowResults(const QList<CardObject *> &objects) = 0;
    // Shows the search box; a non-empty `text` (rich or plain) goes into its
    // text box for highlighting.
    virtual void ShowSearch(const QString &text) = 0;
};
