#pragma once
// The test double of StudyResults: records what would be listed in Results
// and Operations and what the search box would be opened with.
#include "controller/StudyResults.h"
#include "model/CardObject.h"

#include <QStringList>

class RecordingStudyResults final : public StudyResults
{
public:
    void ShowResults(const QList<CardObject *> &objects) override
    {
        listed = objects;
        ++shown;
    }
    void ShowSearch(const QString &text) override { searches << text; }

    QList<CardObject *> listed; // the last list
    int shown = 0;
    QStringList searches;
};
