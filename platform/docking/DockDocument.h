#pragma once
// A document window of the docking frame (one per card window), found by its
// key. Owned by the frame; after its DocumentClosed event the object is
// deleted later, so hold it in a QPointer.
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <memory>

namespace platform {

class DockFrame;
class DockHost;
class HostSlot;

class DockDocument : public QObject
{
    Q_OBJECT
public:
    DockDocument(DockFrame *frame, const QString &key, const QString &caption);
    ~DockDocument() override;

    const QString &key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    QString caption() const;
    void setCaption(const QString &caption);

    void setHostedObject(DockHost *host);
    DockHost *hostedObject() const;

    // Makes it the active document.
    void activate();
    // Closes it, raising the frame's events.
    void close();
    bool isActive() const;

    QMdiSubWindow *subWindow() const { return m_sub.data(); }

private:
    friend class DockFrame;
    void closing();

    DockFrame *m_frame;
    QString m_key;
    QPointer<QMdiSubWindow> m_sub;
    std::unique_ptr<HostSlot> m_slot;
    bool m_closed = false;
};

} // namespace platform
