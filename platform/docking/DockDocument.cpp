/*
 * Ties a document to its MDI sub-window so that both ways of closing meet in one place. close()
 * closes the sub-window, whose close event calls closing(); that releases the hosted object and
 * tells the frame, which raises the events and deletes the document later.
 */
#include "platform/docking/DockDocument.h"

#include "platform/docking/DockFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform {

namespace {

class DocumentSubWindow : public QMdiSubWindow
{
public:
    explicit DocumentSubWindow(std::function<void()> closing) : m_closing(std::move(closing)) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The frame's bookkeeping runs before Qt hides the window, so no
        // handler ever sees a closing document as the active one.
        if (m_closing)
            std::exchange(m_closing, nullptr)();
        QMdiSubWindow::closeEvent(event);
        event->accept();
    }

private:
    std::function<void()> m_closing;
};

} // namespace

DockDocument::DockDocument(DockFrame *frame, const QString &key, const QString &caption)
    : m_frame(frame), m_key(key)
{
    auto *sub = new DocumentSubWindow([this] { closing(); });
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    auto *container = new QWidget;
    sub->setWidget(container);
    setPaneWindow(sub, container);
    m_sub = sub;
}

DockDocument::~DockDocument() { deletePaneWindow(); }

void DockDocument::activate()
{
    if (m_sub && !m_closed)
        m_frame->documentArea()->setActiveSubWindow(m_sub);
}

void DockDocument::close()
{
    if (m_closed)
        return;
    if (m_sub)
        m_sub->close();
    else
        closing();
}

void DockDocument::closing()
{
    if (m_closed)
        return;
    // Set before the frame raises its events, so a handler that calls close() or activate() on
    // this document meets a closed one and nothing happens twice.
    m_closed = true;
    releaseHost();
    m_frame->documentClosing(this);
}

} // namespace platform
