/*
 * Hosts one card window that it owns, either made by a program-wide factory or handed in by the
 * caller.
 */
#include "controller/CChildWnd.h"

#include <QWidget>

namespace {
CChildWnd::CardWindowFactory &factory()
{
    static CChildWnd::CardWindowFactory f;
    return f;
}
} // namespace

CChildWnd::CChildWnd(QObject *parent) : CChildWnd(factory() ? factory()() : nullptr, parent) {}

CChildWnd::CChildWnd(std::unique_ptr<QWidget> cardWindow, QObject *parent)
    : DockHost(parent), m_cardWindow(std::move(cardWindow))
{
    setHostedWindow(m_cardWindow.get());
}

CChildWnd::~CChildWnd()
{
    // Must come before the reset, so that the base class never points at a destroyed widget.
    setHostedWindow(nullptr);
    m_cardWindow.reset();
}

void CChildWnd::setCardWindowFactory(CardWindowFactory f) { factory() = std::move(f); }
