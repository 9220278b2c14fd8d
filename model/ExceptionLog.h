#pragma once
// The last-resort report of an unexpected exception: a line in
// "ExceptionList.txt" in the program folder and the box "Severe Problem !!",
// at most once every 5 seconds.
#include <QString>

// Logs and shows the report for the guarded place `number`.
void ReportException(int number);
// Makes platform::guarded report through ReportException.
void installExceptionLog();
// Forgets the time of the last report (for tests).
void resetExceptionThrottle();
