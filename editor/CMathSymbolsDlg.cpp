/*
 * Shows a set of math symbols as buttons in a small tool window and inserts the clicked one into
 * the target edit. m_symbols and m_buttons run in parallel, so index i means the same symbol in
 * both, and a change to the number or order of one must be made to the other before layoutButtons
 * runs. The set is loaded in the constructor, changed through the menus, and written back by
 * SaveSymbols, which the destructor calls. Adding and modifying work on a copy of the set that
 * replaces m_symbols only if it can be stored. Prompts and dialogs run an event loop, so an index
 * is checked again after they return.
 */
#include "editor/CMathSymbolsDlg.h"

#include "editor/CMathSymbolsAddDlg.h"
#include "editor/DlgAddSymbol.h"

#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/FormatQuery.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>
#include <functional>

namespace {

// Places reported when a symbol command fails, by the command's id.
constexpr int kPlaceInsert = 5011;
constexpr int kPlaceGrip = 5012;
constexpr int kPlaceAddAdvanced = 5013;
constexpr int kPlaceAddCharacters = 5014;
constexpr int kPlaceDelete = 5015;
constexpr int kPlaceMenu = 5021;

// The character map opens on the mathematical operators.
constexpr char16_t kFirstMapCode = 0x2200;

constexpr int kDpi = 96; // stored sizes are pinned to 96 DPI
constexpr int kTwipsPerInch = 1440;

// Rounds to the nearest whole number, halves away from zero. The product is formed as a double, so
// it cannot overflow an int.
int mulDiv(int number, int numerator, int denominator)
{
    return int(std::lround(double(number) * numerator / denominator));
}

QString internalErrorText(bool loading)
{
    return loading ? QStringLiteral("An internal error has occured with the Math Symbol Toolbar. All data was reset.")
                   : QStringLiteral("An internal error has occured with the Math Symbol Toolbar. Data was not saved.");
}

// The grip after the last symbol: a narrow raised tab with a small arrow,
// drawn sunken while pressed. A click opens the symbol menu below it.
class GripButton final : public QWidget
{
public:
    using QWidget::QWidget;
    // Run under the guard when the left button is released inside the grip; left empty, a click
    // does nothing.
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 4, -1, -5);
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        p.fillRect(r, palette().color(QPalette::Button));
        p.setPen(m_pressed ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(m_pressed ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // The arrow moves one pixel right and down with the press, along with the swapped light
        // and dark edges.
        const int cx = r.center().x() + (m_pressed ? 1 : 0);
        const int cy = r.center().y() + (m_pressed ? 1 : 0);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        const QPoint arrow[3] = {{cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy + 2}};
        p.drawPolygon(arrow, 3);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            setPressed(true);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release counts only when the press began on the grip.
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        // The grip is raised again before the callback runs, and also when the mouse was dragged
        // off it, which cancels the click.
        setPressed(false);
        if (rect().contains(event->position().toPoint()) && clicked)
            platform::guarded(kPlaceGrip, [&] { clicked(); });
    }

private:
    void setPressed(bool on)
    {
        m_pressed = on;
        update();
    }
    bool m_pressed = false;
};

} // namespace

CMathSymbolsDlg::CMathSymbolsDlg(QWidget *parent, const QString &symbolsPath)
    : QWidget(parent, Qt::Tool), m_path(symbolsPath)
{
    setWindowTitle(QStringLiteral("Math Symbols"));
    m_menuBar = new QMenuBar(this);
    // layoutButtons places the menu bar by hand and counts its height, so it must stay inside the
    // window even on platforms with a global menu bar.
    m_menuBar->setNativeMenuBar(false);
    QAction *addCharacters = m_menuBar->addAction(QStringLiteral("&Add Characters"));
    QAction *addAdvanced = m_menuBar->addAction(QStringLiteral("&Add Advanced"));
    // Position -1 appends the new symbol at the end.
    connect(addCharacters, &QAction::triggered, this,
            [this] { platform::guarded(kPlaceAddCharacters, [this] { AddSymbol(-1, false); }); });
    connect(addAdvanced, &QAction::triggered, this,
            [this] { platform::guarded(kPlaceAddAdvanced, [this] { AddSymbol(-1, true); }); });
    m_client = new QWidget(this);
    // The filter catches context menu and wheel events over the area between and below the
    // buttons.
    m_client->installEventFilter(this);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int row) { scrollTo(row); });
    // The symbols must be there before the buttons, which are made one for each symbol.
    // rebuildButtons also creates the grip that scrollTo relies on.
    loadSymbols();
    rebuildButtons();
}

// The members are still whole in the destructor's body, so the set can be written here, and a
// failure still reaches the user as a message.
CMathSymbolsDlg::~CMathSymbolsDlg()
{
    SaveSymbols();
}

void CMathSymbolsDlg::loadSymbols()
{
    CMathSymbolsInfo::Loaded loaded = CMathSymbolsInfo::Load(m_path);
    // The loaded set is taken over even when the file was damaged; the message then only tells the
    // user about it.
    m_symbols = std::move(loaded.symbols);
    if (loaded.damaged)
        platform::UiServices::instance().message(internalErrorText(true));
}

void CMathSymbolsDlg::SaveSymbols()
{
    QString error;
    // On failure the set in memory stays as it is, and the text from Save goes along with the
    // message.
    if (!CMathSymbolsInfo::Save(m_path, m_symbols, &error))
        platform::UiServices::instance().messageBox(internalErrorText(false), QString(), platform::MsgButtons::Ok,
                                                    platform::MsgIcon::None, error);
}

// With a null target InsertSymbol does nothing and insertNewSymbol leaves the focus where it is.
void CMathSymbolsDlg::setTarget(platform::CIdeaRichEdit *target)
{
    m_target = target;
}

// The empty rectangle makes the window go to the parent's corner instead of beside a button.
void CMathSymbolsDlg::showFor(platform::CIdeaRichEdit *target) { showFor(target, QRect()); }

void CMathSymbolsDlg::showFor(platform::CIdeaRichEdit *target, const QRect &button)
{
    setTarget(target);
    const auto place = [&] {
        if (button.isEmpty())
            placeAtParentCorner();
        else
            placeBeside(button);
    };
    // A window that is already showing is not placed again, so it stays where the user has moved
    // it.
    if (isVisible()) {
        show();
    } else {
        place();
        show();
        // The window's frame is known only once it shows: placed again with
        // it, so the frame, not just the client area, keeps off the button.
        place();
    }
    raise();
}

// Under the button that opened it, its left edges lined up, so the bar is
// found where the learner clicked and not over the panes across the window.
void CMathSymbolsDlg::placeBeside(const QRect &button)
{
    // Before the first show the frame may not be known; the result is at least the window's own
    // size.
    const QSize frame = frameGeometry().size().expandedTo(size());
    // QRect::bottom is the last row inside the rectangle, hence the + 1: a button at top 100 with
    // height 24 ends at 123, and the bar starts at 124.
    QRect placed(QPoint(button.left(), button.bottom() + 1), frame);
    const QScreen *screen = QGuiApplication::screenAt(button.center());
    // screenAt gives null when the button's centre lies on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Without room below, the bar goes above the button, ending on the row just over it.
        if (placed.bottom() > area.bottom())
            placed.moveBottom(button.top() - 1);
        // The left and top edges are corrected last, so they win when the bar is larger than the
        // screen's free area, and its menu stays in reach.
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveLeft(std::max(placed.left(), area.left()));
        placed.moveTop(std::max(placed.top(), area.top()));
    }
    move(placed.topLeft());
}

void CMathSymbolsDlg::placeAtParentCorner()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const QRect client(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const QSize frame = frameGeometry().size().expandedTo(size());
    // Keeps 16 pixels from the right and 32 from the bottom of the parent, but never goes below 0.
    // A parent of 1000 by 700 at the origin and a frame of 200 by 150 give x = 999 - 200 - 16 =
    // 783 and y = 699 - 150 - 32 = 517.
    move(std::max(0, client.right() - frame.width() - 16), std::max(0, client.bottom() - frame.height() - 32));
}

QPushButton *CMathSymbolsDlg::makeButton(const MathSymbol &symbol)
{
    auto *button = new QPushButton(symbol.caption, m_client);
    button->setFlat(true);
    button->setFont(symbol.font.toFont());
    button->setFocusPolicy(Qt::StrongFocus);
    // Sends the button's context menu, Delete key and wheel events through eventFilter.
    button->installEventFilter(this);
    // The index is looked up at the click and not captured, because adding, moving and deleting
    // symbols shift it.
    connect(button, &QPushButton::clicked, this, [this, button] {
        platform::guarded(kPlaceInsert, [&] { InsertSymbol(indexOf(button)); });
    });
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    return button;
}

void CMathSymbolsDlg::rebuildButtons()
{
    // The buttons are deleted at once, so this must not run from inside an event or signal of one
    // of them; DeleteSymbol uses deleteLater for that reason.
    for (QPushButton *b : m_buttons)
        delete b;
    m_buttons.clear();
    for (const MathSymbol &s : m_symbols)
        m_buttons.push_back(makeButton(s));
    // The grip is made once and outlasts later rebuilds. It must exist before layoutButtons, since
    // scrollTo uses it without a check.
    if (!m_grip) {
        auto *grip = new GripButton(m_client);
        grip->setToolTip(QStringLiteral("Symbols"));
        grip->clicked = [this] {
            showMenu(-1, m_grip->mapToGlobal(m_grip->rect().bottomLeft()));
        };
        m_grip = grip;
    }
    layoutButtons(0);
}

// Must follow every change in the number or order of the buttons, because scrollTo reads m_layout
// by button index. `keep` is the symbol index handed to the layout calculation.
void CMathSymbolsDlg::layoutButtons(int keep)
{
    const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_layout = MathSymbolsLayout::of(Count(), keep, scrollWidth);
    const int menu = m_menuBar->sizeHint().height();
    const QSize client = m_layout.client;
    // The scroll bar takes its width out of the client area, while the menu bar spans both.
    const int clientWidth = client.width() - (m_layout.scrollBar ? scrollWidth : 0);
    m_menuBar->setGeometry(0, 0, client.width(), menu);
    m_client->setGeometry(0, menu, clientWidth, client.height());
    m_scroll->setGeometry(clientWidth, menu, scrollWidth, client.height());
    m_scroll->setVisible(m_layout.scrollBar);
    {
        // Changing the range or value would call scrollTo through valueChanged while the layout is
        // half applied; it is called once below instead.
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setRange(0, m_layout.scrollMax);
        m_scroll->setPageStep(3);
        m_scroll->setValue(m_layout.scrollPos);
    }
    // The size is set before keepOnScreen, which measures the window's frame.
    setFixedSize(client.width(), menu + client.height());
    scrollTo(m_layout.scrollPos);
    keepOnScreen();
}

// A toolbar that grew at the screen's edge moves back onto it, so that the
// new symbols and the grip stay in reach.
void CMathSymbolsDlg::keepOnScreen()
{
    // A hidden window is left alone, as showFor places it when it opens.
    if (!isVisible())
        return;
    const QScreen *on = screen();
    if (!on)
        return;
    const QRect area = on->availableGeometry();
    const QRect frame = frameGeometry();
    // With a free area from 0 to 1919, a frame 300 wide at 1700 moves to min(1700, 1920 - 300) =
    // 1620. If the frame is wider than the area, the left edge wins; the next line does the same
    // for the top.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    // The window is moved by the difference, so only an edge that is out of bounds changes.
    if (x != frame.left() || y != frame.top())
        move(pos() + QPoint(x - frame.left(), y - frame.top()));
}

void CMathSymbolsDlg::scrollTo(int row)
{
    // The scroll position counts whole rows: row 2 shifts the buttons and the grip up by two
    // button heights from their places in m_layout.
    const int dy = -MathSymbolsLayout::kButton * row;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(m_layout.buttons[i].translated(0, dy));
    m_grip->setGeometry(m_layout.grip.translated(0, dy));
    // The grip is hidden once it has been scrolled wholly above the client area.
    m_grip->setVisible(m_layout.grip.bottom() + dy >= 0);
    // When the scroll bar itself caused the call, its value already matches. Otherwise it is
    // brought in line with its signal blocked, so that this method is not entered again.
    if (m_scroll->value() != row) {
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setValue(row);
    }
}

int CMathSymbolsDlg::scrollPosition() const
{
    return m_scroll->value();
}

QPushButton *CMathSymbolsDlg::Button(int index) const
{
    return valid(index) ? m_buttons[std::size_t(index)] : nullptr;
}

// Compares addresses only, so any object may be passed; the client area, the grip or a button
// already taken out of the list gives -1.
int CMathSymbolsDlg::indexOf(const QObject *button) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == button)
            return int(i);
    return -1;
}

void CMathSymbolsDlg::InsertSymbol(int index)
{
    if (!valid(index) || !m_target)
        return;
    // A copy, because the prompt below runs an event loop in which m_symbols may change.
    const MathSymbol symbol = m_symbols[std::size_t(index)];
    QString text = symbol.characters;
    if (text.isEmpty()) {
        platform::UiServices &ui = platform::UiServices::instance();
        // Asks until a text is entered; cancelling inserts nothing.
        for (;;) {
            const std::optional<QString> entered =
                ui.promptText(QStringLiteral("Symbol Toolbar"), QStringLiteral("Enter the Symbol's text:"));
            if (!entered)
                return;
            if (!entered->isEmpty()) {
                text = *entered;
                break;
            }
            ui.message(QStringLiteral("Symbol Text is required."));
        }
        // The edit may have ended, or the set changed, while the prompt was open.
        if (!m_target || !valid(index))
            return;
    }

    platform::CIdeaRichEdit &edit = *m_target;
    // A default font set in pixels reports a point size of -1, in which case 10 points are used.
    const qreal defaultPoints = edit.document()->defaultFont().pointSizeF() > 0
                                    ? edit.document()->defaultFont().pointSizeF()
                                    : 10;
    QTextCursor cursor = edit.textCursor();
    // Kept unchanged to the end: it is the base of the symbol's format and is put back for the
    // typing that follows.
    const QTextCharFormat before = edit.currentCharFormat();
    const platform::CharFormat saved = platform::richedit::FormatQuery::read(before, defaultPoints);

    platform::CharFormat changed;
    changed.dwMask = 0xB800000F; // size, face, offset, charset, bold, italic, underline, strikeout
    // The font height is in pixels at 96 DPI and may be negative, hence the absolute value. It
    // becomes twips and is then rounded to a multiple of 10, which is half a point: a height of
    // -13 gives 195 twips, then 200, or 10 points.
    const LogFontW &f = symbol.font;
    // The idea keeps its text as RTF, which holds sizes in half points: the
    // symbol gets the size it will read back with.
    changed.yHeight = (mulDiv(std::abs(f.height), kTwipsPerInch, kDpi) + 5) / 10 * 10;
    // The weight is reduced to bold or not: anything above 400 counts as bold.
    changed.dwEffects = (f.weight > 400 ? platform::CFE_BOLD : 0u) | (f.italic ? platform::CFE_ITALIC : 0u) |
                        (f.underline ? platform::CFE_UNDERLINE : 0u) | (f.strikeOut ? platform::CFE_STRIKEOUT : 0u);
    changed.bCharSet = f.charSet;
    changed.bPitchAndFamily = f.pitchAndFamily;
    // A Windows face name field holds 32 characters including the closing null.
    changed.szFaceName = f.faceName.left(31);
    // The shift is half the height of the text around the symbol, not of the symbol, and is halved
    // in whole pixels: 12 point text is 240 twips, or 16 pixels, so the shift is 8 pixels, or 120
    // twips.
    const int height = mulDiv(saved.yHeight, kDpi, kTwipsPerInch);
    const int raise = mulDiv(height / 2, kTwipsPerInch, kDpi);
    changed.yOffset = symbol.offset == 1 ? raise : symbol.offset == -1 ? -raise : 0;

    QTextCharFormat format = before;
    platform::richedit::FormatQuery::apply(changed, format, defaultPoints);
    // Inserting through the cursor replaces any selected text.
    cursor.insertText(text, format);
    // textCursor returned a copy, so the edit's own caret moves only when the cursor is handed
    // back.
    edit.setTextCursor(cursor);
    m_buttons[std::size_t(index)]->setText(text);
    // Typing goes on in the idea: its window takes the keys back from this
    // tool window.
    edit.window()->activateWindow();
    edit.setFocus();
    // Typing goes on in the format from before the symbol.
    edit.setCurrentCharFormat(before);
}

void CMathSymbolsDlg::DeleteSymbol(int index)
{
    if (!valid(index))
        return;
    if (!platform::UiServices::instance().askYesNo(
            QStringLiteral("Remove symbol?\n") + m_symbols[std::size_t(index)].caption,
            QStringLiteral("Math Symbol Toolbar")))
        return;
    // The set may have changed while the question was open.
    if (!valid(index))
        return;
    m_symbols.erase(m_symbols.begin() + index);
    QPushButton *button = m_buttons[std::size_t(index)];
    m_buttons.erase(m_buttons.begin() + index);
    // The Delete key arrives here from the button's own event, so the button must outlive this
    // call. Hiding it takes it off the toolbar at once.
    button->deleteLater();
    button->hide();
    // Keeps the symbol before the deleted one; for index 0 it stays 0.
    layoutButtons(std::max(0, index - 1));
}

void CMathSymbolsDlg::MoveSymbol(int index, Move direction)
{
    // Moving symbol 3 backward swaps it with 2. At either end the neighbour is not valid and
    // nothing happens.
    const int other = direction == Move::Backward ? index - 1 : index + 1;
    if (!valid(index) || !valid(other))
        return;
    std::swap(m_symbols[std::size_t(index)], m_symbols[std::size_t(other)]);
    // The button objects change places along with their symbols; layoutButtons then gives them
    // their new positions.
    std::swap(m_buttons[std::size_t(index)], m_buttons[std::size_t(other)]);
    layoutButtons(other);
}

// Replaces the set without asking; the context menu puts the question first.
void CMathSymbolsDlg::ResetToolbar()
{
    m_symbols = CMathSymbolsInfo::Defaults();
    rebuildButtons();
}

int CMathSymbolsDlg::runModal(QDialog &dialog)
{
    QWidget *owner = parentWidget();
    // An owner that was already disabled must stay so after the dialog.
    const bool wasEnabled = owner && owner->isEnabled();
    if (owner)
        owner->setEnabled(false);
    // This tool window is a child of the owner: it stays usable as the
    // dialog's parent while the owner is off.
    setEnabled(true);
    const int result = dialog.exec();
    if (owner)
        owner->setEnabled(wasEnabled);
    return result;
}

// True means the set was refused and the user has been told why, so the caller has to leave
// without changing anything.
bool CMathSymbolsDlg::refuseUnstorable(const std::vector<MathSymbol> &symbols)
{
    const QString why = CMathSymbolsInfo::whyNotStorable(symbols);
    if (why.isEmpty())
        return false;
    platform::UiServices::instance().message(why, toolbarTitle());
    return true;
}

void CMathSymbolsDlg::insertNewSymbol(int position, const MathSymbol &symbol)
{
    // A negative position or one past the end appends. With 5 symbols, -1 and 9 both become 5,
    // while 2 stays 2. This also covers a set that shrank while the dialog was open.
    const int at = position < 0 || position > Count() ? Count() : position;
    // The new set is tried as a copy, so a refusal leaves the symbols and buttons as they were.
    std::vector<MathSymbol> symbols = m_symbols;
    symbols.insert(symbols.begin() + at, symbol);
    if (refuseUnstorable(symbols))
        return;
    m_symbols = std::move(symbols);
    m_buttons.insert(m_buttons.begin() + at, makeButton(symbol));
    layoutButtons(at);
    // The keyboard goes back to the edit, so that typing can go on there.
    if (m_target) {
        m_target->window()->activateWindow();
        m_target->setFocus();
    }
}

void CMathSymbolsDlg::AddSymbol(int position, bool advanced)
{
    // A full toolbar says so before the learner picks a symbol for nothing.
    std::vector<MathSymbol> oneMore = m_symbols;
    oneMore.emplace_back();
    if (refuseUnstorable(oneMore))
        return;
    if (advanced) {
        CMathSymbolsAddDlg dialog(this, QString(), QString(), 0, nullptr);
        if (runModal(dialog) == QDialog::Accepted)
            insertNewSymbol(position, dialog.getSymbol());
        return;
    }
    DlgAddSymbol map(this, LogFontW::ofFace(QStringLiteral("Arial"), 14), kFirstMapCode);
    if (runModal(map) != QDialog::Accepted)
        return;
    // The character serves as both characters and caption, so clicking this symbol inserts it
    // without a prompt.
    const QString character(QChar(map.GetCharCode()));
    insertNewSymbol(position, {character, character, map.GetLogFont(), 0});
}

void CMathSymbolsDlg::ModifySymbol(int index)
{
    if (!valid(index))
        return;
    // The dialog gets a pointer to this copy's font, which does not depend on m_symbols staying as
    // it is.
    const MathSymbol old = m_symbols[std::size_t(index)];
    CMathSymbolsAddDlg dialog(this, old.characters, old.caption, old.offset, &old.font);
    if (runModal(dialog) != QDialog::Accepted || !valid(index))
        return;
    const MathSymbol changed = dialog.getSymbol();
    std::vector<MathSymbol> symbols = m_symbols;
    symbols[std::size_t(index)] = changed;
    if (refuseUnstorable(symbols))
        return;
    // The button is kept and only relabelled. Number and order are unchanged, so no new layout is
    // needed.
    m_symbols = std::move(symbols);
    QPushButton *button = m_buttons[std::size_t(index)];
    button->setText(changed.caption);
    button->setFont(changed.font.toFont());
}

void CMathSymbolsDlg::getSymbolFont(int index)
{
    if (!valid(index))
        return;
    platform::UiServices::instance().message(
        QStringLiteral("More symbols like this are found under font heading: ") +
            m_symbols[std::size_t(index)].font.faceName,
        toolbarTitle());
}

// An index of -1 gives the menu of the empty area or the grip, with the entries that need a symbol
// greyed out. The actions keep the index and not the button, and the commands they call check it
// again when run.
QMenu *CMathSymbolsDlg::makeContextMenu(int index)
{
    auto *menu = new QMenu(this);
    const bool symbol = valid(index);
    auto add = [&](const QString &text, bool enabled, std::function<void()> run) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        if (run)
            connect(action, &QAction::triggered, this,
                    [run = std::move(run)] { platform::guarded(kPlaceMenu, run); });
    };
    // From a symbol's menu a new symbol goes in before it.
    const int before = symbol ? index : -1;
    add(QStringLiteral("&Add Symbol..."), true, [this, before] { AddSymbol(before, false); });
    add(QStringLiteral("&Add Advanced..."), true, [this, before] { AddSymbol(before, true); });
    add(QStringLiteral("&Modify..."), symbol, [this, index] { ModifySymbol(index); });
    add(QStringLiteral("&Delete"), symbol, [this, index] { DeleteSymbol(index); });
    menu->addSeparator();
    add(QStringLiteral("&Get Symbol Font..."), symbol, [this, index] { getSymbolFont(index); });
    menu->addSeparator();
    // Greyed out for the last symbol: with 5 symbols, index 4 is not below 4.
    add(QStringLiteral("Move &Forward"), symbol && index < Count() - 1,
        [this, index] { MoveSymbol(index, Move::Forward); });
    add(QStringLiteral("Move &Backward"), symbol && index >= 1, [this, index] { MoveSymbol(index, Move::Backward); });
    menu->addSeparator();
    add(QStringLiteral("&Reset Toolbar"), true, [this] {
        if (platform::UiServices::instance().askYesNo(resetQuestion(), toolbarTitle()))
            ResetToolbar();
    });
    return menu;
}

void CMathSymbolsDlg::showMenu(int index, const QPoint &globalPos)
{
    QMenu *menu = makeContextMenu(index);
    // popup does not wait, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// Serves the parts of the window outside the client area; clicks on a button or the client area
// are taken by eventFilter first.
void CMathSymbolsDlg::contextMenuEvent(QContextMenuEvent *event)
{
    showMenu(-1, event->globalPos());
}

void CMathSymbolsDlg::wheelEvent(QWheelEvent *event)
{
    if (!m_layout.scrollBar || m_symbols.empty())
        return;
    // The wheel changes the row through the same path as the scroll bar, which scrollTo then
    // brings in line.
    scrollTo(MathSymbolsLayout::wheel(m_scroll->value(), event->angleDelta().y(), m_layout.scrollMax));
    event->accept();
}

bool CMathSymbolsDlg::eventFilter(QObject *watched, QEvent *event)
{
    // For the client area this is -1, which showMenu takes as "no symbol".
    const int index = indexOf(watched);
    if (event->type() == QEvent::ContextMenu && (index >= 0 || watched == m_client)) {
        // The focus follows the right click, so the Delete key then acts on the same symbol.
        if (index >= 0)
            m_buttons[std::size_t(index)]->setFocus(Qt::MouseFocusReason);
        showMenu(index, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress && index >= 0 &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        platform::guarded(kPlaceDelete, [&] { DeleteSymbol(index); });
        // The event ends here; the button may by now be hidden and waiting to be deleted.
        return true;
    }
    if (event->type() == QEvent::Wheel && (index >= 0 || watched == m_client)) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Reported as handled, so the same turn of the wheel does not reach the window a second
        // time through the parent chain.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
