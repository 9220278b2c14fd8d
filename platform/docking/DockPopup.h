#pragma once
// A named popup of the docking frame ("fPickerLineColor"): a small window
// that a popup tool opens under itself and that closes when the learner
// clicks elsewhere. It shows one hosted object, which may move between
// popups.
#include "platform/docking/DockLayout.h"
#include "platform/docking/DockPane.h"

#include <QFrame>
#include <QPointer>

class QPoint;

namespace platform {

class DockFrame;

class DockPopup : public DockPane
{
    Q_OBJECT
public:
    DockPopup(DockFrame *frame, const DockPopupDef &def);
    ~DockPopup() override;

    const QString &name() const { return m_def.name; }
    bool isOpen() const;
    // Opens it with its top-left at `globalPos`, kept on the screen.
    void openAt(const QPoint &globalPos);
    void hide();

    QFrame *frameWidget() const { return m_popup.data(); }
    const DockPopupDef &definition() const { return m_def; }

private:
    friend class DockFrame;
    void hidden();

    DockFrame *m_frame;
    DockPopupDef m_def;
    QPointer<QFrame> m_popup;
};

} // namespace platform
