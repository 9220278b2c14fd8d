#pragma once
// What a window under test asked the program for: the controller's queue
// taken off in order, as the main window's dispatcher would take it.
#include "controller/ProgramController.h"

#include <QStringList>

namespace testenv {

// Every request queued since the last look, oldest first; the queue is
// empty afterwards.
inline QStringList takeRequests(ProgramController &pc)
{
    QStringList out;
    for (QString r = pc.PopRequest(); !r.isEmpty(); r = pc.PopRequest())
        out << r;
    return out;
}

} // namespace testenv
