/*
 * Builds the rich-edit control's context menu and carries out its commands. GetContextMenu reads
 * the format and the selection to tick and grey the items, and triggering one of its own items
 * passes the item's id to OnCommand, which edits the control, opens a dialog or sends a request to
 * the program's sink. The m_ownUndo switch steers both halves: which undo state the menu shows,
 * and where undo and redo go. The control is borrowed, so it has to stay alive for as long as this
 * object uses it.
 */
#include "platform/richedit/CRichOleCallback.h"

#include "platform/richedit/CIdeaRichEdit.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>
#include <QTextDocument>

#include <cmath>

namespace platform {

namespace {

// Rounded a * b / c, as the platform's MulDiv.
int mulDiv(int a, int b, int c)
{
    // The product is formed in double, so a * b cannot overflow int. Halves round away from zero,
    // so a raise and a lowering of equal size convert to mirrored values; c must not be zero.
    return int(std::lround(double(a) * b / c));
}

constexpr int kDpi = 96; // idea text is laid out at 96 DPI

std::optional<CharFormat> askFont(QWidget *parent, const CharFormat &initial)
{
    QFont font(initial.szFaceName);
    // Twips are twentieths of a point, so 230 becomes 11.5. The floor of 1 is there because QFont
    // accepts only sizes above zero.
    font.setPointSizeF(std::max(1, initial.yHeight) / 20.0);
    font.setBold(initial.dwEffects & CFE_BOLD);
    font.setItalic(initial.dwEffects & CFE_ITALIC);
    font.setUnderline(initial.dwEffects & CFE_UNDERLINE);
    font.setStrikeOut(initial.dwEffects & CFE_STRIKEOUT);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (!ok)
        return std::nullopt;
    CharFormat c;
    // The colour and offset bits stay clear, so by the mask rule writing this record back leaves
    // both as they were.
    c.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    c.szFaceName = chosen.family().left(kMaxFaceLength);
    c.yHeight = int(std::lround(chosen.pointSizeF() * 20));
    c.dwEffects = (chosen.bold() ? CFE_BOLD : 0) | (chosen.italic() ? CFE_ITALIC : 0)
        | (chosen.underline() ? CFE_UNDERLINE : 0) | (chosen.strikeOut() ? CFE_STRIKEOUT : 0);
    return c;
}

std::optional<COLORREF> askColor(QWidget *parent, COLORREF initial)
{
    const QColor chosen = QColorDialog::getColor(toQColor(initial), parent);
    // QColorDialog reports a cancel through an invalid colour, which must not be passed on as a
    // choice.
    if (!chosen.isValid())
        return std::nullopt;
    return fromQColor(chosen);
}

} // namespace

CRichOleCallback::CRichOleCallback(CIdeaRichEdit *control)
    : m_control(control)
    , m_fontDialog(askFont)
    , m_colorDialog(askColor)
{
}

CRichOleCallback::~CRichOleCallback() = default;

std::unique_ptr<QMenu> CRichOleCallback::GetContextMenu(int selType, bool overObject, const QTextCursor &range)
{
    if (!m_control || m_control->MovedByDrag())
        return nullptr;
    // The filter is asked first, so it also runs for a right-button drop, which then gets no menu
    // whatever it answers.
    if ((m_filter && !m_filter(*this, selType, overObject, range)) || (selType & GCM_RIGHTMOUSEDROP))
        return nullptr;
    // The menu is a child of the control as well as the caller's property, so the caller has to
    // release it before the control is destroyed.
    auto menu = std::make_unique<QMenu>(m_control);
    const auto item = [this](QMenu &into, const QString &text, int id) {
        QAction *action = into.addAction(text);
        action->setData(id);
        // The lambda holds a bare this and the connection has no context object, so this callback
        // must outlive the menu.
        QObject::connect(action, &QAction::triggered, [this, id] { OnCommand(id); });
        return action;
    };
    QAction *undo = item(*menu, QStringLiteral("&Undo"), ID_EDIT_UNDO);
    QAction *redo = item(*menu, QStringLiteral("&Redo"), ID_EDIT_REDO);
    // Only the control's own history can be asked here. When the program keeps the history, both
    // items stay enabled and the program decides what the command does.
    if (m_ownUndo) {
        undo->setEnabled(m_control->document()->isUndoAvailable());
        redo->setEnabled(m_control->document()->isRedoAvailable());
    }
    menu->addSeparator();

    QMenu *font = menu->addMenu(QStringLiteral("&Font"));
    item(*font, QStringLiteral("&Font..."), ID_FONT);
    item(*font, QStringLiteral("Colo&r..."), ID_COLOR);
    font->addSeparator();
    // kCharReadMask covers neither strikeout nor offset, so both are added for the ticks below.
    const CharFormat format = m_control->GetCharFormat(kCharReadMask | CFM_STRIKEOUT | CFM_OFFSET);
    const struct
    {
        const char *text;
        int id;
        std::uint32_t bit;
    } effects[] = {{"&Bold", ID_BOLD, CFM_BOLD}, {"&Italic", ID_ITALIC, CFM_ITALIC},
                   {"&Underline", ID_UNDERLINE, CFM_UNDERLINE}, {"&Strikeout", ID_STRIKEOUT, CFM_STRIKEOUT}};
    for (const auto &e : effects) {
        QAction *action = item(*font, QString::fromLatin1(e.text), e.id);
        action->setCheckable(true);
        // CFM_ and CFE_ share the same value for these four effects, so one bit tests both words.
        // A partly bold selection lacks CFM_BOLD in dwMask and shows no tick, even if dwEffects
        // has the bit set.
        action->setChecked((format.dwMask & e.bit) && (format.dwEffects & e.bit));
    }
    font->addSeparator();
    const bool offsetKnown = format.dwMask & CFM_OFFSET;
    QAction *sub = item(*font, QStringLiteral("&Subcript"), ID_SUBSCRIPT);
    sub->setCheckable(true);
    sub->setChecked(offsetKnown && format.yOffset < 0);
    QAction *super = item(*font, QStringLiteral("S&uperscript"), ID_SUPERSCRIPT);
    super->setCheckable(true);
    super->setChecked(offsetKnown && format.yOffset > 0);
    menu->addSeparator();

    // Greying follows the range passed in, while the commands act on the control's own selection,
    // so the two should be the same selection.
    const bool empty = !range.hasSelection();
    item(*menu, QStringLiteral("Cu&t"), ID_EDIT_CUT)->setEnabled(!empty);
    item(*menu, QStringLiteral("&Copy"), ID_EDIT_COPY)->setEnabled(!empty);
    item(*menu, QStringLiteral("&Paste"), ID_EDIT_PASTE)->setEnabled(m_control->canPaste());
    item(*menu, QStringLiteral("&Delete"), ID_EDIT_CLEAR)->setEnabled(!empty);
    menu->addSeparator();
    item(*menu, QStringLiteral("Select &All"), ID_EDIT_SELECT_ALL);
    menu->addSeparator();
    // Embedding objects needs an OLE runtime, which Linux lacks; the item is
    // kept where the learner knows it, but cannot be chosen. Objects already
    // in a text get no verb menu: they are never activated.
    item(*menu, QStringLiteral("&Insert Object..."), ID_INSERT_OBJECT)->setEnabled(false);

    // Called last, so the extender sees the finished menu and can place its items anywhere in it.
    // Items it adds directly are not connected to OnCommand; it has to wire them itself.
    if (m_extender)
        m_extender(*this, selType, overObject, range, *menu);
    return menu;
}

void CRichOleCallback::send(ProgramCommand command) const
{
    if (m_sink)
        m_sink(command);
}

void CRichOleCallback::undoStep(void (QTextEdit::*own)(), ProgramCommand programs) const
{
    // Calls through the member pointer, so m_control must not be null; OnCommand has checked that
    // before coming here.
    if (m_ownUndo)
        (m_control->*own)();
    else
        send(programs);
}

// Works in whole pixels and converts back. Text of 12 points has a yHeight of 240 twips, or 16
// pixels, so raising gives 8 pixels, 120 twips, and lowering gives -120. Asking for the side the
// text is already on returns it to the baseline; asking for the other side moves it straight
// across.
void CRichOleCallback::toggleOffset(bool raise)
{
    CharFormat c = m_control->GetCharFormat(kCharReadMask | CFM_OFFSET);
    const int height = mulDiv(c.yHeight, kDpi, 1440);
    // A pixel is 15 twips at this resolution, so an offset of 7 twips rounds to 0 and counts as
    // being on the baseline.
    const int offset = mulDiv(c.yOffset, kDpi, 1440);
    int wanted;
    if (raise)
        wanted = offset > 0 ? 0 : height / 2;
    else
        wanted = offset < 0 ? 0 : -height / 2;
    c.yOffset = mulDiv(wanted, 1440, kDpi);
    // Narrowing the mask keeps the face, colour and effects that were read from being written
    // back.
    c.dwMask = CFM_SIZE | CFM_OFFSET;
    m_control->SetCharFormat(c);
}

bool CRichOleCallback::OnCommand(int id)
{
    // Tested before the control, so a verb id counts as handled even when there is no control.
    if (id >= ID_VERB_FIRST && id <= ID_VERB_LAST)
        return true; // embedded objects are never activated
    if (!m_control)
        return false;
    switch (id) {
    case ID_FONT:
        if (m_fontDialog)
            if (const auto chosen = m_fontDialog(m_control->parentWidget(), m_control->GetCharFormat(kCharReadMask | CFM_STRIKEOUT)))
                m_control->SetCharFormat(*chosen);
        return true;
    case ID_COLOR:
        if (m_colorDialog)
            if (const auto chosen = m_colorDialog(m_control->parentWidget(), m_control->GetCharFormat().crTextColor)) {
                // A fresh record has dwEffects 0, so CFE_AUTOCOLOR is clear; with that bit set,
                // FormatQuery::apply would remove the colour instead of setting it.
                CharFormat c;
                c.dwMask = CFM_COLOR;
                c.crTextColor = *chosen;
                m_control->SetCharFormat(c);
            }
        return true;
    // The effects follow the toggle rule: a mixed selection gets the effect,
    // a uniform one loses or gains it. (Inverting with the mask that the
    // read returned left a mixed selection unchanged.)
    case ID_BOLD: m_control->ToggleBold(); return true;
    case ID_ITALIC: m_control->ToggleItalic(); return true;
    case ID_UNDERLINE: m_control->ToggleUnderline(); return true;
    case ID_STRIKEOUT: m_control->ToggleStrikeout(); return true;
    case ID_SUPERSCRIPT: toggleOffset(true); return true;
    case ID_SUBSCRIPT: toggleOffset(false); return true;
    case ID_INSERT_OBJECT: InsertObject(); return true;
    case ID_CONVERT: return true; // nothing to convert: objects are pictures here
    case ID_EDITOR_OPTIONS:
        if (m_ownUndo)
            return false;
        send(ProgramCommand::EditorOptions);
        return true;
    // textCursor() returns a copy, but removing text through it edits the shared document, so it
    // need not be set back. The clipboard is left alone.
    case ID_EDIT_CLEAR: m_control->textCursor().removeSelectedText(); return true;
    case ID_EDIT_COPY: m_control->copy(); return true;
    case ID_EDIT_CUT: m_control->cut(); return true;
    case ID_EDIT_PASTE: m_control->paste(); return true;
    case ID_EDIT_SELECT_ALL: m_control->selectAll(); return true;
    case ID_EDIT_UNDO: undoStep(&QTextEdit::undo, ProgramCommand::EditUndo); return true;
    case ID_EDIT_REDO: undoStep(&QTextEdit::redo, ProgramCommand::EditRedo); return true;
    default: return false;
    }
}

int CRichOleCallback::InsertObject()
{
    return 0;
}

bool CRichOleCallback::QueryAcceptData(const QMimeData *data) const
{
    return m_control && CIdeaRichEdit::acceptsMimeData(data);
}

} // namespace platform
