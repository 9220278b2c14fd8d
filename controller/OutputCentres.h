#pragma once
// The two windows that take cards out of the program: the Export Center
// (cards as web pages) and the Print Center (cards on paper). The command
// executor reaches them through this interface once the learner's chapters
// are saved; the composition root makes them and installs them in the main
// window.
#include <QString>

class OutputCentres
{
public:
    virtual ~OutputCentres() = default;
    // Refills the Export Center's chapter list from the open chapters and
    // shows it.
    virtual void ShowExportCenter() = 0;
    // Shows the Print Center for the chapter of the card `cardUid` (a
    // composite UID), starting at that card; an empty or unknown card gives
    // no chapter and the first position.
    virtual void ShowPrintCenter(const QString &cardUid) = 0;
};
