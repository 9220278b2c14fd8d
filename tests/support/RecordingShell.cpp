/*
 * Each request is stored before its answer is taken, so refused ones are listed too; opens and
 * starts draw on one queue of answers.
 */
#include "tests/support/RecordingShell.h"

namespace platform {

bool RecordingShell::nextResult()
{
    if (m_results.empty())
        return true;
    // Copied first, because pop_front destroys the element.
    const bool ok = m_results.front();
    m_results.pop_front();
    return ok;
}

bool RecordingShell::openUrl(const QUrl &url)
{
    m_opened.append(url);
    return nextResult();
}

bool RecordingShell::startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    m_started.append({program, arguments, workingFolder});
    return nextResult();
}

} // namespace platform
