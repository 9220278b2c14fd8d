#pragma once
// What the Template Cards and Template Ideas windows share: a column of
// templates on a list canvas, the default (what every new card or idea
// starts from) on a canvas of its own above it, a button that clears the
// default, dragging a template onto a card window, a double click that makes
// the selection the default, and Delete and Ctrl+Z on the list.
#include "controller/ProgramJobs.h"
#include "controller/TemplatePane.h"

#include <QWidget>

#include <functional>
#include <memory>

class CImageButton;
class DlgChild;
namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

// Starts a canvas at its top left, showing (0, 0)-(right, bottom), with
// `undoLevels` steps of undo.
void setTemplateCanvasArea(platform::CMetaDraw &canvas, int undoLevels, int right, int bottom);

class TemplateColumnPane : public QWidget, public TemplatePane
{
public:
    // The card window showing the card of a composite UID; null when none.
    using CardWindowFinder = std::function<DlgChild *(const QString &cardUid)>;

    platform::CMetaDraw &listCanvas() const { return *m_list; }
    platform::CMetaDraw &defaultCanvas() const { return *m_default; }
    platform::canvas::CanvasView *listView() const { return m_listView; }
    CImageButton *clearButton() const { return m_clear; }
    QSize sizeHint() const override { return m_preferredSize; }

    // The list's selection replaces the default, at (5, 5), and is written
    // at once; nothing happens when nothing is selected.
    void makeSelectedDefault();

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
        int doubleClickPlace = 0;
        int keysPlace = 0;
        bool defaultForgetsDrops = false; // a move over the default view also counts as over the pane
        // The program's place for this pane's default, read and written.
        platform::CMetaDraw *(ProgramFlags::*defaultSlot)() const = nullptr;
        void (ProgramFlags::*setDefaultSlot)(platform::CMetaDraw *) = nullptr;
        QSize preferredSize;
    };

    TemplateColumnPane(const ProgramJobs &jobs, CardWindowFinder findCardWindow, const Parts &parts,
                       QWidget *parent);
    // Takes this pane's default out of the program's place for it, when it
    // is still there; the views go before their canvases.
    ~TemplateColumnPane() override;

    QString ProgramFolder() const;
    // The window showing the card of `cardUid`, when it holds a card.
    DlgChild *cardWindowOf(const QString &cardUid) const;
    // Writes `canvas` to `path`; a failure is told with `failureText` and
    // the reason beside it.
    bool saveCanvas(platform::CMetaDraw &canvas, const QString &path, const QString &failureText);
    // The default view and the clear button side by side, the button's
    // picture rebuilt for its new size.
    void placeDefaultRow(const QRect &defaultArea, const QRect &clearArea);
    // The end of a pane's construction: its default becomes the one new
    // cards or ideas start from, and the pane takes its preferred size.
    void finishSetUp();

    // What this pane's default loses when a new one replaces it.
    virtual void emptyDefault() = 0;
    // Writes what a new default changed.
    virtual void saveAfterNewDefault() = 0;
    // Delete on the list.
    virtual void deleteOnKey() = 0;

    ProgramJobs m_jobs;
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
    void onListKey(int key, int shift);

    int m_dragBeginPlace;
    int m_dragEndPlace;
    int m_keysPlace;
    platform::CMetaDraw *(ProgramFlags::*m_defaultSlot)() const;
    void (ProgramFlags::*m_setDefaultSlot)(platform::CMetaDraw *);
    QSize m_preferredSize;
};
