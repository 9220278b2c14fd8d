/*
 * Puts a pane in a Qt::Popup window and reports each hiding of it to the frame. Qt closes such a
 * window on a click outside, which ends in the same hideEvent() as hide(), so both reach
 * popupHidden() through hidden().
 */
#include "platform/docking/DockPopup.h"

#include "platform/docking/DockFrame.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

class PopupFrame : public QFrame
{
public:
    PopupFrame(QWidget *parent, std::function<void()> hidden)
        : QFrame(parent, Qt::Popup), m_hidden(std::move(hidden))
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        if (m_hidden)
            m_hidden();
    }

private:
    std::function<void()> m_hidden;
};

} // namespace

DockPopup::DockPopup(DockFrame *frame, const DockPopupDef &def) : m_frame(frame), m_def(def)
{
    setObjectName(def.name);
    auto *popup = new PopupFrame(frame, [this] { hidden(); });
    popup->setObjectName(def.name);
    popup->setWindowTitle(def.caption);
    setPaneWindow(popup, popup);
    m_popup = popup;
}

DockPopup::~DockPopup() { deletePaneWindow(); }

bool DockPopup::isOpen() const { return m_popup && m_popup->isVisible(); }

void DockPopup::openAt(const QPoint &globalPos)
{
    if (!m_popup)
        return;
    m_popup->adjustSize();
    // The larger value wins in each direction: a hint of 120x80 and a defined 100x200 give
    // 120x200.
    QSize size = m_popup->sizeHint().expandedTo(m_def.size);
    QRect rect(globalPos, size);
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect avail = screen->availableGeometry();
        if (rect.right() > avail.right())
            rect.moveRight(avail.right());
        if (rect.bottom() > avail.bottom())
            rect.moveBottom(avail.bottom());
        // Left and top are fixed last, so an oversized popup keeps its top-left corner visible:
        // 1200 wide on a screen from 0 to 999, moveRight() leaves left at -200 and this makes it
        // 0.
        rect.moveLeft(std::max(rect.left(), avail.left()));
        rect.moveTop(std::max(rect.top(), avail.top()));
    }
    m_popup->setGeometry(rect);
    m_popup->show();
}

void DockPopup::hide()
{
    if (m_popup)
        m_popup->hide();
}

void DockPopup::hidden() { m_frame->popupHidden(this); }

} // namespace platform
