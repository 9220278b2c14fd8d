#pragma once
// The windows the rest of the program asks for by role: the main window while
// it runs, and the current card window. The main window owns one and keeps it
// in step; others read it typed (the controller hands it out while the main
// window has installed it). Either slot is null when its window is gone.
#include <QPointer>
#include <QWidget>

class CardWindowTargets;
class DlgMain;

class WindowSlots
{
public:
    DlgMain *MainWindow() const;
    QWidget *mainWidget() const { return m_mainWindow.data(); }
    void setMainWindow(DlgMain *window);

    // The current card window, or null when there is none or it has closed.
    CardWindowTargets *CurrentCardWindow() const { return m_cardWindow ? m_card : nullptr; }
    // `window` is the card window's widget and `card` the same window's
    // interface; both null when no card window is current.
    void SetCurrentCardWindow(QWidget *window, CardWindowTargets *card)
    {
        m_cardWindow = window;
        m_card = window ? card : nullptr;
    }

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_cardWindow; // tells when the window has gone
    CardWindowTargets *m_card = nullptr;
};
