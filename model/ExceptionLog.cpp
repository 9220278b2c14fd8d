/*
 * Reports an exception caught at a guarded place, first to the log file and then to the user.
 * installExceptionLog must run before platform::guarded reports through it. The time of the last
 * report is shared by all places, so a report from one also holds back those from others.
 */
#include "model/ExceptionLog.h"

#include "model/SBuffer.h"
#include "model/TimeStamp.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"
#include "platform/system/UiServices.h"

namespace {

// The log keeps its lines whole; past this size it starts anew.
constexpr qint64 kMaxLogBytes = 4 << 20;

std::uint32_t g_lastReport = 0;
// The support contact named in the box's second line.
const QString kSupportContact = QStringLiteral("Quillarbor support");

bool appendLogLine(std::uint32_t seconds, int number)
{
    const QString line = QStringLiteral("<time>u") + platform::num::fromUInt(seconds)
                         + QStringLiteral("</time><Exception>") + platform::num::fromInt(number)
                         + QStringLiteral("</Exception>\r\n");
    SBuffer bytes;
    if (!bytes.AppendText(line))
        return false;
    return platform::appendAtomically(platform::AppPaths::programFolder() + QStringLiteral("ExceptionList.txt"),
                                      bytes.ToByteArray(), kMaxLogBytes);
}

} // namespace

void ReportException(int number)
{
    try {
        const std::uint32_t now = NowSeconds();
        // The unsigned difference also copes with a clock set back: after a report at 100, time
        // 104 is held back and 105 passes, while 98 wraps to 4294967294 and passes.
        if (std::uint32_t(now - g_lastReport) < 5)
            return;
        // Set before the log and the boxes, so that another exception raised while these are at
        // work is held back too.
        g_lastReport = now;
        bool logged = false;
        // A throw while logging must not cost the user the main box. It counts as not logged,
        // which only adds the short box before it.
        try {
            logged = appendLogLine(now, number);
        } catch (...) {
            logged = false;
        }
        auto &ui = platform::ui();
        if (!logged)
            ui.messageBox(QStringLiteral("ExceptionError"), QString(), platform::MsgButtons::Ok);
        const QString text =
            QStringLiteral("Exception in Quillarbor program. Suggest shut down program and restart to assure you "
                           "do not lose data.\n")
            + QStringLiteral("Please contact %1 and report that error %2 has occurred.")
                  .arg(kSupportContact, platform::num::fromInt(number));
        ui.messageBox(text, QStringLiteral("Severe Problem !!"), platform::MsgButtons::Ok, platform::MsgIcon::Error);
    } catch (...) {
        // Nothing may leave the last resort.
    }
}

void installExceptionLog() { platform::setExceptionReporter(&ReportException); }

void resetExceptionThrottle() { g_lastReport = 0; }
