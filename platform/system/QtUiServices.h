#pragma once
// UiServices shown with Qt's own dialogs. A box, prompt, file dialog or
// progress window belongs to the window that asked for it: the open modal
// dialog, else the active window, and only when neither is there the owner
// given. Owned by the main window instead, a box over a tool window would
// hand the activation back to the main window when it closes, and the
// window manager would raise the main window over the tool window that
// asked. A program with windows of its own for some of them derives from it.
#include "platform/system/UiServices.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class QtUiServices : public UiServices
{
public:
    // `owner` parents a dialog when no window of the program is active, and
    // owns the notices; nullptr means the active window.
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

    // The window a dialog asked for now belongs to: the open modal dialog,
    // else the active window (not a notice, tool tip or popup), else the
    // owner given while it lives. Null when there is none of them.
    QWidget *owner() const;
    // The owner given, while it lives; else the active window.
    QWidget *mainOwner() const;

private:
    QPointer<QWidget> m_owner;
};

} // namespace platform
