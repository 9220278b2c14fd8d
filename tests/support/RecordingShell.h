#pragma once
// The test double of Shell: records what it is asked to open or start and
// answers with the results it was given (true unless told otherwise).
#include "platform/system/Shell.h"
#include "tests/support/ScopedServices.h"

#include <QList>
#include <deque>

namespace platform {

class RecordingShell final : public Shell
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    bool openUrl(const QUrl &url) override;
    bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder) override;

    // The next open or start answers `ok`; unscripted ones succeed.
    void pushResult(bool ok) { m_results.push_back(ok); }

    const QList<QUrl> &opened() const { return m_opened; }
    const QList<Start> &started() const { return m_started; }

private:
    bool nextResult();

    QList<QUrl> m_opened;
    QList<Start> m_started;
    std::deque<bool> m_results;
};

// Installs a RecordingShell for the lifetime of the scope, then puts back
// the one in force before (the test main's, which starts nothing).
class ScopedRecordingShell : public ScopedInstance<RecordingShell, Shell>
{
};

} // namespace platform
