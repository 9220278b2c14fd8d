/*
 * Checks the context menu built for the rich text control and the commands behind its items. A
 * fixture ties one control to one callback; a test selects text, builds a menu or sends a command
 * id, then reads the control's text and formats. Commands that belong to the program, such as
 * undo, go to a sink that records them, while formatting and clipboard commands act on the
 * control. Dialogs are replaced by functions, so no window waits for input. A menu shows the state
 * at the time it was built, so tests build a new one after a change.
 */
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/CRichOleCallback.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QString kText = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 one \\b two\\b0  three}");

// The callback holds a pointer to edit, so edit is declared first and destroyed last. The command
// sink captures this, which ties it to the fixture at its present address.
struct Fixture
{
    CIdeaRichEdit edit;
    CRichOleCallback callback{&edit};
    QList<CRichOleCallback::ProgramCommand> commands;
    Fixture()
    {
        edit.SetRtf(kText);
        edit.SetOleCallback(&callback);
        callback.SetCommandSink([this](CRichOleCallback::ProgramCommand c) { commands.append(c); });
    }
    void select(int from, int to)
    {
        QTextCursor c = edit.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    std::unique_ptr<QMenu> menu(int type = CRichOleCallback::SEL_TEXT)
    {
        return callback.GetContextMenu(type, false, edit.textCursor());
    }
};

// The menu as text: items in order, "-" for separators, "[x]" checked,
// "(off)" greyed, sub-menus in braces.
QString layout(const QMenu &menu)
{
    // Suffixes are added in a fixed order, check mark, greyed, sub-menu, so an item that is both
    // checked and greyed reads "[x](off)". Item texts keep their & mnemonics.
    QStringList parts;
    for (QAction *a : menu.actions()) {
        if (a->isSeparator()) {
            parts << QStringLiteral("-");
            continue;
        }
        QString part = a->text();
        if (a->isChecked())
            part += QStringLiteral("[x]");
        if (!a->isEnabled())
            part += QStringLiteral("(off)");
        if (a->menu())
            part += QStringLiteral("{") + layout(*a->menu()) + QStringLiteral("}");
        parts << part;
    }
    return parts.join(u'|');
}

// Searches depth first, going into a sub-menu before the items after it, and returns nullptr when
// nothing matches. An item without data reads as 0, so an id of 0 would find the first such item,
// even a separator.
QAction *find(const QMenu &menu, int id)
{
    for (QAction *a : menu.actions()) {
        if (a->data().toInt() == id)
            return a;
        if (a->menu())
            if (QAction *inner = find(*a->menu(), id))
                return inner;
    }
    return nullptr;
}

// Looks one position further on because a cursor reports the format of the character before it.
bool bold(CIdeaRichEdit &edit, int pos)
{
    QTextCursor c(edit.document());
    c.setPosition(pos + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

TEST(CRichOleCallback, MenuHoldsTheEditorItemsInOrder)
{
    Fixture f;
    // An empty clipboard greys Paste, and the bare cursor at 2 greys Cut, Copy and Delete. Undo
    // and Redo stay enabled even though nothing has been edited.
    QApplication::clipboard()->clear();
    f.select(2, 2);
    auto menu = f.menu(CRichOleCallback::SEL_EMPTY);
    ASSERT_TRUE(menu);
    EXPECT_EQ(layout(*menu),
              QStringLiteral("&Undo|&Redo|-|&Font{&Font...|Colo&r...|-|&Bold|&Italic|&Underline|&Strikeout|-|"
                             "&Subcript|S&uperscript}|-|Cu&t(off)|&Copy(off)|&Paste(off)|&Delete(off)|-|Select &All|-|"
                             "&Insert Object...(off)"));

    QApplication::clipboard()->setText(QStringLiteral("something"));
    f.select(4, 7); // "two", all bold
    menu = f.menu();
    EXPECT_EQ(layout(*menu),
              QStringLiteral("&Undo|&Redo|-|&Font{&Font...|Colo&r...|-|&Bold[x]|&Italic|&Underline|&Strikeout|-|"
                             "&Subcript|S&uperscript}|-|Cu&t|&Copy|&Paste|&Delete|-|Select &All|-|&Insert Object...(off)"));
}

TEST(CRichOleCallback, NoMenuWhenFilteredDroppedOrAfterADrag)
{
    Fixture f;
    EXPECT_FALSE(f.menu(CRichOleCallback::SEL_TEXT | CRichOleCallback::GCM_RIGHTMOUSEDROP));
    int asked = 0;
    // Refuses the first request and allows the second. The count of 2 after two menus shows that
    // the filter is asked once for each.
    f.callback.SetMenuFilter([&](CRichOleCallback &, int, bool, const QTextCursor &) { return ++asked > 1; });
    EXPECT_FALSE(f.menu());
    auto menu = f.menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(asked, 2);

    bool extended = false;
    // The extender runs after the standard items are in place, so its own item ends up last. The
    // filter is still set and now lets the menu through.
    f.callback.SetMenuExtender([&](CRichOleCallback &, int, bool, const QTextCursor &, QMenu &m) {
        m.addAction(QStringLiteral("Editor item"));
        extended = true;
    });
    menu = f.menu();
    EXPECT_TRUE(extended);
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Editor item"));

    // A callback without a control has to turn requests down: no menu, and false for a command or
    // for data.
    CRichOleCallback none(nullptr);
    EXPECT_FALSE(none.GetContextMenu(0, false, QTextCursor()));
    EXPECT_FALSE(none.OnCommand(CRichOleCallback::ID_BOLD));
    EXPECT_FALSE(none.QueryAcceptData(nullptr));
}

TEST(CRichOleCallback, UndoRedoAndOptionsGoToTheProgram)
{
    Fixture f;
    EXPECT_TRUE(f.callback.OnCommand(CRichOleCallback::ID_EDIT_UNDO));
    EXPECT_TRUE(f.callback.OnCommand(CRichOleCallback::ID_EDIT_REDO));
    EXPECT_TRUE(f.callback.OnCommand(CRichOleCallback::ID_EDITOR_OPTIONS));
    using C = CRichOleCallback::ProgramCommand;
    // The order shows that each command reached the sink as it was sent. An id that is not known
    // returns false, which tells the caller it was not handled.
    EXPECT_EQ(f.commands, (QList<C>{C::EditUndo, C::EditRedo, C::EditorOptions}));
    EXPECT_FALSE(f.callback.OnCommand(12345));
}

// The original menu inverted the effect with the mask the read returned, so
// on a mixed selection "&Bold" changed nothing.
TEST(CRichOleCallback, EffectCommandsMakeMixedSelectionsUniform)
{
    Fixture f;
    f.select(0, 7); // "one tw", part bold
    auto menu = f.menu();
    EXPECT_FALSE(find(*menu, CRichOleCallback::ID_BOLD)->isChecked());
    // Goes through the menu item, which covers the link from item to command as well. The
    // selection has to survive the command, since the next menu and the second trigger work on the
    // same seven characters.
    find(*menu, CRichOleCallback::ID_BOLD)->trigger();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(bold(f.edit, i)) << i;
    menu = f.menu();
    EXPECT_TRUE(find(*menu, CRichOleCallback::ID_BOLD)->isChecked());
    find(*menu, CRichOleCallback::ID_BOLD)->trigger();
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(bold(f.edit, i)) << i;

    f.callback.OnCommand(CRichOleCallback::ID_STRIKEOUT);
    EXPECT_TRUE(f.edit.GetCharFormat(CFM_STRIKEOUT).dwEffects & CFE_STRIKEOUT);
}

TEST(CRichOleCallback, SuperscriptAndSubscriptToggleByHalfTheHeight)
{
    Fixture f;
    f.select(0, 3); // 12 pt: 16 pixels high at 96 DPI
    // 12 points are 240 twips and half of that is 120, positive for raised text and negative for
    // lowered. Each step starts from the offset the last one left.
    f.callback.OnCommand(CRichOleCallback::ID_SUPERSCRIPT);
    EXPECT_EQ(f.edit.GetCharFormat(CFM_OFFSET).yOffset, 120);
    EXPECT_TRUE(find(*f.menu(), CRichOleCallback::ID_SUPERSCRIPT)->isChecked());
    f.callback.OnCommand(CRichOleCallback::ID_SUPERSCRIPT);
    EXPECT_EQ(f.edit.GetCharFormat(CFM_OFFSET).yOffset, 0);
    f.callback.OnCommand(CRichOleCallback::ID_SUBSCRIPT);
    EXPECT_EQ(f.edit.GetCharFormat(CFM_OFFSET).yOffset, -120);
    EXPECT_TRUE(find(*f.menu(), CRichOleCallback::ID_SUBSCRIPT)->isChecked());
    // From -120 the command goes straight to 120 and not to 0; it returns to 0 only when the text
    // is already raised.
    f.callback.OnCommand(CRichOleCallback::ID_SUPERSCRIPT); // lowered text is raised
    EXPECT_EQ(f.edit.GetCharFormat(CFM_OFFSET).yOffset, 120);
    f.callback.OnCommand(CRichOleCallback::ID_SUBSCRIPT);
    EXPECT_EQ(f.edit.GetCharFormat(CFM_OFFSET).yOffset, -120);
}

TEST(CRichOleCallback, FontAndColourDialogsWriteTheirChoice)
{
    Fixture f;
    f.select(0, 3);
    // The dialog receives the selection's format, here 240 twips for 12 points. Its answer names
    // in dwMask the fields to apply; 360 twips are 18 points.
    f.callback.SetFontDialog([](QWidget *, const CharFormat &initial) -> std::optional<CharFormat> {
        EXPECT_EQ(initial.yHeight, 240);
        CharFormat c;
        c.dwMask = CFM_FACE | CFM_SIZE | CFM_ITALIC;
        c.szFaceName = QStringLiteral("Courier New");
        c.yHeight = 360;
        c.dwEffects = CFE_ITALIC;
        return c;
    });
    f.callback.OnCommand(CRichOleCallback::ID_FONT);
    CharFormat now = f.edit.GetCharFormat();
    EXPECT_EQ(now.szFaceName, QStringLiteral("Courier New"));
    EXPECT_EQ(now.yHeight, 360);
    EXPECT_TRUE(now.dwEffects & CFE_ITALIC);

    // An empty result stands for a cancelled dialog, so the text must keep its automatic colour.
    // The second dialog returns a colour, which has to clear that flag.
    f.callback.SetColorDialog([](QWidget *, COLORREF) -> std::optional<COLORREF> { return std::nullopt; });
    f.callback.OnCommand(CRichOleCallback::ID_COLOR);
    EXPECT_TRUE(f.edit.GetCharFormat().dwEffects & CFE_AUTOCOLOR);
    f.callback.SetColorDialog([](QWidget *, COLORREF) -> std::optional<COLORREF> { return rgb(0, 128, 0); });
    f.callback.OnCommand(CRichOleCallback::ID_COLOR);
    now = f.edit.GetCharFormat();
    EXPECT_FALSE(now.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(now.crTextColor, rgb(0, 128, 0));
}

TEST(CRichOleCallback, ClipboardCommandsAndNoObjectActivation)
{
    Fixture f;
    // Takes "one " with its space. The cut leaves the cursor at the start, so the paste puts the
    // words back in their old place.
    f.select(0, 4);
    f.callback.OnCommand(CRichOleCallback::ID_EDIT_CUT);
    EXPECT_EQ(f.edit.document()->toPlainText(), QStringLiteral("two three"));
    f.callback.OnCommand(CRichOleCallback::ID_EDIT_PASTE);
    EXPECT_EQ(f.edit.document()->toPlainText(), QStringLiteral("one two three"));
    f.callback.OnCommand(CRichOleCallback::ID_EDIT_SELECT_ALL);
    f.callback.OnCommand(CRichOleCallback::ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one two three"));
    // Copying keeps the selection, so the whole text is still selected and the document ends up
    // empty.
    f.callback.OnCommand(CRichOleCallback::ID_EDIT_CLEAR);
    EXPECT_EQ(f.edit.document()->toPlainText(), QString());

    // Embedded objects: no verb runs, nothing is inserted, and the convert
    // item does nothing; the text is left as it was.
    f.edit.SetRtf(kText);
    const QString before = f.edit.GetRtf();
    // The object commands return true, meaning handled, although they change nothing.
    EXPECT_TRUE(f.callback.OnCommand(CRichOleCallback::ID_VERB_FIRST));
    EXPECT_TRUE(f.callback.OnCommand(CRichOleCallback::ID_CONVERT));
    EXPECT_TRUE(f.callback.OnCommand(CRichOleCallback::ID_INSERT_OBJECT));
    EXPECT_EQ(f.callback.InsertObject(), 0);
    EXPECT_EQ(f.edit.GetRtf(), before);
}
