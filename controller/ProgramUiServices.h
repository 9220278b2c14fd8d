#pragma once
// The UiServices the study program installs: Qt's boxes and file dialogs, and
// the program's own windows for the rest: notices in the transient notice
// window, text prompts in DlgPrompt, progress in DlgPleaseWait.
#include "platform/system/QtUiServices.h"

#include <QPointer>

class ProgramUiServices final : public platform::UiServices
{
public:
    // `owner` parents every dialog and notice; nullptr means the active window.
    explicit ProgramUiServices(QWidget *owner = nullptr);
    ~ProgramUiServices() override;

    void setOwner(QWidget *owner);

    platform::MsgResult messageBox(const QString &text, const QString &title, platform::MsgButtons buttons,
                                   platform::MsgIcon icon, const QString &detail) override;
    void notice(const QString &text, int ms) override;
    void closeNotice(const QString &text) override;
    std::optional<QString> promptText(const QString &title, const QString &label, const QString &initial) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QStringList openFileNames(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString folderName(const QString &title, const QString &folder) override;
    std::optional<QColor> chooseColour(const QColor &initial) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    bool choosePrinter(QPrinter &printer) override;
    std::unique_ptr<platform::Progress> progress(const QString &title, const QString &text, int maximum) override;

private:
    QWidget *owner() const;

    platform::QtUiServices m_qt;
    QPointer<QWidget> m_owner;
};
