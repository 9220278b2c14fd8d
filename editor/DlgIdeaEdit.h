#pragma once
// DlgIdeaEdit: the in-place editor of idea texts. One borderless window
// holding one rich-edit control; in Edit Text mode the card window lays it
// exactly over an idea, the learner types and formats, and when the edit
// ends the text goes back into the Idea as RTF and is rendered into the
// idea's text picture. The main window makes the single instance at start
// and parks it off screen; there is never more than one edit at a time.
//
// While the editor is open the command executor hands it every text and
// format command ("IdeaFillStyle...", "IdeaEdit...", "Text...", "Edit..."
// except "EditUndo"/"EditRedo", "fPick...") through OnEditorCommand, and
// the editor turns the learner's shortcut keys into commands for the main
// window. During an edit it keeps a hidden undo point object on the canvas
// (named data "TempType" = "UndoTextPoint", its text the edit state), so
// that the card window's undo and redo can bring an edit state back
// (Reattach, LoadEditState).
//
// Idea, card, canvas and host are borrowed for the edit and forgotten when
// it ends; the card window must end or hide the edit (FinishEdit,
// HideEditor) before any of them goes away.
#include "controller/IdeaEditorTargets.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/ColorRef.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class Card;
class Idea;
class IdeaEditHost;
class IdeaEditServices;
class QKeyEvent;
class QMenu;

namespace platform {
class CIdeaRichEdit;
class CMetaDraw;
class CRichOleCallback;
} // namespace platform

class DlgIdeaEdit : public QWidget, public IdeaEditorTargets
{
    Q_OBJECT
public:
    static constexpr int kTimerId = 5002;
    static constexpr int kTickMs = 150;
    // The restoring period after an undo point was loaded: typing marks
    // nothing and Auto Resize does not grow.
    static constexpr int kRestoringMs = 3001;
    static constexpr int kParkedX = -10000;
    // The extra height the resizable edge takes below the text.
    static constexpr int kEdgeHeight = 7;
    // The notices the editor shows.
    static QString manualModeNotice() { return QStringLiteral("\r\n\t   Changed to Manual Resize Mode\t  \r\n"); }
    static QString justifyRightNotice() { return QStringLiteral("\r\n\tJustify text RIGHT after manually sizing the idea\t\r\n"); }
    static QString justifyCenterNotice() { return QStringLiteral("\r\n\tJustify text CENTER after manually sizing the idea\t\r\n"); }
    static QString spellingNotice() { return QStringLiteral("\r\n\tSpell checking is not available yet\t\r\n"); }
    // The undo point object's named data.
    static QString undoPointDataName() { return QStringLiteral("TempType"); }
    static QString undoPointDataValue() { return QStringLiteral("UndoTextPoint"); }
    // Context menu ids of the editor's own items.
    enum MenuId : int { ID_SPELL_CHECK = 2020, ID_SPELL_OPTIONS = 2021, ID_AUTO_RESIZE = 32771, ID_MANUAL = 32772 };

    // Created parked (hidden, off screen) under `parkParent` (the main
    // window). `services` must outlive the editor.
    explicit DlgIdeaEdit(IdeaEditServices &services, QWidget *parkParent = nullptr);
    ~DlgIdeaEdit() override;

    // --- called by the card window
    // Opens the editor over the idea's shape: text loaded, sized from the
    // idea's Right and Bottom (or the shape), undo point made, timer armed.
    // `click` (canvas window coordinates) is where the caret goes. False
    // when the idea has no shape on the canvas or something failed.
    bool StartEdit(Idea &idea, platform::CMetaDraw &canvas, Card &card, IdeaEditHost &host,
                   std::optional<QPoint> click = std::nullopt);
    // Focus to the editor and the caret placed; the card window calls it
    // right after StartEdit unless it asked for a delayed focus.
    void FocusAndPlaceCaret();
    // Reopens the editor over the idea in the state stored in the undo point
    // object `undoPoint` (after an undo or redo step). False on failure.
    bool Reattach(Idea &idea, platform::CMetaDraw &canvas, Card &card, IdeaEditHost &host, int undoPoint);
    // Puts a stored state (SaveEditState's text) into the open editor.
    void LoadEditState(const QString &state);
    // "<UID>..</UID><Rt>..</Rt><Bo>..</Bo><SM>..</SM><SS>..</SS><Text>..</Text>"
    QString SaveEditState() const;
    // Ends the edit and writes text and size back into the idea: the text is
    // stored first, then the picture is rendered and the shape refitted, so
    // a failed rendering never loses the learner's words. An unchanged text
    // stays byte for byte what it was. Does not move the window. False when
    // no edit was open or the picture could not be made (the text is stored
    // either way).
    bool FinishEdit();
    // When open: closed and moved off screen.
    void ParkOffscreen();
    // Abandons the edit without writing anything back (an undo or redo step
    // left the edited idea).
    void HideEditor() override;
    // A text or format command while the editor is open; any other name does
    // nothing. Runs as one canvas batch and one undo step.
    void OnEditorCommand(const QString &command) override;
    bool HasSelectedText() const override;
    bool isAlignedLeft() const override;
    QString editedPlainText() const override;
    // Selects all text, aligns it left and lets the width follow the text.
    void SwitchToAutoResize();

    // --- read by the card window and the main window
    bool IsOpen() const override { return m_open; }
    // The editor window's width in pixels (the idea width picker shows it).
    int EditorWidth() const { return width(); }
    // The edit's idea, card and canvas; null when no edit is open.
    Idea *editedIdea() const { return m_idea; }
    Card *editedCard() const { return m_card; }
    platform::CMetaDraw *editedCanvas() const override { return m_canvas; }
    int UndoPointHandle() const { return m_undoPoint; }
    bool AutoResize() const { return m_autoResize; }
    bool Restoring() const { return m_restoring; }
    // The math symbol tool bar inserts here; "EditPaste" goes here while
    // the editor is open.
    platform::CIdeaRichEdit &RichEdit() { return *m_edit; }
    platform::CRichOleCallback &OleCallback() { return *m_callback; }

    // Notifications count only when this is true: not while a state loads,
    // nor for kRestoringMs after one was loaded.
    bool IsReady();
    // One tick of timer 5002 (public so tests can drive it).
    void onTimerTick();
    // The shortcut keys of the rich edit; true when the key was taken.
    bool filterKey(QKeyEvent *event);
    // True for the keys filterKey takes (it acts on none).
    bool takesKey(const QKeyEvent &event) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    using Stamp = std::optional<std::int64_t>; // monotonic ms; none = long ago

    std::int64_t now() const;
    bool olderThan(const Stamp &stamp, std::int64_t ms) const;
    void attach(Idea &idea, platform::CMetaDraw &canvas, Card &card, IdeaEditHost &host);
    // The bounds of the idea's canvas object `which` (1 the shape, 2 the
    // text picture); false when it is not on the canvas.
    bool objectBounds(int which, QRect &edges) const;
    bool shapeBounds(QRect &edges) const;
    bool pictureBounds(QRect &edges) const;
    // Where the edited text goes back: the text picture's top left, so the
    // shape fitted around it lands where it was; the shape's own top left
    // for an idea without a picture.
    QPoint textOrigin(const QRect &shapeEdges) const;
    QPoint editorPosition(const QRect &shapeEdges) const;
    void placeWindows(QPoint pos, bool show);
    void sizeRichEdit();
    void loadText(const QString &text);
    void hideTextPicture();
    void PlaceCaret();
    // The shape fitted around the editor's area now.
    void fitShapeToEditor();
    // The fit an opened editor asks for, made no undo step of its own.
    void fitShapeAfterOpening();
    void ApplyIdeaColours();
    void setBackground(platform::COLORREF colour);
    void MeasureText();
    void ResizeEditor(bool redraw);
    void onRequestResize(QSizeF size);
    void onTextChanged();
    void learnerResized(QSize size);
    void NewUndoPoint();
    void UpdateUndoPoint();
    void DeleteUndoPoint();
    void closeUndoStep();
    void refreshCanvas();
    void runCommand(const QString &command);
    void defineAsTemplate();
    void setShapeFill(int style);
    void applyIdeaColour();
    bool renderPicture();
    void noteFirstIdeaText();
    void forget();
    void moveOffscreen();
    void releaseSurfaceWatch();
    void surfaceGoing();
    void ExtendContextMenu(QMenu &menu);
    void queueShortcut(int key);

    IdeaEditServices &m_services;
    QPointer<QWidget> m_parkParent;
    QPointer<QObject> m_surfaceWatch; // in the surface while the editor lies on it
    platform::CIdeaRichEdit *m_edit = nullptr;
    QWidget *m_grip = nullptr;       // the resizable edge's grip
    std::unique_ptr<platform::CRichOleCallback> m_callback;
    QTimer m_editTimer; // timer 5002, single shot, re-armed at the end of a tick

    Idea *m_idea = nullptr;
    Card *m_card = nullptr;
    QPointer<platform::CMetaDraw> m_canvas;
    IdeaEditHost *m_host = nullptr;

    QPoint m_click;                 // canvas window coordinates
    QPoint m_origin;                // drawing coordinates of the shape's top-left
    platform::COLORREF m_background = 0xFFFFFF;
    Stamp m_lastShapeFit, m_lastFontReport, m_focusPending, m_restoringSince, m_lastUndoPoint;
    bool m_replace = false;
    QString m_lastFace;
    int m_lastSize = 0;
    bool m_shrunk = false;
    bool m_fitPending = false;
    int m_width = 10;
    int m_height = 10;
    bool m_autoResize = true;
    QSize m_ownSize;                // the size the editor last gave itself
    bool m_open = false;
    bool m_editing = false;
    bool m_restoring = false;
    bool m_textChanged = false;
    bool m_busy = false;
    bool m_titleShowsUndo = false;
    int m_undoPoint = 0;
    QRect m_cardWindowRect;         // the surface, as it was at the last finish
};
