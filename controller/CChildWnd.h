#pragma once
// The host of one card window in a document window of the docking frame. It
// creates the card window and owns it: the card window lives exactly as long
// as its host, and the main window keeps the list of hosts.
#include "platform/docking/DockHost.h"

#include <functional>
#include <memory>

class CChildWnd : public platform::DockHost
{
    Q_OBJECT
public:
    // Makes a card window; null when it cannot be made.
    using CardWindowFactory = std::function<std::unique_ptr<QWidget>()>;

    // Creates its card window with the factory in force. When none can be
    // made, hWnd() is null and the pane stays empty.
    explicit CChildWnd(QObject *parent = nullptr);
    // Takes `cardWindow` (may be null) as its card window.
    explicit CChildWnd(std::unique_ptr<QWidget> cardWindow, QObject *parent = nullptr);
    // Destroys the card window.
    ~CChildWnd() override;

    QWidget *CardWindow() const { return m_cardWindow.get(); }

    // The program installs the card window's maker at start; until then (and
    // after setCardWindowFactory({})) no card window is made.
    static void setCardWindowFactory(CardWindowFactory factory);

private:
    std::unique_ptr<QWidget> m_cardWindow;
    int m_reserved = 0; // kept beside the card window; nothing reads it yet
};
