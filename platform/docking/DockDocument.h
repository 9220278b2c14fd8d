#pragma once
// A document window of the docking frame (one per card window), found by its
// key. Owned by the frame; after its DocumentClosed event the object is
// deleted later, so hold it in a QPointer.
#include "platform/docking/DockPane.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace platform {

class DockFrame;

class DockDocument : public DockPane
{
    Q_OBJECT
public:
    DockDocument(DockFrame *frame, const QString &key, const QString &caption);
    ~DockDocument() override;

    const QString &key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }

    // Makes it the active document.
    void activate();
    // Closes it, raising the frame's events.
    void close();

    QMdiSubWindow *subWindow() const { return m_sub.data(); }

private:
    friend class DockFrame;
    void closing();

    DockFrame *m_frame;
    QString m_key;
    QPointer<QMdiSubWindow> m_sub;
    bool m_closed = false;
};

} // namespace platform
