/*
 * Gathers copied text into a tree of idea boxes and appends the finished card to a hand-over file.
 * One editor serves all the boxes: SelectIdea loads a box's text into it, and later changes go
 * straight back to the selected box through the tree, which draws on the canvas. m_loading marks
 * texts the window loads itself, so that they are not stored as edits. Adding a card serialises
 * the tree from m_root, appends the record, broadcasts a message and starts an empty card.
 * Meanwhile a timer and the pointer roll the window up to its button strip and down again.
 */
#include "capture/DlgPickwell.h"
#include "capture/PickwellLayout.h"

#include "platform/widgets/CHoverButton.h"
#include "platform/widgets/DlgOffscreenCapture.h"
#include "model/CapturedCardFile.h"
#include "model/SystemUtils.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/CRichOleCallback.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "platform/system/Guard.h"
#include "platform/system/ProgramMessages.h"
#include "platform/system/UiServices.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int kPlacePickwell = 8000;
const QString kTitle = QStringLiteral("Pickwell");
const QString kCaption = QStringLiteral("Quillarbor 'Pickwell' --- Gathering Data for Chapter '%1'");
constexpr int kStripHeight = 28;
constexpr int kMargin = 5;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 260;
// How far the Add Card column reaches in from the right edge.
constexpr int kColumnWidth = 100;

// The id ties a button to its case in buildButtons and to the lookups through Button(); the tip is
// its tooltip.
struct ButtonSpec {
    int id;
    const char *caption;
    const char *tip;
};
// The order here is the order from left to right in the strip, except for 1011, which
// LayoutControls places in the column at the right. A new id also needs a case in buildButtons, or
// its click does nothing.
const ButtonSpec kButtons[] = {
    {1000, "Open Chapter", "Open a chapter to add card"},
    {1001, "Help", "Realtime help"},
    {1002, "Paste", "Paste content to idea from clipboard"},
    {1003, "Serial", "Paste content to new child idea \r\n      (from clipboard)"},
    {1004, "Parallel", "Paste content to new sibling idea \r\n      (from clipboard)"},
    {1005, "Fill in blank",
     "Replace selected content with '..........' and move content to child idea to be tested"},
    {1006, "Delete", "Delete selected idea"},
    {1007, "^", "Extend or cascade edit section"},
    {1008, "M", "Minimize pickwell window"},
    {1012, "", "Always On Top - Disabled"},
    {1011, "Add Card", "Add this card to opened chapter"},
};

} // namespace

const QString DlgPickwell::kNoTextboxAfter = QStringLiteral("No Textbox yet exists after this one to paste to.");
const QString DlgPickwell::kParallelOnFirst = QStringLiteral(
    "Use 'Parallel' paste when you wish to have another textbox attached from the Parent of the text box you are "
    "presently focussed on.\n\nYou are focussed on the first text box, and as such this has no parent.");
const QString DlgPickwell::kFillInBlankHelp = QStringLiteral(
    "Easy 'Fill in the Blank' production.\n\nSelect some text in the text area, and then click to have it removed, "
    "replaced with '..........' and put it into a Textbox below this one");
const QString DlgPickwell::kFailAddChild = QStringLiteral("Fail to add child textbox.");
const QString DlgPickwell::kReallyExit = QStringLiteral("Do you really want to exit?");
const QString DlgPickwell::kCardNotSaved = QStringLiteral(
    "The card could not be saved for Quillarbor, so it stays here. Try Add Card again in a moment.");
const QString DlgPickwell::kHelpTitle = QStringLiteral("Help Information");
const QString DlgPickwell::kHelpText = QStringLiteral(
    "This Quillarbor 'Pickwell' Tool is designed to be used to efficiently capture data from the web and other "
    "programs.\r\n\r\nYou are advised to use the tool in the following way....\t\r\n1. Open up Internet Explorer and "
    "go to the material you wish to make notes from.\r\n2. Put your left hand on 'Ctrl-C' ready to copy material that "
    "is of interest.\r\n3. Put your right hand on your mouse.\r\n4. Highlight text items that you wish to make your "
    "'Question or Prompt'.\r\n5. Ctrl-C to copy.\r\n6. Click once on 'Paste' in the dialog (or serial or parallel "
    "paste to paste to a next textbox).\r\n7. Click on the symbolic next textbox, when you are happy with what you "
    "have pasted into the first one.\r\n8. Continue to copy to the symbolic boxes to the left, until you are "
    "finished.\r\n9. Click 'Add to Card' to record your entries to disk, ready for Quillarbor to later process "
    "them.\r\n10. When you next open Quillarbor, you will find the program processes the new data.\r\n11. If "
    "Quillarbor is open at the time, it will do it realtime in the background.\r\n");
const QString DlgPickwell::kAboutItem = QStringLiteral("&About QuillarborFloater2...");
const QString DlgPickwell::kAboutTitle = QStringLiteral("About Pickwell");
const QString DlgPickwell::kAboutText =
    QStringLiteral("Quillarbor 'Pickwell' Version 1.0\n\nGathers copied text into new cards for Quillarbor.");
const QString DlgPickwell::kOnTopEnabled = QStringLiteral("Always On Top - Enabled");
const QString DlgPickwell::kOnTopDisabled = QStringLiteral("Always On Top - Disabled");

// The tree is built on *m_canvas, so the class must declare m_canvas before m_tree: members are
// initialised in the order of declaration, not of this list. The signals are connected before the
// first card exists; until clearCard selects a root, m_selected is 0 and text changes are ignored.
DlgPickwell::DlgPickwell(const QString &chapterPath, const QString &handOverPath, QWidget *parent)
    : QDialog(parent)
    , m_canvas(std::make_unique<platform::CMetaDraw>())
    , m_tree(std::make_unique<PickwellTree>(*m_canvas))
    , m_measure(std::make_unique<DlgOffscreenCapture>(DlgOffscreenCapture::Settings{}))
    , m_handOver(handOverPath)
{
    setWindowTitle(kTitle);
    m_view = new platform::canvas::CanvasView(m_canvas.get(), this);
    m_editor = new platform::CIdeaRichEdit(this);
    // The editor's own menu: undo and redo on the editor itself; a
    // right-button drag in it moves the window.
    m_editorMenu = std::make_unique<platform::CRichOleCallback>(m_editor);
    m_editorMenu->SetOwnUndo(true);
    m_editor->SetOleCallback(m_editorMenu.get());
    m_editor->SetDragMove(true);
    m_editor->SetUndoEnabled(true);
    buildButtons();
    // Set on and toggled once, as the window always starts: not on top.
    m_onTop = true;
    // Needs button 1012 to exist, so it comes after buildButtons; the one call sets icon, tooltip
    // and window flag together.
    OnAlwaysOnTop();
    ResetCanvas();
    m_canvas->SetUndoLevels(0);
    connect(m_canvas.get(), &platform::CMetaDraw::ObjectClicked, this, [this](int handle, int) {
        platform::guarded(kPlacePickwell, [&] {
            // A clicked object counts as an idea box only when its XPos is above 0; clicks on
            // others are ignored.
            if (m_tree->Number(handle, QStringLiteral("XPos")) > 0)
                SelectIdea(handle);
        });
    });
    // The one way from the editor into the tree: pasting, typing, blanking and deleting all rely
    // on it to store their result in the selected box.
    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        if (m_loading || !m_selected)
            return;
        platform::guarded(kPlacePickwell, [&] {
            m_tree->UpdateIdeaAndGrow(m_selected, m_editor->GetRtf());
            m_view->update();
        });
    });
    if (!chapterPath.isEmpty())
        setChapter(chapterPath);
    clearCard();
    // Wide enough for the whole strip of buttons.
    resize(std::max(kDefaultWidth, stripWidth() + kMargin), kDefaultHeight);
    setMouseTracking(true);
    for (const auto &[id, button] : m_buttons)
        button->installEventFilter(this);
    m_editor->installEventFilter(this);
    m_startMs = platform::Clock::instance().nowMs();
    m_rollTimer = new QTimer(this);
    m_rollTimer->setInterval(kRollTickMs);
    connect(m_rollTimer, &QTimer::timeout, this, [this] { platform::guarded(kPlacePickwell, [&] { onRollTick(); }); });
    m_rollTimer->start();
}

void DlgPickwell::OnRollToggle()
{
    if (m_rolledUp)
        RollDown();
    else
        RollUp();
}

// The boxes' drawing: a grid far larger than any card gathered here.
void DlgPickwell::ResetCanvas()
{
    m_canvas->SetExtentLeft(0);
    m_canvas->SetExtentTop(0);
    m_canvas->SetExtentRight(6000);
    m_canvas->SetExtentBottom(6000);
}

int DlgPickwell::StoreEditorIntoIdea(int box) { return m_tree->storeRtf(box, m_editor->GetRtf()); }

// Call only while the window is down, as the callers check. Rolled up, it is 38 units high (5 + 28
// + 5), still more than the 33 tested here, so a second call would remember the small size as the
// full one.
void DlgPickwell::RollUp()
{
    const int stripBottom = kMargin + kStripHeight;
    if (stripBottom < height())
        m_fullSize = size();
    m_rolledUp = true;
    m_rollUpMs = platform::Clock::instance().nowMs();
    resize(width(), stripBottom + kMargin);
    if (CHoverButton *toggle = Button(1007))
        toggle->setText(QStringLiteral(">"));
}

// Clears the hover time, so a window brought down by the button or by activation is not rolled up
// by the timer. Until the first roll-up m_fullSize is invalid and the size stays as it is.
void DlgPickwell::RollDown()
{
    m_hoverRollDownMs = 0;
    m_rolledUp = false;
    if (m_fullSize.isValid())
        resize(m_fullSize);
    if (CHoverButton *toggle = Button(1007))
        toggle->setText(QStringLiteral("^"));
}

// Three rules, tested in this order on each tick: one roll-up after the start delay, a roll-up
// once a hover has held the window down for longer than the delay, and a roll-down when the window
// becomes active.
void DlgPickwell::onRollTick()
{
    const std::int64_t now = platform::Clock::instance().nowMs();
    if (!m_firstRollDone && now - m_startMs >= kRollDelayMs) {
        m_firstRollDone = true;
        if (!m_rolledUp)
            RollUp();
    }
    // Zero means that no roll-down by the pointer is waiting to be undone.
    if (!m_rolledUp && m_hoverRollDownMs != 0 && now - m_hoverRollDownMs > kRollDelayMs) {
        m_hoverRollDownMs = 0;
        RollUp();
    }
    const bool active = isActiveWindow();
    // Only the change from inactive to active counts. Testing active alone would bring the window
    // down on the next tick whenever it is rolled up while in use.
    if (active && !m_wasActive && m_rolledUp)
        RollDown();
    m_wasActive = active;
}

void DlgPickwell::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    if (!m_rolledUp)
        return;
    // Not in the second of the roll-up nor the next, so the pointer that
    // was over the window as it shrank does not bring it straight down.
    const std::int64_t now = platform::Clock::instance().nowMs();
    // Whole seconds are compared, so the wait varies between one and two seconds: after a roll-up
    // at 12,900 ms, moves in seconds 12 and 13 are ignored and the first to count comes at 14,000
    // ms.
    const std::int64_t second = now / 1000;
    const std::int64_t rolledAt = m_rollUpMs / 1000;
    if (second != rolledAt && second != rolledAt + 1) {
        RollDown();
        // Set after RollDown, which zeroes it; the other way round the timer would never roll the
        // window up again after a hover.
        m_hoverRollDownMs = now;
    }
}

bool DlgPickwell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        OnEditorKey(); // typing keeps the window down
    // A move over a button has a position relative to that button, so it is mapped to the window
    // before mouseMoveEvent gets it. The event is not consumed here, and the button still sees it.
    if (event->type() == QEvent::MouseMove && watched != m_editor && m_rolledUp) {
        QMouseEvent *move = static_cast<QMouseEvent *>(event);
        QMouseEvent here(QEvent::MouseMove, mapFromGlobal(move->globalPosition()), move->globalPosition(),
                         move->button(), move->buttons(), move->modifiers());
        mouseMoveEvent(&here);
    }
    return QDialog::eventFilter(watched, event);
}

// Must add up widths as LayoutControls lays them out: at least 28 for each button, then a gap of
// 2, without Add Card. Buttons wanting 20 and 60 give 5 + 30 + 62 = 97.
int DlgPickwell::stripWidth() const
{
    int x = kMargin;
    for (const auto &[id, button] : m_buttons)
        if (id != 1011)
            x += std::max(28, button->sizeHint().width()) + 2;
    return x;
}

// Defined here because deleting what the unique_ptr members hold needs the complete types, which
// this file includes.
DlgPickwell::~DlgPickwell() = default;

// The window is the buttons' parent and deletes them; m_buttons only keeps the pointers, in the
// order of kButtons.
void DlgPickwell::buildButtons()
{
    for (const ButtonSpec &spec : kButtons) {
        auto *button = new CHoverButton(QString::fromUtf8(spec.caption), this);
        button->SetTooltipText(QString::fromUtf8(spec.tip));
        // The hover colour a little lighter than the face.
        button->OffsetColor(0, 30);
        m_buttons.append({spec.id, button});
        // The id is captured by value, since spec is a reference that ends with its turn of the
        // loop.
        connect(button, &QAbstractButton::clicked, this, [this, id = spec.id] {
            platform::guarded(kPlacePickwell, [&] {
                switch (id) {
                case 1000: OnOpenChapter(); break;
                case 1001: OnHelp(); break;
                case 1002: OnPaste(); break;
                case 1003: OnSerial(); break;
                case 1004: OnParallel(); break;
                case 1005: OnFillInBlank(); break;
                case 1006: OnDeleteText(); break;
                case 1007: OnRollToggle(); break;
                case 1008: showMinimized(); break;
                case 1011: OnAddCard(); break;
                case 1012: OnAlwaysOnTop(); break;
                default: break;
                }
            });
        });
    }
}

// Null for an id that was not built; callers test for it.
CHoverButton *DlgPickwell::Button(int id) const
{
    for (const auto &[buttonId, button] : m_buttons)
        if (buttonId == id)
            return button;
    return nullptr;
}

void DlgPickwell::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// The strip of buttons along the top; below it the canvas, the editor and the
// Add Card column (pickwellLayout).
void DlgPickwell::LayoutControls()
{
    int x = kMargin;
    for (const auto &[id, button] : m_buttons) {
        if (id == 1011)
            continue;
        const int w = std::max(28, button->sizeHint().width());
        button->setGeometry(x, kMargin, w, kStripHeight);
        x += w + 2;
    }
    const PickwellLayout layout = pickwellLayout(rect(), kMargin + kStripHeight, kColumnWidth);
    if (CHoverButton *add = Button(1011))
        add->setGeometry(layout.addCard);
    m_view->setGeometry(layout.canvas);
    m_editor->setGeometry(layout.editor);
    m_canvas->SetViewWidth(float(layout.canvas.width() * 20));
    m_canvas->SetViewHeight(float(layout.canvas.width() * 20));
}

void DlgPickwell::setChapter(const QString &path)
{
    m_chapterPath = path; // kept as given: the file system may tell letter cases apart
    setWindowTitle(kCaption.arg(path));
}

// Drops the selection first: with m_selected at 0, SelectIdea neither recolours a box of the old
// card nor returns early should the new root have the old one's handle.
void DlgPickwell::clearCard()
{
    m_selected = 0;
    m_root = m_tree->ClearCard();
    m_loading = true;
    m_editor->SetRtf(QString());
    m_loading = false;
    SelectIdea(m_root);
    m_view->update();
}

// Nothing is saved from the box being left, as each edit was stored when it happened. Does nothing
// for the box already selected or for one the tree does not know.
void DlgPickwell::SelectIdea(int box)
{
    if (box == m_selected || !m_tree->Exists(box))
        return;
    m_canvas->SetCurrentHandle(box);
    m_canvas->SetLineColor(PickwellTree::kSelectedLine);
    const int former = std::exchange(m_selected, box);
    // Moves the canvas's current handle to the former box, so the new box must have its colour
    // before this, and later code cannot count on the handle being the new box.
    if (former)
        unselectIdea(former);
    // Without the flag, textChanged would store the text just loaded as if the learner had edited
    // it.
    m_loading = true;
    const QString rtf = m_tree->Rtf(box);
    if (rtf.isEmpty())
        m_editor->clear();
    else
        m_editor->SetRtf(rtf);
    m_loading = false;
    // Undo stays within the box being edited.
    m_editor->document()->clearUndoRedoStacks();
    m_view->update();
}

// Gives a box back its unselected line colour, chosen by whether its Filled value is at least 1. A
// box that is no longer in the tree is skipped.
void DlgPickwell::unselectIdea(int box)
{
    if (!m_tree->Exists(box))
        return;
    const bool filled = m_tree->Number(box, QStringLiteral("Filled")) >= 1;
    m_canvas->SetCurrentHandle(box);
    m_canvas->SetLineColor(filled ? PickwellTree::kFilledLine : PickwellTree::kEmptyLine);
}

// The pasted text reaches the tree through textChanged, so the box it is meant for must be
// selected before this is called.
void DlgPickwell::focusAndPaste()
{
    m_editor->setFocus();
    m_editor->paste();
}

// Cancelling keeps the chapter there was, while an unfit choice clears it. Callers therefore look
// at the path afterwards to learn whether there is a chapter. The ending is compared with case, so
// "Cells.CHP" is refused.
void DlgPickwell::OnOpenChapter()
{
    const QString path = platform::ui().openFileName(
        QStringLiteral("Select a Quillarbor Chapter to Gather new notes for."), platform::AppPaths::programFolder(),
        QStringLiteral("Quillarbor Chapter Files (*.chp)"));
    if (path.isEmpty())
        return;
    // The proposed name kept as it was is no chapter, even when a file has it.
    if (path.contains(QLatin1String("Enter Chapter Name")) || !QFileInfo(path).isFile() ||
        !path.endsWith(QLatin1String("chp"), Qt::CaseSensitive)) {
        m_chapterPath.clear();
        return;
    }
    m_chapterPath = path;
    // The title shows the file name up to its first dot, so "Cells.part2.chp" appears as "Cells";
    // m_chapterPath keeps the full path.
    setWindowTitle(kCaption.arg(QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0)));
}

void DlgPickwell::OnPaste() { focusAndPaste(); }

void DlgPickwell::OnHelp()
{
    platform::ui().messageBox(kHelpText, kHelpTitle, platform::MsgButtons::Ok, platform::MsgIcon::Information);
}

void DlgPickwell::onAbout() { platform::ui().messageBox(kAboutText, kAboutTitle); }

void DlgPickwell::OnAlwaysOnTop()
{
    m_onTop = !m_onTop;
    if (CHoverButton *toggle = Button(1012)) {
        // Without a loadable icon the button keeps its former picture; the tooltip and the window
        // flag change all the same.
        if (const auto icon = moduleResource(m_onTop ? kIconOnTop : kIconNotOnTop, QStringLiteral("ICON"))) {
            QPixmap pixmap;
            if (pixmap.loadFromData(*icon))
                toggle->SetIcon(pixmap);
        }
        toggle->SetTooltipText(m_onTop ? kOnTopEnabled : kOnTopDisabled);
    }
    // Changing the flag hides a shown window; it comes back where it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_onTop);
    if (shown)
        show();
}

// The caller owns the menu although the window is its parent: deleting it through the unique_ptr
// also takes it off the parent's list of children, so it is not deleted twice.
std::unique_ptr<QMenu> DlgPickwell::stripMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    QAction *about = menu->addAction(kAboutItem);
    connect(about, &QAction::triggered, this, [this] { platform::guarded(kPlacePickwell, [&] { onAbout(); }); });
    return menu;
}

std::unique_ptr<QMenu> DlgPickwell::editorMenu()
{
    const QTextCursor selection = m_editor->textCursor();
    const int type = selection.hasSelection() ? platform::CRichOleCallback::SEL_TEXT : platform::CRichOleCallback::SEL_EMPTY;
    return m_editorMenu->GetContextMenu(type, false, selection);
}

void DlgPickwell::contextMenuEvent(QContextMenuEvent *event)
{
    // Over the strip of buttons (the buttons pass the event on to here).
    if (event->pos().y() > kMargin + kStripHeight)
        return;
    event->accept();
    // exec blocks until the menu closes, and the temporary unique_ptr lives to the end of the
    // statement, so the menu outlasts its use.
    platform::guarded(kPlacePickwell, [&] { stripMenu()->exec(event->globalPos()); });
}

// Goes only to a child that already exists and adds none; OnParallel, by contrast, makes the
// sibling it lacks.
void DlgPickwell::OnSerial()
{
    const int child = m_tree->Number(m_selected, QStringLiteral("Child"));
    if (!m_tree->Exists(child)) {
        platform::ui().messageBox(kNoTextboxAfter, kTitle);
        return;
    }
    SelectIdea(child);
    focusAndPaste();
}

void DlgPickwell::OnParallel()
{
    // A box with YPos of 1 or less is treated as the first one, which has no parent to hang a
    // sibling from.
    if (m_tree->Number(m_selected, QStringLiteral("YPos")) <= 1) {
        platform::ui().messageBox(kParallelOnFirst, kTitle);
        return;
    }
    int brother = m_tree->Number(m_selected, QStringLiteral("Brother"));
    if (!m_tree->Exists(brother))
        brother = m_tree->AddSiblingIdea(m_selected);
    SelectIdea(brother);
    focusAndPaste();
}

// With "Paris" selected in "Paris is a city", the box becomes "...... is a city" and an empty
// child gets "Paris". The selection ends on the box it started from.
void DlgPickwell::OnFillInBlank()
{
    QTextCursor cursor = m_editor->textCursor();
    const QString taken = cursor.selectedText();
    if (!m_selected || taken.isEmpty()) {
        platform::ui().messageBox(kFillInBlankHelp, kTitle);
        return;
    }
    const int from = m_selected;
    // Replaces the selection, and textChanged stores the result in the box at once, before the
    // selection moves to the child.
    cursor.insertText(QStringLiteral("......"));
    const int child = m_tree->FindEmptyChild(from);
    if (!child) {
        platform::ui().messageBox(kFailAddChild, kTitle);
        return;
    }
    SelectIdea(child);
    // m_loading is off here on purpose: this change has to reach the child through textChanged.
    // Going back to the first box before it would put the text there instead.
    m_editor->setPlainText(taken);
    SelectIdea(from);
}

// Empties the text only, and no box is removed here. As m_loading is not set, the emptied text is
// stored in the selected box too.
void DlgPickwell::OnDeleteText() { m_editor->SetRtf(QString()); m_editor->clear(); }

void DlgPickwell::OnAddCard()
{
    if (m_chapterPath.isEmpty())
        OnOpenChapter();
    if (m_chapterPath.isEmpty())
        return;
    // Reads the texts from the tree, not from the editor, so it depends on textChanged having
    // stored the last edit. The callback gives serialise the width and height of a text, measured
    // by the offscreen dialog.
    CapturedCardRecord record = m_tree->serialise(m_root, [this](const QString &rtf, int &w, int &h) {
        m_measure->SetRtfAndMeasure(rtf, w, h);
    });
    if (record.ideas.empty())
        return; // an empty root: nothing written, the card stays
    record.chapterName = m_chapterPath;
    record.time = std::int32_t(platform::Clock::instance().nowSeconds());
    QString error;
    if (!capturedcard::appendRecord(m_handOver, record.toFileBytes(), &error)) {
        // The learner's boxes stay; nothing was announced.
        platform::ui().messageBox(kCardNotSaved, kTitle, platform::MsgButtons::Ok, platform::MsgIcon::Information,
                                  error);
        return;
    }
    // Sent only after the append succeeded, so whoever reads the file on this message finds the
    // record there. The boxes are emptied last, when the card no longer depends on them.
    platform::ProgramMessages::broadcast(QStringLiteral("ADD_FLOAT_CARD_TO_CHAPTER_2"));
    clearCard();
}

// Any answer but Yes ignores the event, which keeps the window and its unsaved boxes open.
void DlgPickwell::closeEvent(QCloseEvent *event)
{
    if (platform::ui().messageBox(kReallyExit, kTitle, platform::MsgButtons::YesNo) == platform::MsgResult::Yes)
        event->accept();
    else
        event->ignore();
}
