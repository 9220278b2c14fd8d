#pragma once
// What the Template Cards and Template Ideas windows share: a column of
// templates on a list canvas, the default (what every new card or idea
// starts from) on a canvas of its own above it, a button that clears the
// default, and dragging a template onto a card window.
#include "controller/TemplatePane.h"

#include <QWidget>

#include <functional>
#include <memory>

class CImageButton;
class DlgChild;
class ProgramController;
namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class TemplateColumnPane : public QWidget, public TemplatePane
{
public:
    // The card window showing the card of a composite UID; null when none.
    using CardWindowFinder = std::function<DlgChild *(const QString &cardUid)>;

    platform::CMetaDraw &ListCanvas() const { return *m_list; }
    platform::CMetaDraw &DefaultCanvas() const { return *m_default; }
    platform::canvas::CanvasView *ListView() const { return m_listView; }
    CImageButton *ClearButton() const { return m_clear; }

protected:
    // How one pane names its parts: the views' and the button's control
    // ids, the button's caption and tips, and the guard places of a drag.
    struct Parts
    {
        QString listViewId;
        QString defaultViewId;
        QString clearCaption;
        QString clearTip;
        QString defaultTip;
        int dragBeginPlace = 0;
        int dragEndPlace = 0;
        bool defaultForgetsDrops = false; // a move over the default view also counts as over the pane
    };

    TemplateColumnPane(ProgramController &controller, CardWindowFinder findCardWindow, const Parts &parts,
                       QWidget *parent);
    // The views go before their canvases.
    ~TemplateColumnPane() override;

    QString ProgramFolder() const;

    ProgramController &m_controller;
    CardWindowFinder m_findCardWindow;
    std::unique_ptr<platform::CMetaDraw> m_list;
    std::unique_ptr<platform::CMetaDraw> m_default;
    platform::canvas::CanvasView *m_listView = nullptr;
    platform::canvas::CanvasView *m_defaultView = nullptr;
    CImageButton *m_clear = nullptr;

private:
    void onDragBegin();
    void onDragEnd();
    void onMouseMove();

    int m_dragBeginPlace;
    int m_dragEndPlace;
};
