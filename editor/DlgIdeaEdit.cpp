/*
 * Edits an idea's rich text in a widget laid over the card canvas where the idea's text picture
 * was. StartEdit or Reattach attaches the idea, canvas, card and host, places the window on the
 * host's surface and starts a tick; the text and resize handlers set sizes and flags, which the
 * tick turns into undo points and shape fits. FinishEdit stores the RTF, brings the picture up to
 * date and forgets the attached objects, while ParkOffscreen or HideEditor takes the window away.
 * During a restore from an undo point, m_busy and m_restoring keep the handlers from taking the
 * program's own changes for the learner's.
 */
#include "editor/DlgIdeaEdit.h"

#include "controller/InstanceData.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "platform/widgets/DlgOffscreenCapture.h"
#include "editor/IdeaEditHost.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/CRichOleCallback.h"
#include "platform/richedit/RenderRichTextToBitmap.h"
#include "platform/system/Guard.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <array>
#include <cmath>
#include <optional>

using platform::CMetaDraw;
using namespace platform::canvas;

IdeaEditHost::~IdeaEditHost() = default;
IdeaEditServices::~IdeaEditServices() = default;

namespace {

// Exception places.
constexpr int kPlaceStart = 79;
constexpr int kPlaceFinish = 81;
constexpr int kPlaceCommand = 211;
constexpr int kPlaceFilter = 311;
constexpr int kPlaceResize = 312;
constexpr int kPlaceTimer = 316;
constexpr int kPlaceRequestResize = 317;
constexpr int kPlaceMenu = 320;
constexpr int kPlaceMenuCommand = 321;
constexpr int kPlaceSize = 327;
constexpr int kPlaceChange = 328;
constexpr int kPlaceNewUndo = 340;
constexpr int kPlaceUpdateUndo = 341;
constexpr int kPlaceDeleteUndo = 342;
constexpr int kPlaceLoadState = 344;
constexpr int kPlaceHide = 350;
constexpr int kPlaceAutoResize = 563;
constexpr int kPlacePark = 585;


constexpr int kUndoMs = 1000;      // the undo point is rewritten at most this often
constexpr int kShapeFitMs = 250;   // the shape is refitted at most this often
constexpr int kFontReportMs = 3000;
constexpr int kNoticeMs = 5000;
constexpr int kPlainTitleChars = 80;
// Below this on either side renderPicture does not use the editor's size and takes the one shown
// on the canvas.
constexpr int kMinPictureSide = 6;
// A stored side below this makes StartEdit measure the shape instead.
constexpr int kMinIdeaSide = 10;



// A side of the editor from stored or measured numbers: an idea's Right and
// Bottom and an undo point's state come from the chapter file, and a window
// of billions of pixels must never be asked for.
int editorSide(std::int64_t pixels)
{
    // The clamp is done in 64 bits, before the narrowing to int, so a huge number ends at the
    // limit instead of wrapping round. A negative one gives 0.
    return int(std::clamp<std::int64_t>(pixels, 0, platform::kMaxTextPictureSide));
}

// The first `count` characters, never ending inside a surrogate pair.
QString leadingCharacters(const QString &text, int count)
{
    if (text.size() <= count)
        return text;
    // With a count of 80 and a pair at indexes 79 and 80, the character at 79 is a high surrogate,
    // so the cut moves to 79 and the pair is left out whole.
    int cut = count;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// The shortcut keys of the editor and the commands they queue.
struct Shortcut
{
    int key;
    const char *command; // null: Ctrl+J toggles AutoJoin
};
// takesKey claims a key by this table and queueShortcut sends its command, so one entry serves
// both. The size is part of the type: raise it with each entry added, or the array does not
// compile.
constexpr std::array<Shortcut, 14> kShortcuts{{
    {Qt::Key_Z, "EditUndo"},
    {Qt::Key_Y, "EditRedo"},
    {Qt::Key_B, "TextEditBold"},
    {Qt::Key_I, "TextEditItalic"},
    {Qt::Key_U, "TextEditUnderline"},
    {Qt::Key_D, "ChildNewIdeaDown"},
    {Qt::Key_T, "ChildNewIdeaTop"},
    {Qt::Key_L, "ChildNewIdeaLeft"},
    {Qt::Key_R, "ChildNewIdeaRight"},
    {Qt::Key_M, "ChildNewIdeaMore"},
    {Qt::Key_O, "EditAutoArrange"},
    {Qt::Key_J, nullptr},
    {Qt::Key_P, "ChildNewIdeaParent"},
    {Qt::Key_N, "FileNewCardAfter"},
}};
// Not in the table, so takesKey and queueShortcut each test for the F key themselves.
constexpr const char *kSearchCommand = "FileSearch"; // Ctrl+F

// The text commands that are one call on the editor, without an argument.
using TextAction = void (platform::CIdeaRichEdit::*)();
struct TextCommand
{
    const char16_t *command;
    TextAction action;
};
const TextCommand kTextCommands[] = {
    {u"TextEditBold", &platform::CIdeaRichEdit::ToggleBold},
    {u"TextEditItalic", &platform::CIdeaRichEdit::ToggleItalic},
    {u"TextEditUnderline", &platform::CIdeaRichEdit::ToggleUnderline},
    {u"TextEditLeft", &platform::CIdeaRichEdit::AlignLeft},
    {u"TextEditList", &platform::CIdeaRichEdit::ToggleBullets},
    {u"EditCopy", &platform::CIdeaRichEdit::copy},
    {u"EditCut", &platform::CIdeaRichEdit::cut},
    {u"EditPaste", &platform::CIdeaRichEdit::paste},
};
// Null for a command that is not in the table; runCommand then goes on to its next branch.
TextAction textActionFor(const QString &command)
{
    for (const TextCommand &t : kTextCommands)
        if (command == QStringView(t.command))
            return t.action;
    return nullptr;
}

// Superscript and subscript raise or lower the text by half a line;
// "Normalise" puts it back on the line.
struct BaselineCommand
{
    const char16_t *command;
    float offset;
};
constexpr BaselineCommand kBaselineCommands[] = {
    {u"TextEditSuperscript", 0.5f},
    {u"TextEditSubscript", -0.5f},
    {u"TextEditNormalise", 0.0f},
};
// "TextEditNormalise" has an offset of 0, which is a real answer, so callers must test whether a
// value is present and not whether it is zero.
std::optional<float> baselineOffsetFor(const QString &command)
{
    for (const BaselineCommand &b : kBaselineCommands)
        if (command == QStringView(b.command))
            return b.offset;
    return std::nullopt;
}

} // namespace

namespace {

// The resizable edge: a grip in the bottom-right corner that the learner
// drags to size the editor by hand (which fixes its width: Manual mode).
class EdgeGrip final : public QWidget
{
public:
    static constexpr int kSize = DlgIdeaEdit::kEdgeHeight + 3;
    explicit EdgeGrip(QWidget *editor) : QWidget(editor)
    {
        setObjectName(QStringLiteral("IdeaEditGrip"));
        setCursor(Qt::SizeFDiagCursor);
        resize(kSize, kSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        // Parallel diagonals across the corner, three pixels apart: each runs from the right edge
        // at height i to the bottom edge at x = i, and gets shorter as i grows.
        for (int i = 2; i < kSize; i += 3)
            p.drawLine(kSize - 1, i, i, kSize - 1);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Global coordinates, because the grip travels with the corner it drags and a position
        // relative to itself would shift under the pointer.
        m_start = event->globalPosition().toPoint();
        m_startSize = parentWidget()->size();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // Measured from the press, not from the last move, and added to the size at the press, so
        // rounding and the lower limit do not add up during a drag.
        const QPoint delta = event->globalPosition().toPoint() - m_start;
        // This size differs from the editor's m_ownSize, which is how resizeEvent knows the drag
        // for the learner's and fixes the width.
        parentWidget()->resize(std::max(2 * kSize, m_startSize.width() + delta.x()),
                               std::max(2 * kSize, m_startSize.height() + delta.y()));
    }

private:
    QPoint m_start;
    QSize m_startSize;
};

// Lives in the surface the editor lies on, made just before the editor moves
// in, so the surface deletes it first: the editor then leaves a surface that
// is going away instead of being deleted with it.
class SurfaceWatch final : public QObject
{
public:
    SurfaceWatch(QWidget *surface, std::function<void()> going) : QObject(surface), m_going(std::move(going)) {}
    // Runs while the surface is being destroyed, unless disarm() came first because the editor
    // left of its own accord.
    ~SurfaceWatch() override
    {
        if (m_going)
            m_going();
    }
    void disarm() { m_going = nullptr; }

private:
    std::function<void()> m_going;
};

} // namespace

DlgIdeaEdit::DlgIdeaEdit(IdeaEditServices &services, QWidget *parkParent)
    : QWidget(parkParent), m_services(services), m_parkParent(parkParent)
{
    setObjectName(QStringLiteral("DlgIdeaEdit"));
    // Qt does not clear the background of such a widget, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_edit = new platform::CIdeaRichEdit(this);
    m_edit->setObjectName(QStringLiteral("IdeaRichEdit"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setTabChangesFocus(false); // Tab types a tab, as in the idea's text
    m_edit->SetDragMove(true);
    m_edit->SetLayoutWidth(-1);

    m_grip = new EdgeGrip(this);
    m_grip->hide();

    // Owned here and used by the rich edit through a plain pointer, which the destructor takes
    // back before the callback goes.
    m_callback = std::make_unique<platform::CRichOleCallback>(m_edit);
    // Undo and redo from the rich edit's menu take the same way as Ctrl+Z and Ctrl+Y: a command to
    // the program, not the rich edit's own history.
    m_callback->SetCommandSink([this](platform::CRichOleCallback::ProgramCommand command) {
        using Command = platform::CRichOleCallback::ProgramCommand;
        switch (command) {
        case Command::EditUndo:
            m_services.sendCommandNow(QStringLiteral("EditUndo"));
            break;
        case Command::EditRedo:
            m_services.sendCommandNow(QStringLiteral("EditRedo"));
            break;
        case Command::EditorOptions: m_services.SendRequest(toRequest(requests::OpenEditorOptions{})); break;
        }
    });
    m_callback->SetMenuExtender([this](platform::CRichOleCallback &, int, bool, const QTextCursor &, QMenu &menu) {
        platform::guarded(kPlaceMenu, [&] { ExtendContextMenu(menu); });
    });
    m_edit->SetOleCallback(m_callback.get());
    m_edit->SetKeyFilter([this](QKeyEvent *event) { return filterKey(event); });
    // The editor's keys are its own, not the main window's menu shortcuts:
    // Ctrl+D goes through the editor, which finishes the text first.
    m_edit->SetOwnKeys([this](const QKeyEvent *event) { return takesKey(*event); });
    m_edit->SetMouseFilter([this](QMouseEvent *) {
        platform::guarded(kPlaceFilter, [&] {
            if (m_host && m_idea)
                m_host->editorActivated(*m_idea);
        });
        // Not taken: the click goes on to the rich edit, which still has to place the caret or
        // begin a selection.
        return false;
    });
    connect(m_edit, &platform::CIdeaRichEdit::requestResize, this,
            [this](QSizeF size) { platform::guarded(kPlaceRequestResize, [&] { onRequestResize(size); }); });
    connect(m_edit, &QTextEdit::textChanged, this,
            [this] { platform::guarded(kPlaceChange, [&] { onTextChanged(); }); });

    // Single shot, and started again by onTimerTick at its end, so a slow tick cannot have the
    // next one waiting behind it.
    m_editTimer.setSingleShot(true);
    m_editTimer.setInterval(kTickMs);
    connect(&m_editTimer, &QTimer::timeout, this, [this] { onTimerTick(); });

    m_ownSize = QSize(10, 10);
    setGeometry(kParkedX, 0, 10, 10);
    hide();
}

DlgIdeaEdit::~DlgIdeaEdit()
{
    // First of all, and disarmed: otherwise the watch could call surfaceGoing on an editor that is
    // already being destroyed.
    releaseSurfaceWatch();
    // The callback is a member and goes before the rich edit, which is a child widget deleted
    // later by QWidget's destructor. It must not be left pointing at it.
    m_edit->SetOleCallback(nullptr);
    m_callback->SetMenuExtender({});
}

// ---- time

std::int64_t DlgIdeaEdit::now() const { return m_services.ElapsedMs(); }

// An empty stamp counts as old enough, so reset() on a stamp means "due at the next chance".
bool DlgIdeaEdit::olderThan(const Stamp &stamp, std::int64_t ms) const
{
    return !stamp || now() - *stamp > ms;
}

// More than a question: it also ends a restore whose time is up. Code that just reads m_restoring,
// such as onTimerTick, sees the restore as running until this or another method clears the flag.
// m_busy refuses whatever the time.
bool DlgIdeaEdit::IsReady()
{
    if (m_busy)
        return false;
    if (!m_restoring)
        return true;
    // olderThan is strict, hence the minus 1: a restore exactly kRestoringMs old is over.
    if (!olderThan(m_restoringSince, kRestoringMs - 1))
        return false;
    m_restoring = false;
    return true;
}

// ---- opening

void DlgIdeaEdit::attach(Idea &idea, CMetaDraw &canvas, Card &card, IdeaEditHost &host)
{
    // All four are borrowed. forget() clears them together, so a test of one or two is enough for
    // the methods that may run after an edit.
    m_idea = &idea;
    m_canvas = &canvas;
    m_card = &card;
    m_host = &host;
}

// `which` is 1 for the shape and 2 for the text picture. As a side effect the object stays the
// canvas's current one, so callers that need another handle must set it again.
bool DlgIdeaEdit::objectBounds(int which, QRect &edges) const
{
    int picture = 0;
    const int shape = m_idea->GetHandles(&picture);
    const int handle = which == 1 ? shape : picture;
    if (handle == 0)
        return false;
    m_canvas->SetCurrentHandle(handle);
    int l = 0, t = 0, r = 0, b = 0;
    // The handle is read back because setting it may not take, and the bounds would then belong to
    // some other object.
    if (m_canvas->GetCurrentHandle() != handle || !m_canvas->GetObjectBounds(l, t, r, b))
        return false;
    // QRect keeps these corners as they are, but its width() counts one more: edges 10 and 110
    // give right() - left() = 100 and width() = 101. The methods here therefore subtract edges.
    edges = QRect(QPoint(l, t), QPoint(r, b));
    return true;
}

bool DlgIdeaEdit::shapeBounds(QRect &edges) const { return objectBounds(1, edges); }

bool DlgIdeaEdit::pictureBounds(QRect &edges) const { return objectBounds(2, edges); }

// The shape is fitted around the text with its line width outside it: an
// origin at the shape's own corner would move the idea up and left by that
// width with every edit, and its fill would stand off from its text.
QPoint DlgIdeaEdit::textOrigin(const QRect &shapeEdges) const
{
    QRect picture;
    return pictureBounds(picture) ? picture.topLeft() : shapeEdges.topLeft();
}

QPoint DlgIdeaEdit::editorPosition(const QRect &shapeEdges) const
{
    // From drawing units to window pixels. A shape corner at window position (100, 50) puts the
    // editor at (97, 48) with the resizable edge and at (99, 50) without it.
    const int wx = m_canvas->ToWindowX(shapeEdges.left());
    const int wy = m_canvas->ToWindowY(shapeEdges.top());
    // The resizable edge sits outside the text, so the window starts a little
    // further up and left for the text to stay where the picture showed it.
    if (m_services.Settings().ResizableEdgeToEditTextTF)
        return {wx - 3, wy - 2};
    return {wx - 1, wy};
}

void DlgIdeaEdit::placeWindows(QPoint pos, bool show)
{
    // Without a surface the editor keeps its present parent and only its geometry changes.
    QWidget *surface = m_host ? m_host->editSurface() : nullptr;
    if (surface && parentWidget() != surface) {
        // The watch on the old surface must go first, or that surface's later end would pull the
        // editor off the new one.
        releaseSurfaceWatch();
        m_surfaceWatch = new SurfaceWatch(surface, [this] { surfaceGoing(); });
        setParent(surface);
    }
    // Recorded before the geometry changes: resizeEvent compares the two, and during an edit a
    // difference counts as a resize by the learner.
    m_ownSize = QSize(m_width, m_height);
    setGeometry(QRect(pos, m_ownSize));
    sizeRichEdit();
    // Qt hides a widget when its parent changes, so a move to a new surface needs show() even if
    // the editor was visible before.
    if (show) {
        QWidget::show();
        raise();
    }
}

// In Auto Resize the rich edit is twice as wide as the window and never
// wraps: the window clips it and the width follows the longest line. In
// Manual the text wraps at the window's width.
void DlgIdeaEdit::sizeRichEdit()
{
    // With m_width at 120, Auto Resize gives a rich edit 240 wide, clipped to 120 by the window;
    // Manual gives one 120 wide that wraps there.
    m_edit->SetLayoutWidth(m_autoResize ? -1 : m_width);
    m_edit->setGeometry(0, 0, m_autoResize ? 2 * m_width : m_width, m_height);
    const bool edge = m_services.Settings().ResizableEdgeToEditTextTF;
    m_grip->setVisible(edge);
    if (edge) {
        m_grip->move(width() - m_grip->width(), height() - m_grip->height());
        // The rich edit covers the same corner, so the grip has to lie above it to be seen and
        // dragged.
        m_grip->raise();
    }
}

// The editor shows the text while it is open: the picture under it would
// show through wherever the editor is smaller than the shape (a zoomed card).
void DlgIdeaEdit::hideTextPicture()
{
    int picture = 0;
    m_idea->GetHandles(&picture);
    if (picture == 0)
        return;
    // The picture stays hidden until FinishEdit shows it again or renders a new one.
    platform::CanvasBatch batch(*m_canvas);
    m_canvas->SetCurrentHandle(picture);
    if (m_canvas->GetCurrentHandle() == picture)
        m_canvas->SetObjectVisible(false);
}

void DlgIdeaEdit::loadText(const QString &text)
{
    // An opening brace only suggests RTF. When SetRtf refuses the text it goes in as plain text,
    // so an idea that merely begins with a brace is still shown.
    if (text.startsWith(u'{') && m_edit->SetRtf(text))
        return;
    // A plain text comes up in the new-idea font and is stored as RTF at the
    // end of the edit.
    const InstanceData &s = m_services.Settings();
    // Selecting everything first makes the insertion replace whatever the document holds.
    m_edit->selectAll();
    m_edit->textCursor().insertText(text);
    m_edit->ApplyFontToAll(s.TextNewIdeaTextFontFace, s.TextNewIdeaTextSize,
                           platform::COLORREF(s.TextNewIdeaTextFontColor));
}

bool DlgIdeaEdit::StartEdit(Idea &idea, CMetaDraw &canvas, Card &card, IdeaEditHost &host, std::optional<QPoint> click)
{
    // Set near the end of the guarded block, so each early way out tells the caller that no edit
    // was opened.
    bool opened = false;
    // One edit at a time: an edit still running is written back first.
    if (m_editing && m_idea)
        FinishEdit();
    platform::guarded(kPlaceStart, [&] {
        m_restoring = false;
        attach(idea, canvas, card, host);
        m_click = click.value_or(QPoint());
        QRect shape;
        if (!shapeBounds(shape)) {
            forget();
            return;
        }
        // Fixed for the whole edit: the fits during it and the final picture all start from this
        // point.
        m_origin = textOrigin(shape);
        const QPoint pos = editorPosition(shape);
        ApplyIdeaColours();
        m_edit->document()->clear();
        loadText(idea.GetText());
        // Loading the text must not be something the rich edit's own undo can take back.
        m_edit->document()->clearUndoRedoStacks();

        // The sign of Right() holds the width mode: 200 means 200 wide in Auto Resize, -200 means
        // 200 wide in Manual. The absolute value is taken in 64 bits, since the smallest int has
        // no positive counterpart. renderPicture writes the same form back.
        m_width = editorSide(std::abs(std::int64_t(idea.Right())));
        m_autoResize = idea.Right() >= 0;
        m_height = editorSide(idea.Bottom());
        // One side that is too small discards both: a stored 8 by 40 takes width and height from
        // the shape.
        if (m_width < kMinIdeaSide || m_height < kMinIdeaSide) {
            m_width = editorSide(std::int64_t(shape.right()) - shape.left());
            m_height = editorSide(std::int64_t(shape.bottom()) - shape.top());
        }
        // While the editor is open the height includes the strip of the resizable edge;
        // renderPicture takes it off again before the size is stored.
        if (m_services.Settings().ResizableEdgeToEditTextTF)
            m_height += kEdgeHeight;
        placeWindows(pos, true);
        hideTextPicture();

        m_lastShapeFit.reset();
        m_lastFontReport.reset();
        m_lastUndoPoint = now();
        // Needs the loaded text and the final size, because the state it saves is read from the
        // rich edit and these members.
        NewUndoPoint();
        m_editTimer.start(kTickMs);
        m_textChanged = false;
        m_open = true;
        // Set after loading and placing, because onTextChanged, onRequestResize and the learner's
        // part of resizeEvent test it: the changes made above must not count as typing or
        // dragging.
        m_editing = true;
        refreshCanvas();
        // The focus is not taken here; onTimerTick does it once the time in the FastAssociation
        // setting has passed.
        m_focusPending = now();
        opened = true;
        // The shape the opened editor asks for (its size, a placeholder to
        // type over) follows on the next turn of the event loop, not at the
        // first tick.
        QTimer::singleShot(0, this, [this] { platform::guarded(kPlaceTimer, [&] { fitShapeAfterOpening(); }); });
    });
    return opened;
}

void DlgIdeaEdit::fitShapeAfterOpening()
{
    // This was posted to the event loop, so the edit may have ended or a restore begun in the
    // meantime.
    if (!m_open || !m_canvas || !m_idea || !m_fitPending || m_restoring)
        return;
    // No change of the learner's: with recording paused (levels 0 keeps the
    // history) the fit goes with the step that opened the edit, so one undo
    // takes a new idea away with it.
    const int levels = m_canvas->GetUndoLevels();
    m_canvas->SetUndoLevels(0);
    fitShapeToEditor();
    m_canvas->SetUndoLevels(levels);
}

void DlgIdeaEdit::fitShapeToEditor()
{
    m_fitPending = false;
    m_lastShapeFit = now();
    // Spans the editor's size from the fixed origin: (100, 50) with an editor 120 by 30 gives an
    // area that ends at (220, 80).
    const QRect area(m_origin, QPoint(m_origin.x() + width(), m_origin.y() + height()));
    // m_shrunk says that the editor became narrower or lower since the last fit. It is passed on
    // once and then cleared.
    m_idea->FitShapeToText(*m_canvas, area, false, m_shrunk);
    m_shrunk = false;
}

void DlgIdeaEdit::FocusAndPlaceCaret()
{
    platform::guarded(kPlaceRequestResize, [&] {
        m_edit->setFocus(Qt::OtherFocusReason);
        PlaceCaret();
        m_focusPending.reset();
    });
}

void DlgIdeaEdit::PlaceCaret()
{
    if (!m_idea)
        return;
    const QString &text = m_idea->GetText();
    if (text.contains(Idea::promptQuestionText()) || text.contains(Idea::promptDataText())) {
        // Typing replaces the placeholder, and the picture is made again even
        // when nothing new was typed.
        m_edit->selectAll();
        m_replace = true;
        m_fitPending = true;
        return;
    }
    // The click is in the surface's coordinates, as is pos(): a click at (150, 60) with the editor
    // at (97, 48) lies at (53, 12) in the text.
    const QPoint inEdit = m_click - pos();
    QTextCursor cursor = m_edit->textCursor();
    // A negative answer from CharFromPos would not be a valid position, so it becomes the start of
    // the text.
    cursor.setPosition(std::max(0, m_edit->CharFromPos(inEdit)));
    m_edit->setTextCursor(cursor);
    // Placing the window may have set this in resizeEvent. Cleared here, it lets FinishEdit keep
    // the old picture unless the text or the size changes from now on.
    m_replace = false;
}

// Reopens the editor on an undo point already on the canvas. Unlike StartEdit it makes no new undo
// point: text, size and caret come from the state stored in that object, and the restore is left
// running so that late signals of the loading are ignored.
bool DlgIdeaEdit::Reattach(Idea &idea, CMetaDraw &canvas, Card &card, IdeaEditHost &host, int undoPoint)
{
    bool opened = false;
    platform::guarded(kPlaceStart, [&] {
        m_busy = true;
        m_restoring = true;
        m_restoringSince = now();
        attach(idea, canvas, card, host);
        QRect shape;
        if (!shapeBounds(shape)) {
            // Every way out must clear m_busy, or IsReady would go on refusing.
            m_busy = false;
            forget();
            return;
        }
        m_origin = textOrigin(shape);
        // Still the size of the previous edit; LoadEditState below sets the stored one.
        placeWindows(editorPosition(shape), true);
        hideTextPicture();
        canvas.SetCurrentHandle(undoPoint);
        const QString state = canvas.GetCurrentHandle() == undoPoint ? canvas.GetObjectText() : QString();
        // When the object is no longer on the canvas this becomes 0, which UpdateUndoPoint and
        // DeleteUndoPoint take as nothing to do.
        m_undoPoint = canvas.GetCurrentHandle() == undoPoint ? undoPoint : 0;
        LoadEditState(state);
        m_lastShapeFit.reset();
        m_lastFontReport.reset();
        m_lastUndoPoint = now();
        m_editTimer.start(kTickMs);
        m_textChanged = false;
        m_open = true;
        m_editing = true;
        m_busy = false;
        // Started again so that the waiting time counts from the end of the loading and not from
        // its beginning.
        m_restoring = true;
        m_restoringSince = now();
        refreshCanvas();
        m_focusPending = now();
        opened = true;
    });
    // Covers a guarded block that was left before its end with m_busy still set.
    if (!opened)
        m_busy = false;
    return opened;
}

// ---- edit states

QString DlgIdeaEdit::SaveEditState() const
{
    // LoadEditState reads these tags by name, so a change must be made in both. Of the selection
    // only its start is kept, and a restored text comes back with a caret there and nothing
    // selected.
    QString out;
    XmlWriteText(QStringLiteral("UID"), m_idea ? m_idea->GetCompUID() : QString(), out);
    XmlWriteInt(QStringLiteral("Rt"), m_width, out);
    XmlWriteInt(QStringLiteral("Bo"), m_height, out);
    XmlWriteInt(QStringLiteral("SM"), m_autoResize ? 1 : 0, out);
    XmlWriteInt(QStringLiteral("SS"), m_edit->textCursor().selectionStart(), out);
    XmlWriteText(QStringLiteral("Text"), m_edit->GetRtf(), out);
    return out;
}

void DlgIdeaEdit::LoadEditState(const QString &state)
{
    // Reattach calls this with m_busy already set and goes on working afterwards, so the earlier
    // value is put back instead of false.
    const bool busyBefore = m_busy;
    platform::guarded(kPlaceLoadState, [&] {
        m_restoring = true;
        m_restoringSince = now();
        m_busy = true;
        // A missing or unreadable number comes out as 0, which the sizes below raise to 1.
        const auto number = [&](const QString &tag) { return XmlGetElement(state, tag, 0, false).toLongLong(); };
        m_width = std::max(1, editorSide(number(QStringLiteral("Rt"))));
        m_height = std::max(1, editorSide(number(QStringLiteral("Bo"))));
        m_autoResize = number(QStringLiteral("SM")) != 0;
        const std::int64_t start = number(QStringLiteral("SS"));
        const QString text = XmlGetElement(state, QStringLiteral("Text"), 0, true);
        // The idea's stored text goes back with the editor's, because FinishEdit compares the two
        // to decide whether the text changed.
        if (m_idea && m_idea->GetText() != text)
            m_idea->SetText(text);
        m_ownSize = QSize(m_width, m_height);
        resize(m_ownSize);
        sizeRichEdit();
        m_edit->document()->clear();
        loadText(text);
        QTextCursor cursor = m_edit->textCursor();
        // A stored position may lie beyond the text, and QTextCursor ignores a position out of
        // range, so it is limited to the text's length.
        cursor.setPosition(int(std::clamp<std::int64_t>(start, 0, m_edit->TextLength())));
        m_edit->setTextCursor(cursor);
        if (m_canvas && m_idea)
            ApplyIdeaColours();
        m_restoring = true;
        m_restoringSince = now();
        refreshCanvas();
    });
    m_busy = busyBefore;
}

// ---- colours

void DlgIdeaEdit::ApplyIdeaColours()
{
    platform::CanvasBatch batch(*m_canvas);
    // Remembered and set again at the end, so that reading the colours does not change which
    // object is current for the caller.
    const int current = m_canvas->GetCurrentHandle();
    m_canvas->SetCurrentHandle(m_idea->GetHandles());
    const int style = m_canvas->GetFillStyle();
    platform::COLORREF colour = m_canvas->GetFillColor();
    const platform::COLORREF second = m_canvas->GetSecondFillColor();
    // For a gradient the editor takes the colour with the larger number. This is a comparison of
    // the plain values, not of brightness.
    if (style == kFillGradient && second > colour)
        colour = second;
    const int type = m_canvas->GetObjectType();
    setBackground(colour);
    m_services.SendRequest(toRequest(requests::UpdateIdeaData{type, style}));
    m_canvas->SetCurrentHandle(current);
}

void DlgIdeaEdit::setBackground(platform::COLORREF colour)
{
    m_background = colour;
    m_edit->SetBackgroundColor(colour);
    update();
}

void DlgIdeaEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::toQColor(m_background));

}

// ---- sizing

void DlgIdeaEdit::MeasureText()
{
    // The width follows the end of the longest line: the x of each line's
    // last character and of the end of the text.
    int widest = m_edit->PosFromChar(m_edit->TextLength()).x();
    const int lines = m_edit->LineCount();
    for (int line = 0; line + 1 < lines; ++line) {
        const int next = m_edit->LineIndex(line + 1);
        if (next > 0)
            widest = std::max(widest, m_edit->PosFromChar(next - 1).x());
    }
    const bool edge = m_services.Settings().ResizableEdgeToEditTextTF;
    // A longest line ending at x = 100 gives a width of 111 with the resizable edge and 107
    // without it.
    m_width = std::clamp(widest + 11 - (edge ? 0 : 4), 1, platform::kMaxTextPictureSide);
    // The height normally comes from onRequestResize; it is worked out here only while there is
    // none.
    if (m_height == 0) {
        QTextCursor end = m_edit->textCursor();
        end.movePosition(QTextCursor::End);
        // The character format is read at the caret, so the caret goes to the end of the text for
        // it and then back.
        const QTextCursor saved = m_edit->textCursor();
        m_edit->setTextCursor(end);
        const int twips = m_edit->GetCharFormat().yHeight;
        m_edit->setTextCursor(saved);
        // yHeight is in twips, twentieths of a point, so 240 stands for 12 points and adds 24
        // below the top of the last line.
        m_height = editorSide(std::int64_t(m_edit->PosFromChar(m_edit->TextLength()).y()) + twips / 10);
    }
}

void DlgIdeaEdit::ResizeEditor(bool redraw)
{
    platform::guarded(kPlaceResize, [&] {
        if (m_autoResize)
            MeasureText();
        const QSize before = size();
        m_ownSize = QSize(m_width, m_height);
        resize(m_ownSize);
        sizeRichEdit();
        // Either side is enough. The note waits in m_shrunk until the next fit, which may come
        // several resizes later.
        if (m_width < before.width() || m_height < before.height())
            m_shrunk = true;
        if (redraw)
            update();
    });
}

void DlgIdeaEdit::onRequestResize(QSizeF size)
{
    if (!IsReady() || !m_editing)
        return;
    // Rounded up so that the last line is not cut: 41.2 becomes 42, before the strip of the edge
    // is added.
    int height = int(std::ceil(size.height()));
    if (m_services.Settings().ResizableEdgeToEditTextTF)
        height += kEdgeHeight;
    height = editorSide(height);
    const bool changed = height != m_height;
    m_height = height;
    // Called even when the height stayed the same, because in Auto Resize the width may have
    // changed; only the repaint depends on the height.
    ResizeEditor(changed);
}

void DlgIdeaEdit::onTextChanged()
{
    // Counted as activity before the checks, so it is noted during a restore as well.
    m_services.NoteActivity();
    if (!IsReady() || !m_editing)
        return;
    // Only a note: the undo point is rewritten by the tick, not at each keystroke.
    m_textChanged = true;
    if (m_autoResize)
        ResizeEditor(false);
}

void DlgIdeaEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    platform::guarded(kPlaceSize, [&] {
        if (!IsReady())
            return;
        const QSize size = event->size();
        // Comes before the comparison with m_ownSize, because the editor's own growth also needs a
        // new fit and a new picture. The 10 by 10 of the closed editor does not count.
        if (size.width() > 10 && size.height() > 10) {
            m_fitPending = true;
            m_replace = true;
        }
        if (size == m_ownSize)
            return;
        if (m_editing)
            learnerResized(size);
    });
}

// A resize the editor did not make itself is the learner's: the width is
// fixed from now on.
void DlgIdeaEdit::learnerResized(QSize size)
{
    platform::guarded(553, [&] {
        // The notice belongs to the change of mode, so a drag shows it at its first step and not
        // at each one after.
        if (m_autoResize)
            m_services.ShowNotice(manualModeNotice(), kNoticeMs);
        m_autoResize = false;
        m_width = size.width();
        m_height = size.height();
        m_ownSize = size;
        sizeRichEdit();
    });
}

void DlgIdeaEdit::SwitchToAutoResize()
{
    platform::guarded(kPlaceAutoResize, [&] {
        m_edit->selectAll();
        // Right and centre are refused in Auto Resize by runCommand, so paragraphs aligned that
        // way in Manual are put back to the left before the mode changes. The whole text is
        // selected to reach all of them, and it stays selected.
        m_edit->AlignLeft();
        m_autoResize = true;
        ResizeEditor(true);
    });
}

// ---- undo points

void DlgIdeaEdit::closeUndoStep()
{
    if (m_services.UndoRunning())
        return;
    // Stopping and restarting the recording ends the current undo step, so what follows becomes a
    // step of its own. This is left out while an undo is running.
    m_canvas->SetUndoRecording(false);
    m_canvas->SetUndoRecording(true);
}

void DlgIdeaEdit::NewUndoPoint()
{
    platform::guarded(kPlaceNewUndo, [&] {
        platform::CanvasBatch batch(*m_canvas);
        m_canvas->SetCurrentHandle(kNewObjectAttributes);
        // The state of the edit is kept as the text of an invisible object on the canvas. The
        // canvas's own undo then brings earlier states back together with the drawing, and
        // Reattach reads them from there.
        const int handle = m_canvas->AddObject(kTypeText, 10, 0, 10, 0);
        if (handle == 0)
            return;
        m_canvas->SetFontSize(8);
        m_canvas->SetObjectVisible(false);
        m_canvas->SetObjectData(undoPointDataName(), undoPointDataValue());
        m_canvas->SetObjectText(SaveEditState());
        m_undoPoint = handle;
        closeUndoStep();
    });
}

void DlgIdeaEdit::UpdateUndoPoint()
{
    platform::guarded(kPlaceUpdateUndo, [&] {
        if (!m_canvas || m_undoPoint == 0)
            return;
        platform::CanvasBatch batch(*m_canvas);
        m_canvas->SetCurrentHandle(m_undoPoint);
        // An undo may have taken the object away; writing without this check would put the state
        // into another object.
        if (m_canvas->GetCurrentHandle() != m_undoPoint)
            return;
        m_canvas->SetObjectText(SaveEditState());
        closeUndoStep();
    });
}

void DlgIdeaEdit::DeleteUndoPoint()
{
    platform::guarded(kPlaceDeleteUndo, [&] {
        if (m_canvas && m_undoPoint != 0) {
            platform::CanvasBatch batch(*m_canvas);
            m_canvas->SetCurrentHandle(m_undoPoint);
            // The delete call is not given the undo point's handle, so the object must really be
            // the current one first.
            if (m_canvas->GetCurrentHandle() == m_undoPoint)
                m_canvas->DeleteObject(kNewObjectAttributes);
        }
        // Forgotten even when the object was not found, so that a second call does nothing.
        m_undoPoint = 0;
    });
}

void DlgIdeaEdit::refreshCanvas()
{
    if (!m_canvas)
        return;
    m_canvas->Redo(0);
    m_canvas->Refresh();
    m_canvas->Redo(0);
}

// ---- timer 5002

void DlgIdeaEdit::onTimerTick()
{
    m_editTimer.stop();
    platform::guarded(kPlaceTimer, [&] {
        if (!m_open || !m_canvas || !m_idea)
            return;
        // The title is set when the state changes, not at each tick.
        if (m_restoring != m_titleShowsUndo) {
            m_titleShowsUndo = m_restoring;
            m_services.setUndoRedoTitle(m_restoring);
        }
        if (m_textChanged && !m_restoring && olderThan(m_lastUndoPoint, kUndoMs)) {
            // Cleared before the point is written, so a change that comes later is picked up by a
            // later tick.
            m_textChanged = false;
            m_lastUndoPoint = now();
            UpdateUndoPoint();
        }
        // A fit changes the drawing, so it waits until a restore is over; the pending flag keeps
        // it from being lost.
        if (m_fitPending && !m_restoring && olderThan(m_lastShapeFit, kShapeFitMs))
            fitShapeToEditor();
        if (olderThan(m_lastFontReport, kFontReportMs)) {
            m_lastFontReport = now();
            // Font and size are asked for at intervals, since moving the caret can change them
            // without any change of text. A request goes out only when the answer differs from the
            // last.
            const int size = m_edit->GetFontSize();
            const QString face = m_edit->GetFontFace();
            if (size != m_lastSize) {
                m_lastSize = size;
                m_services.SendRequest(toRequest(requests::UpdateTextSize{size}));
            }
            if (face != m_lastFace) {
                m_lastFace = face;
                m_services.SendRequest(toRequest(requests::UpdateTextFontFace{face}));
            }
        }
        if (m_focusPending && olderThan(m_focusPending, m_services.Settings().FastAssociation))
            FocusAndPlaceCaret();
    });
    // Outside the guarded block, so the tick goes on after a failure in it. It stops once the
    // editor is closed.
    if (m_open)
        m_editTimer.start(kTickMs);
}

// ---- keys

void DlgIdeaEdit::queueShortcut(int key)
{
    // Handled before the loop because its table entry has no command to send.
    if (key == Qt::Key_J) {
        const bool on = !m_services.Settings().AutoJoin;
        m_services.setAutoJoin(on);
        m_services.ShowNotice(on ? QStringLiteral("Auto Join On") : QStringLiteral("Auto Join OFF"), 500);
        return;
    }
    for (const Shortcut &s : kShortcuts)
        if (s.key == key && s.command)
            m_services.sendCommandNow(QString::fromLatin1(s.command));
    if (key == Qt::Key_F)
        m_services.sendCommandNow(QString::fromLatin1(kSearchCommand));
}

// One command per keystroke: the press acts, the auto-repeats of a key held
// down are swallowed, and the rich edit never sees the key.
bool DlgIdeaEdit::filterKey(QKeyEvent *event)
{
    bool taken = false;
    platform::guarded(kPlaceFilter, [&] {
        if (!takesKey(*event))
            return;
        // Set before the test for auto-repeat: a repeat sends nothing but is still reported as
        // taken.
        taken = true;
        if (event->isAutoRepeat())
            return;
        // Without Ctrl, takesKey lets only Return and Enter through, so the other branch needs no
        // test of the key.
        if (event->modifiers() & Qt::ControlModifier)
            queueShortcut(event->key());
        else
            m_services.sendCommandNow(QStringLiteral("ChildNewIdeaMore"));
    });
    return taken;
}

bool DlgIdeaEdit::takesKey(const QKeyEvent &event) const
{
    const int key = event.key();
    // Only the Ctrl bit is tested, so Ctrl+Shift+B counts as Ctrl+B. The rich edit's own-keys
    // check and filterKey both ask this method, which keeps them in agreement.
    if (!(event.modifiers() & Qt::ControlModifier))
        return (key == Qt::Key_Return || key == Qt::Key_Enter) && m_services.Settings().ReturnTriggersCtrlMTF;
    return key == Qt::Key_F ||
           std::any_of(kShortcuts.begin(), kShortcuts.end(), [key](const Shortcut &s) { return s.key == key; });
}

bool DlgIdeaEdit::HasSelectedText() const { return m_open && m_edit->textCursor().hasSelection(); }

bool DlgIdeaEdit::isAlignedLeft() const { return m_open && m_edit->GetParaFormat().wAlignment == platform::PFA_LEFT; }

// ---- commands

void DlgIdeaEdit::OnEditorCommand(const QString &command)
{
    if (!m_open || !m_canvas || !m_idea)
        return;
    // A command can end the edit, as defineAsTemplate does, and clear m_canvas. This copy still
    // reaches the canvas afterwards and turns null if the canvas is destroyed.
    QPointer<CMetaDraw> canvas = m_canvas;
    platform::guarded(kPlaceCommand, [&] {
        platform::CanvasBatch batch(*canvas);
        // Ends the step before the command, so that it can be undone apart from the typing that
        // came earlier.
        if (!m_services.UndoRunning()) {
            canvas->SetUndoRecording(false);
            canvas->SetUndoRecording(true);
        }
        runCommand(command);
    });
    // Whatever ran, the canvas raises all its events and repaints again.
    if (canvas) {
        canvas->SetEventMask(kEventMaskAll);
        canvas->SetRedraw(true);
    }
}

void DlgIdeaEdit::setShapeFill(int style)
{
    m_canvas->SetCurrentHandle(m_idea->GetHandles());
    m_canvas->SetFillStyle(style);
}

void DlgIdeaEdit::applyIdeaColour()
{
    const auto colour = platform::COLORREF(m_services.Settings().IdeaBGFillColor);
    m_canvas->SetCurrentHandle(m_idea->GetHandles());
    m_canvas->SetFillColor(colour);
    // A gradient has two colours, so the one just set need not be the one the editor should show.
    if (m_canvas->GetFillStyle() != kFillGradient)
        setBackground(colour);
}

void DlgIdeaEdit::runCommand(const QString &c)
{
    // What follows the prefix is the argument: "TextSize14" leaves "14".
    const auto rest = [&](const char *prefix) { return c.mid(int(qstrlen(prefix))); };
    if (c.startsWith(u"IdeaEditSetIdeaWidth")) {
        // A missing or unreadable number gives 0 as well and so also means Auto Resize.
        const int n = rest("IdeaEditSetIdeaWidth").toInt();
        if (n == 0) {
            SwitchToAutoResize();
            return;
        }
        // Not the editor's own size: the resize handler takes it for the
        // learner's and fixes the width (Manual mode).
        m_ownSize = QSize();
        resize(n, height());
        QWidget::show();
    } else if (c.startsWith(u"TextFontFace")) {
        const QString name = rest("TextFontFace");
        // Command names carry font names with underscores in place of spaces.
        m_edit->SetFontFace(QString(name).replace(u'_', u' '));
        m_edit->setFocus();
        m_lastFace = name;
    } else if (c.startsWith(u"TextSize")) {
        // Remembered so that the tick does not report back a size the program has just chosen.
        m_lastSize = rest("TextSize").toInt();
        m_edit->SetFontSize(m_lastSize);
        m_edit->setFocus();
    } else if (c == u"TextEditSymbols") {
        m_services.showMathSymbols(*this, *m_edit);
    } else if (const std::optional<float> offset = baselineOffsetFor(c)) {
        m_edit->SetBaselineOffset(*offset);
    } else if (const TextAction action = textActionFor(c)) {
        (m_edit->*action)();
    } else if (c == u"TextEditRight" || c == u"TextEditCenter") {
        const bool right = c == u"TextEditRight";
        // Right and centre need a fixed width to align against, which Auto Resize does not have,
        // so the learner gets a notice instead.
        if (m_autoResize)
            m_services.ShowNotice(right ? justifyRightNotice() : justifyCenterNotice(), kNoticeMs);
        else if (right)
            m_edit->AlignRight();
        else
            m_edit->AlignCenter();
    } else if (c == u"fPickerTextColor") {
        platform::CharFormat format;
        // The mask limits the change to the colour; bold, size and the rest stay as they are in
        // the selection.
        format.dwMask = platform::CFM_COLOR;
        format.dwEffects = 0; // automatic colour off
        format.crTextColor = platform::COLORREF(m_services.Settings().TextFontColor);
        m_edit->SetCharFormat(format);
    } else if (c.startsWith(u"IdeaFillStyle")) {
        const QString word = rest("IdeaFillStyle");
        // Any word other than Gradient or Transparent gives a solid fill, but only Solid itself
        // also applies the idea colour from the settings.
        setShapeFill(word == u"Gradient" ? kFillGradient : word == u"Transparent" ? kFillHollow : kFillSolid);
        if (word == u"Solid")
            applyIdeaColour();
    } else if (c == u"fPickerIdeaColor") {
        applyIdeaColour();
    } else if (c.startsWith(u"IdeaEditShape")) {
        m_idea->SetShape(*m_canvas, rest("IdeaEditShape"));
    } else if (c == u"IdeaEditDefineThisAsTemplate") {
        defineAsTemplate();
    } else if (c == u"EditAutoArrange" || c == u"EditCentreViewOnFirst" || c.startsWith(u"EditZoom")) {
        // The card's view, not the text: its window runs them.
        if (m_host)
            m_host->runViewCommand(c);
    }
}

void DlgIdeaEdit::defineAsTemplate()
{
    // Copied first, because FinishEdit ends with forget(), which clears the members.
    Idea *idea = m_idea;
    CMetaDraw *canvas = m_canvas;
    IdeaEditHost *host = m_host;
    FinishEdit();
    ParkOffscreen();
    m_services.SetMode(1, 0);
    host->SetLocalMode(1);
    // Selecting by program must not raise the canvas events that a learner's selection would.
    canvas->SetEventMask(kEventMaskNone);
    int picture = 0;
    const int shape = idea->GetHandles(&picture);
    for (int handle : {shape, picture}) {
        canvas->SetCurrentHandle(handle);
        if (handle != 0 && canvas->GetCurrentHandle() == handle)
            canvas->SetSelected(true);
    }
    canvas->SetEventMask(kEventMaskAll);
    // The same command goes out again as a request once the editor is closed and the idea's shape
    // and picture are selected.
    m_services.SendRequest(toRequest(requests::DoCommand{QStringLiteral("IdeaEditDefineThisAsTemplate")}));
}

// ---- finishing

bool DlgIdeaEdit::FinishEdit()
{
    if (!m_idea || !m_canvas)
        return false;
    bool rendered = true;
    platform::guarded(kPlaceFinish, [&] {
        m_editTimer.stop();
        m_focusPending.reset();
        m_restoring = false;
        if (m_titleShowsUndo) {
            m_titleShowsUndo = false;
            m_services.setUndoRedoTitle(false);
        }
        // The last text is written into the undo point before the point is deleted, so undoing the
        // deletion finds the finished state and not one up to a second old.
        UpdateUndoPoint();
        DeleteUndoPoint();
        // Cleared before the rendering, which changes sizes and must not be taken for a drag.
        m_editing = false;
        m_services.hideMathSymbols();

        // The learner's words are stored before anything can fail in the
        // rendering. An unchanged text stays exactly what it was.
        const QString rtf = m_edit->GetRtf();
        int picture = 0;
        m_idea->GetHandles(&picture);
        // Rendered when there is no picture yet, when a resize or a placeholder asked for it, or
        // when the text differs. Otherwise the old picture is kept and only the shape is fitted
        // again.
        const bool render = picture == 0 || m_replace || rtf != m_idea->GetText();
        if (rtf != m_idea->GetText())
            m_idea->SetText(rtf);
        noteFirstIdeaText();

        if (render) {
            rendered = renderPicture();
        } else {
            // The shape followed the editor while it was open; around the
            // unchanged picture it is what it was before.
            QRect unchanged;
            if (pictureBounds(unchanged))
                m_idea->FitShapeToText(*m_canvas, unchanged, true, false);
            m_idea->ShowTextPicture(*m_canvas);
        }
    });
    if (QWidget *surface = parentWidget())
        m_cardWindowRect = surface->rect();
    // Only after the rendering, which still uses the idea's colour.
    m_background = 0xFFFFFF;
    // The window itself stays where it is and m_open stays set until ParkOffscreen or HideEditor.
    // With the idea gone, the tick and the commands return at once.
    forget();
    return rendered;
}

// Renders the rich edit into the idea's text picture at the idea's origin,
// then fits the shape around it. Without a text picture on the canvas yet,
// the idea makes one from its stored text.
bool DlgIdeaEdit::renderPicture()
{
    if (m_autoResize) {
        m_ownSize = QSize(); // narrowing the rich edit is not the learner's
        // In Auto Resize the rich edit is twice as wide as the window; at 240 for a window of 120
        // the picture would come out double, so it is narrowed to 120 first.
        m_edit->setGeometry(0, 0, m_width, m_edit->height());
    }
    int w = m_edit->width();
    int h = m_edit->height();
    int picture = 0;
    const int shape = m_idea->GetHandles(&picture);
    if (w < kMinPictureSide || h < kMinPictureSide) {
        // Too small to hold text: the size the idea showed, from its picture,
        // or from its shape when it has none.
        m_canvas->SetCurrentHandle(picture != 0 ? picture : shape);
        int l = 0, t = 0, r = 0, b = 0;
        if (m_canvas->GetObjectBounds(l, t, r, b)) {
            w = r - l;
            h = b - t;
        }
    } else if (m_services.Settings().ResizableEdgeToEditTextTF) {
        // Takes off the strip that was added for the resizable edge, so the picture holds the text
        // alone.
        h -= kEdgeHeight;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The sign stores the width mode for the next StartEdit: 120 wide is kept as 120 in Auto
    // Resize and as -120 in Manual.
    m_idea->setTextArea(m_autoResize ? w : -w, h);
    if (picture == 0)
        return m_idea->recreateOnCanvas(2, nullptr, *m_canvas) != 0;

    platform::TextPictureOptions options;
    options.scale = DlgOffscreenCapture::PictureScale();
    options.transparent = true;
    const QImage image = platform::RenderRichTextToBitmap(*m_edit, w, h, options);
    // A failure here loses no words, since FinishEdit stored the text before the rendering.
    if (image.isNull() || !m_idea->SetTextPicture(*m_canvas, image, m_background, false))
        return false;
    // Asked for again, because the handle read above may no longer be that of the picture after it
    // was set.
    m_idea->GetHandles(&picture);
    platform::CanvasBatch batch(*m_canvas);
    m_canvas->SetCurrentHandle(picture);
    // Image pixels divided by the device ratio: 240 by 80 at a ratio of 2 covers 120 by 40 on the
    // canvas, so a sharper image does not make the idea larger.
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    const QRect placed(m_origin, QPoint(m_origin.x() + logical.width(), m_origin.y() + logical.height()));
    m_canvas->SetObjectBounds(placed.left(), placed.top(), placed.right(), placed.bottom());
    m_idea->FitShapeToText(*m_canvas, placed, true, false);
    return true;
}

// The first idea names a card that has no title of its own.
void DlgIdeaEdit::noteFirstIdeaText()
{
    if (!m_card || m_card->GetFirstObject() != static_cast<CardObject *>(m_idea))
        return;
    m_card->setPlainTextFirstIdea(leadingCharacters(m_edit->PlainText(), kPlainTitleChars));
    m_services.SendRequest(toRequest(requests::UpdateCardTitleFromFirstText{m_card->GetCompUID()}));
}

void DlgIdeaEdit::forget()
{
    m_idea = nullptr;
    m_card = nullptr;
    m_canvas = nullptr;
    m_host = nullptr;
}

// ---- parking

void DlgIdeaEdit::releaseSurfaceWatch()
{
    // The watch may already have gone with its surface, and then there is nothing to delete.
    // Disarming comes first, because the destructor would otherwise call surfaceGoing.
    if (auto *watch = static_cast<SurfaceWatch *>(m_surfaceWatch.data())) {
        watch->disarm();
        delete watch;
    }
    m_surfaceWatch = nullptr;
}

// The card window went without ending the edit: nothing of it may be
// touched any more (its canvas and card may be going too).
void DlgIdeaEdit::surfaceGoing()
{
    // Called from the watch's own destructor, so the pointer is only dropped and the watch not
    // deleted a second time.
    m_surfaceWatch = nullptr;
    m_editTimer.stop();
    forget();
    m_open = false;
    m_editing = false;
    m_restoring = false;
    m_undoPoint = 0;
    hide();
    // The editor must leave the surface now, before the surface goes on to delete its remaining
    // children.
    setParent(m_parkParent.data());
    move(kParkedX, 0);
}

void DlgIdeaEdit::moveOffscreen()
{
    hide();
    releaseSurfaceWatch();
    if (parentWidget() != m_parkParent.data())
        setParent(m_parkParent.data());
    move(kParkedX, 0);
}

void DlgIdeaEdit::ParkOffscreen()
{
    platform::guarded(kPlacePark, [&] {
        if (!m_open)
            return;
        // Only the window is put away. The idea is not written back here, so an edit whose text
        // matters has to go through FinishEdit first.
        m_open = false;
        moveOffscreen();
    });
}

// Drops the edit: unlike FinishEdit it neither stores the text nor renders it, and it forgets the
// undo point without deleting it from the canvas.
void DlgIdeaEdit::HideEditor()
{
    platform::guarded(kPlaceHide, [&] {
        m_editTimer.stop();
        if (m_titleShowsUndo) {
            m_titleShowsUndo = false;
            m_services.setUndoRedoTitle(false);
        }
        // Kept aside because forget() clears the member, and the canvas still has to be refreshed
        // at the end.
        QPointer<CMetaDraw> canvas = m_canvas;
        m_services.hideMathSymbols();
        forget();
        moveOffscreen();
        m_open = false;
        m_editing = false;
        m_restoring = false;
        m_undoPoint = 0;
        if (canvas)
            canvas->Refresh();
    });
}

// ---- context menu

void DlgIdeaEdit::ExtendContextMenu(QMenu &menu)
{
    const auto insertAt = [&menu](int position, QAction *action) {
        const QList<QAction *> actions = menu.actions();
        // With fewer entries than `position` the action is inserted before null, which in Qt means
        // at the end.
        menu.insertAction(position < actions.size() ? actions.at(position) : nullptr, action);
    };
    const auto separator = [&menu]() {
        auto *s = new QAction(&menu);
        s->setSeparator(true);
        return s;
    };
    auto *spelling = new QMenu(QStringLiteral("&Spelling"), &menu);
    for (auto [id, text] : {std::pair{int(ID_SPELL_CHECK), "&Check Document..."}, std::pair{int(ID_SPELL_OPTIONS), "&Options..."}}) {
        QAction *a = spelling->addAction(QString::fromLatin1(text));
        a->setData(id);
        connect(a, &QAction::triggered, this,
                [this] { platform::guarded(kPlaceMenuCommand, [&] { m_services.ShowNotice(spellingNotice(), 2000); }); });
    }
    auto *widthMode = new QMenu(QStringLiteral("&Width Mode"), &menu);
    QAction *autoItem = widthMode->addAction(QStringLiteral("&Auto Resize"));
    autoItem->setData(int(ID_AUTO_RESIZE));
    autoItem->setCheckable(true);
    autoItem->setChecked(m_autoResize);
    connect(autoItem, &QAction::triggered, this, [this] { SwitchToAutoResize(); });
    QAction *manualItem = widthMode->addAction(QStringLiteral("&Manual"));
    manualItem->setData(int(ID_MANUAL));
    manualItem->setCheckable(true);
    manualItem->setChecked(!m_autoResize);
    connect(manualItem, &QAction::triggered, this, [this] {
        platform::guarded(kPlaceMenuCommand, [&] {
            // The present width is kept and becomes the one the text wraps at.
            m_autoResize = false;
            sizeRichEdit();
        });
    });
    // Inserted in rising order, so each position allows for the entries put in before it. In a
    // shorter menu the four are appended and keep the same order.
    insertAt(11, separator());
    insertAt(12, spelling->menuAction());
    insertAt(13, separator());
    insertAt(14, widthMode->menuAction());
}

// Empty when the editor is closed, because the rich edit may still hold the text of the last edit.
QString DlgIdeaEdit::editedPlainText() const { return IsOpen() ? m_edit->PlainText() : QString(); }
