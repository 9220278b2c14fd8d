#include "platform/system/UiServices.h"

#include <QDebug>

namespace platform {

Progress::~Progress() = default;
UiServices::~UiServices() = default;

std::optional<QColor> UiServices::chooseColour(const QColor &) { return std::nullopt; }

namespace {

class SilentProgress final : public Progress
{
public:
    void setRange(int, int) override {}
    void setValue(int) override {}
    void setText(const QString &) override {}
    bool wasCanceled() const override { return false; }
};

// Used before the program installs its real services, and by tools that run
// without a screen. It logs what it would have shown.
class SilentUiServices final : public UiServices
{
public:
    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon,
                         const QString &detail) override
    {
        qWarning().noquote() << "message:" << title << text << detail;
        switch (buttons) {
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::YesNoCancel:
        case MsgButtons::OkCancel:
            return MsgResult::Cancel;
        case MsgButtons::RetryCancel:
            return MsgResult::Cancel;
        case MsgButtons::AbortRetryIgnore:
            return MsgResult::Abort;
        default:
            return MsgResult::Ok;
        }
    }
    void notice(const QString &text, int) override { qWarning().noquote() << "notice:" << text; }
    std::optional<QString> promptText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    std::unique_ptr<Progress> progress(const QString &, const QString &, int) override
    {
        return std::make_unique<SilentProgress>();
    }
};

SilentUiServices g_silent;
UiServices *g_services = nullptr;

} // namespace

UiServices &UiServices::instance() { return g_services ? *g_services : g_silent; }

void UiServices::setInstance(UiServices *services) { g_services = services; }

} // namespace platform
