#pragma once
// Where a window finds Results and Operations and the search box, which the
// program installs after the windows that use them are made (the program
// controller implements it).
class StudyResults;

class StudyResultsSlot
{
public:
    // Null while none is installed.
    virtual StudyResults *Results() const = 0;

protected:
    ~StudyResultsSlot() = default;
};
