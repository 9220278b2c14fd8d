#pragma once
// The rich-edit control's callback for pastes, drops and its context menu.
// The menu is the idea editor's (undo and redo go to the program's commands,
// a font sub-menu, the clipboard commands, select all); the editor adds its
// own items through the extender. What comes in by paste or drop is limited
// to RTF, HTML, text and pictures, and embedded objects already in a text are
// only ever shown as their picture: they are never activated, extracted or
// run. Inserting new embedded objects needs an OLE runtime and object
// servers, which Linux does not have; that menu item stays disabled.
#include "platform/richedit/CharFormat.h"

#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;
class QTextEdit;
class QWidget;

namespace platform {

class CIdeaRichEdit;

class CRichOleCallback
{
public:
    // Menu command ids.
    enum : int {
        ID_EDIT_UNDO = 57643,
        ID_EDIT_REDO = 57644,
        ID_FONT = 40302,
        ID_COLOR = 40303,
        ID_BOLD = 40304,
        ID_ITALIC = 40305,
        ID_UNDERLINE = 40306,
        ID_STRIKEOUT = 40307,
        ID_SUPERSCRIPT = 40308,
        ID_SUBSCRIPT = 40309,
        ID_INSERT_OBJECT = 40310,
        ID_CONVERT = 40311,
        ID_EDITOR_OPTIONS = 40312,
        ID_EDIT_CUT = 57635,
        ID_EDIT_COPY = 57634,
        ID_EDIT_PASTE = 57637,
        ID_EDIT_CLEAR = 57632,
        ID_EDIT_SELECT_ALL = 57642,
        ID_VERB_FIRST = 40200,
        ID_VERB_LAST = 40300,
    };
    // Selection types, and the flag of a right-button drop.
    enum : int { SEL_EMPTY = 0, SEL_TEXT = 1, SEL_OBJECT = 2, SEL_MULTICHAR = 4, SEL_MULTIOBJECT = 8, GCM_RIGHTMOUSEDROP = 0x8000 };

    using MenuExtender = std::function<void(CRichOleCallback &, int selType, bool overObject, const QTextCursor &range, QMenu &menu)>;
    // A false answer means no menu.
    using MenuFilter = std::function<bool(CRichOleCallback &, int selType, bool overObject, const QTextCursor &range)>;
    // The menu's commands that the program itself carries out: the owner
    // turns each into its own request.
    enum class ProgramCommand { EditUndo, EditRedo, EditorOptions };
    using CommandSink = std::function<void(ProgramCommand command)>;
    // The font and colour dialogs; nothing when cancelled. Replaceable for tests.
    using FontDialog = std::function<std::optional<CharFormat>(QWidget *parent, const CharFormat &initial)>;
    using ColorDialog = std::function<std::optional<COLORREF>(QWidget *parent, COLORREF initial)>;

    // `control` is borrowed and may be null (then nothing is offered).
    explicit CRichOleCallback(CIdeaRichEdit *control);
    ~CRichOleCallback();

    void SetMenuExtender(MenuExtender extender) { m_extender = std::move(extender); }
    void SetMenuFilter(MenuFilter filter) { m_filter = std::move(filter); }
    void SetCommandSink(CommandSink sink) { m_sink = std::move(sink); }
    void SetFontDialog(FontDialog dialog) { m_fontDialog = std::move(dialog); }
    void SetColorDialog(ColorDialog dialog) { m_colorDialog = std::move(dialog); }
    // Undo and redo act on the control itself, greyed when it has nothing to
    // undo or redo, and the editor options are not offered a command: the
    // capture tool has no program queue behind its editor.
    void SetOwnUndo(bool on) { m_ownUndo = on; }
    CIdeaRichEdit *Control() const { return m_control; }

    // The context menu for the selection; the caller owns it. Nothing when
    // there is no control, after a right-button drag that moved the parent,
    // when the filter says no, or for a right-button drop.
    std::unique_ptr<QMenu> GetContextMenu(int selType, bool overObject, const QTextCursor &range);
    // Carries out a menu command; true when the id is one of this menu's.
    bool OnCommand(int id);
    // Always 0: embedding new objects cannot be done on Linux.
    int InsertObject();
    // Whether a paste or drop of `data` is taken (RTF, HTML, text, pictures).
    bool QueryAcceptData(const QMimeData *data) const;

private:
    void send(ProgramCommand command) const;
    // An undo or redo: the control's `own` when it keeps its own undo, else
    // the program's command `programs`, which keeps one history for the card.
    void undoStep(void (QTextEdit::*own)(), ProgramCommand programs) const;
    void toggleOffset(bool raise);

    CIdeaRichEdit *m_control;
    MenuExtender m_extender;
    MenuFilter m_filter;
    CommandSink m_sink;
    FontDialog m_fontDialog;
    ColorDialog m_colorDialog;
    bool m_ownUndo = false;
};

} // namespace platform
