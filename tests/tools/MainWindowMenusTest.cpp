// Every item of the main window's menus, chosen with a card open: it does
// something the learner can see (a window, a box, a notice, a change of the
// workspace or of the card window), or it says that this version lacks it,
// by its own caption. No notice or box names a part of the program the
// learner never sees.
#include "editor/DlgIdeaEdit.h"
#include "model/MakerAddresses.h"
#include "platform/docking/DockFrame.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/support/RecordingShell.h"
#include "tests/tools/ProgramWindowFixture.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>

namespace {

using programwindowtest::ProgramWindowFixture;

struct Item
{
    QString path;    // "File > New Chapter"
    QString caption; // "New Chapter"
    QAction *action;
    QMenu *menu; // the menu it is in
};

void collect(QMenu *menu, const QString &path, QList<Item> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        QString caption = a->text();
        caption.remove(u'&');
        while (caption.endsWith(u'.'))
            caption.chop(1);
        caption = caption.simplified();
        const QString here = path.isEmpty() ? caption : path + QStringLiteral(" > ") + caption;
        if (a->menu())
            collect(a->menu(), here, out);
        else
            out.append({here, caption, a, menu});
    }
}

class MainWindowMenus : public ProgramWindowFixture
{
protected:
    // What the learner can see of the workspace, to tell whether an item
    // changed anything.
    QString workspace()
    {
        QStringList parts;
        parts << QString::number(window->GetCardWindowList().size()) << QString::number(pc->chapters().Chapters().size())
              << QString::number(pc->GetMode()) << QString::number(window->GetDockControl()->documentMode())
              << QString::number(shell->opened().size() + shell->started().size());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                parts << QString::fromLatin1(w->metaObject()->className()) + w->windowTitle();
        for (QDockWidget *d : window->findChildren<QDockWidget *>())
            parts << d->windowTitle() + QChar(d->isVisible() ? u'+' : u'-');
        if (DlgChild *child = DlgChild::Of(window->CurrentCardWindow())) {
            parts << QString::number(child->GetCanvas().GetZoom()) << QString::number(child->GetLocalMode())
                  << QString::number(child->GetCanvas().GetScrollX()) << QString::number(child->GetCanvas().GetScrollY());
            for (const platform::canvas::CanvasObject &o : child->GetCanvas().drawing().objects())
                parts << QStringLiteral("%1:%2,%3,%4,%5/%6/%7/%8/%9/%10/%11")
                             .arg(o.handle)
                             .arg(o.type)
                             .arg(o.bounds.left)
                             .arg(o.bounds.top)
                             .arg(o.bounds.right)
                             .arg(o.bounds.bottom)
                             .arg(o.attr.fillColor)
                             .arg(o.attr.fillStyle)
                             .arg(o.text)
                             .arg(o.visible)
                             .arg(o.selected);
        }
        DlgIdeaEdit &editor = editing->Editor();
        // What the next typed letter gets, too: a format chosen with no text
        // selected applies there.
        const QTextCursor caret = editor.RichEdit().textCursor();
        parts << QString::number(editor.IsOpen()) << editor.RichEdit().toHtml() << QString::number(caret.position())
              << QString::number(int(caret.blockFormat().alignment()));
        const QMap<int, QVariant> typed = editor.RichEdit().currentCharFormat().properties();
        for (auto p = typed.begin(); p != typed.end(); ++p)
            parts << QString::number(p.key()) + u'=' + p.value().toString();
        return parts.join(u'|');
    }
    platform::ScopedRecordingShell shell;
};

TEST_F(MainWindowMenus, EveryItemWorksOrSaysByItsCaptionThatItIsMissing)
{
    // The menus are built again when the layout changes, so each item is
    // looked up afresh by its path.
    const auto menuItems = [this] {
        QList<Item> out;
        if (QMenuBar *bar = window->findChild<QMenuBar *>())
            for (QAction *top : bar->actions())
                if (top->menu())
                    collect(top->menu(), top->text().remove(u'&'), out);
        return out;
    };
    QList<Item> items = menuItems();
    ASSERT_GT(items.size(), 40);

    // Items that leave the program or its chapters are walked last.
    const QStringList last{QStringLiteral("Exit"), QStringLiteral("Close All")};
    std::stable_partition(items.begin(), items.end(), [&](const Item &i) { return !last.contains(i.caption); });
    items.erase(std::remove_if(items.begin(), items.end(), [](const Item &i) { return i.caption == u"Exit"; }),
                items.end());

    // A window an item opens modally is closed again and counts as its work.
    int modalSeen = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++modalSeen;
            modal->close();
        }
    });
    closer.start(20);

    const QRegularExpression internalName(QStringLiteral("\\b[a-z]+[A-Z][A-Za-z]*\\b|\\b[A-Z][a-z]+[A-Z][A-Za-z]+\\b"));
    QStringList silent, named, greyedItems;
    for (const Item &item : items) {
        if (!openCard()) {
            ADD_FAILURE() << "no card window before " << item.path.toStdString();
            break;
        }
        // Idea and text items act on the idea being edited, as the learner
        // uses them.
        const bool onIdea = item.path.startsWith(u"Idea") || item.path.startsWith(u"Text") ||
                            item.path.startsWith(u"Enhance") || item.path.startsWith(u"Edit");
        if (onIdea) {
            DlgChild *child = DlgChild::Of(window->CurrentCardWindow());
            Idea *answer = nullptr;
            for (CardObject *o : child->GetCard()->Objects())
                if (o->Kind() == CardObject::KindIdea && !o->IsDeleted() && o != child->GetCard()->GetFirstObject())
                    answer = static_cast<Idea *>(o);
            if (answer)
                child->StartEditIdeaText(answer, nullptr, false);
        }
        ticks();
        ui->clear();
        const QString before = workspace();
        const int modalBefore = modalSeen;
        QAction *action = nullptr;
        QMenu *menu = nullptr;
        for (const Item &now : menuItems())
            if (now.path == item.path) {
                action = now.action;
                menu = now.menu;
            }
        if (!action) {
            ADD_FAILURE() << "the menus lost " << item.path.toStdString();
            continue;
        }
        // The item as the learner finds it in its open menu: greyed where the
        // program cannot use it now, ticked where it is already so.
        if (menu)
            Q_EMIT menu->aboutToShow();
        const bool greyed = !action->isEnabled();
        const bool ticked = action->isCheckable() && action->isChecked();
        if (menu)
            Q_EMIT menu->aboutToHide();
        if (greyed) {
            greyedItems << item.path;
            continue;
        }
        // The learner's pause before a choice: a combo's item chosen at once
        // after the editor showed its font would be taken for the echo.
        clock.advanceMs(2000);
        action->trigger();
        QTest::qWait(30);
        ticks();
        const QStringList said = ui->noticeTexts() + ui->boxTexts();
        const bool worked =
            ticked || modalSeen != modalBefore || !ui->entries().isEmpty() || workspace() != before;
        if (!worked)
            silent << item.path;
        for (const QString &text : said) {
            if (text.contains(QStringLiteral("is not available in this version")))
                EXPECT_EQ(text, DlgMain::notAvailableText(item.caption)) << item.path.toStdString();
            const auto m = internalName.match(text);
            if (m.hasMatch())
                named << item.path + QStringLiteral(": ") + m.captured();
        }
        // Back to the one open card for the next item.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    }
    if (qEnvironmentVariableIsSet("QB_MENU_REPORT"))
        std::cout << "items with nothing to show in this state:\n  " << silent.join(QStringLiteral("\n  ")).toStdString()
                  << "\ngreyed:\n  " << greyedItems.join(QStringLiteral("\n  ")).toStdString() << "\n";
    // Nothing does nothing: what cannot work in this state (no card ahead,
    // no text selected, one card window, a left-aligned text) is greyed.
    // The Layout Library and the uninstaller come with windows of their own.
    silent.removeAll(QStringLiteral("File > Layout Library"));
    silent.removeAll(QStringLiteral("Tools > Uninstall Quillarbor"));
    EXPECT_TRUE(silent.isEmpty()) << "items that did nothing:\n  " << silent.join(QStringLiteral("\n  ")).toStdString();
    // (Cut took the whole text the editor opened with, so Copy finds none.)
    EXPECT_EQ(greyedItems.join(u'|').toStdString(),
              "File > Forward|Edit > Copy|View > Close Excess Card Windows|Text > Align Left|Help > Help File|"
              "Help > Feedback|Help > Discussion Group");
    // Whatever the state, these answer the learner.
    for (const char *path : {"Tools > Preferences", "File > Search", "Tools > Capture Tool", "File > Print",
                             "File > Export as Web Pages", "Help > About Quillarbor"})
        EXPECT_FALSE(silent.contains(QLatin1String(path))) << path;
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const Item &i) { return i.path == u"Tools > Preferences"; }));
    EXPECT_TRUE(named.isEmpty()) << "texts with internal names:\n  " << named.join(QStringLiteral("\n  ")).toStdString();
}

// The items that lead nowhere on this system (the maker's unpublished site,
// the Windows help file) are greyed in the open Help menu whatever the state,
// and a pause over one tells why, as the About box's greyed links do.
TEST_F(MainWindowMenus, ItemsThatLeadNowhereAreGreyedWithTheirReason)
{
    QMenu *help = window->findChild<QMenu *>(QStringLiteral("HelpMenu"));
    ASSERT_NE(help, nullptr);
    help->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    const struct
    {
        const char *tool;
        QString reason;
    } cases[] = {
        {"HelpAbout", QString()}, // first: a tip once shown fades out slowly
        {"HelpFeedbackLink", maker::notPublishedReason()},
        {"HelpDiscussionGroupLink", maker::notPublishedReason()},
        {"HelpFile", QStringLiteral("The Windows help file is not available on Linux.")},
    };
    for (const auto &c : cases) {
        QAction *action = nullptr;
        for (QAction *a : help->actions())
            if (a->objectName() == QLatin1String(c.tool))
                action = a;
        ASSERT_NE(action, nullptr) << c.tool;
        EXPECT_EQ(action->isEnabled(), c.reason.isEmpty()) << c.tool;
        const QPoint at = help->actionGeometry(action).center();
        QHelpEvent tip(QEvent::ToolTip, at, help->mapToGlobal(at));
        QApplication::sendEvent(help, &tip);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.reason) << c.tool;
    }
    help->hide();
    QToolTip::hideText();
}

} // namespace
