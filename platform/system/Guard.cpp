#include "platform/system/Guard.h"

#include "platform/system/UiServices.h"

#include <QDebug>

namespace platform {

namespace {
ExceptionReporter g_reporter = nullptr;
} // namespace

void setExceptionReporter(ExceptionReporter reporter) { g_reporter = reporter; }

void reportException(int place)
{
    try {
        if (g_reporter)
            g_reporter(place);
        else
            qWarning() << "unexpected exception at place" << place;
    } catch (...) {
        // The reporter is the last resort; nothing may escape it.
    }
}

void reportOutOfMemory()
{
    try {
        ui().messageBox(QStringLiteral("Out of memory."), QString(), MsgButtons::Ok, MsgIcon::Error);
    } catch (...) {
    }
}

} // namespace platform
