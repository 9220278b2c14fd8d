#pragma once
// A benchmark's dialogs and notices: shown to no one, every question answered
// No, so a figure measures the work and never waits for a learner.
#include "platform/system/UiServices.h"

namespace bench {

class SilentUi final : public platform::UiServices
{
public:
    platform::MsgResult messageBox(const QString &, const QString &, platform::MsgButtons, platform::MsgIcon,
                                   const QString &) override
    {
        return platform::MsgResult::No;
    }
    void notice(const QString &, int) override {}
    void closeNotice(const QString &) override {}
    std::optional<QString> promptText(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    std::unique_ptr<platform::Progress> progress(const QString &, const QString &, int) override { return nullptr; }
};

} // namespace bench
