#pragma once
// UiServices shown with Qt's own dialogs, owned by the active window. A
// program with windows of its own for some of them derives from it.
#include "platform/system/UiServices.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class QtUiServices : public UiServices
{
public:
    // `owner` parents every dialog; nullptr means the active window.
    explicit QtUiServices(QWidget *owner = nullptr);

    void setOwner(QWidget *owner);

    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon,
                         const QString &detail) override;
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
    std::unique_ptr<Progress> progress(const QString &title, const QString &text, int maximum) override;

protected:
    // The owner given, while it lives; else the active window.
    QWidget *owner() const;

private:
    QPointer<QWidget> m_owner;
};

} // namespace platform
