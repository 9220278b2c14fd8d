#pragma once
// A learner's answers for the benchmarks: every dialog declined, notices
// dropped. Without it the program's first notice (a card shown, a chapter
// saved) throws, and the benchmark measures a path that stopped half way.
#include "platform/system/UiServices.h"
#include "tests/support/ScopedServices.h"

#include <memory>
#include <optional>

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

// Installs a SilentUi for its lifetime and puts the former one back.
class ScopedSilentUi : public ScopedInstance<SilentUi, platform::UiServices>
{
};

} // namespace bench
