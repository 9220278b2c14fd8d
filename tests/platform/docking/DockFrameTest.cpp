/*
 * Drives a docking frame through its API and through the Qt widgets it builds, then checks both
 * the widgets and the events it raised. The fixture loads the built-in layout, shows the frame and
 * turns each dockEvent into a short text in one shared list; takeEvents joins and empties that
 * list, so a test sees what happened since its last call. Each text begins with the number of the
 * event id, so expectations such as "9:A" depend on those numbers staying as they are. Several
 * tests also follow a hosted widget as its pane closes, is rebuilt or gives it up, to pin who owns
 * it.
 */
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockLayoutStream.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockTool.h"
#include "platform/docking/DockToolWindow.h"

#include "tests/support/TestDockHost.h"
#include "tests/support/BuiltInLayout.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using testenv::builtInLayout;

// The document cast comes first because a document is also a window, and its key is wanted rather
// than its object name. The tool is asked only when the event has no window; with neither, the
// text ends at the colon.
QString describe(const DockEvent &e)
{
    QString who;
    if (auto *doc = qobject_cast<DockDocument *>(e.window))
        who = doc->key();
    else if (e.window)
        who = e.window->objectName();
    else if (e.tool)
        who = e.tool->name();
    // The name goes in last, so a "%1" inside a document key is not taken for a place to fill.
    return QStringLiteral("%1:%2").arg(int(e.id)).arg(who);
}

// A shown frame with the built-in layout that records its events.
class DockFrameTest : public ::testing::Test
{
protected:
    // Recording is connected last, so events raised while loading and showing are not in the list
    // and each test starts with it empty. A failed load here is fatal, and googletest then skips
    // the test body.
    void SetUp() override
    {
        frame.resize(1000, 700);
        QString error;
        ASSERT_TRUE(frame.loadLayout(builtInLayout(), &error)) << error.toStdString();
        frame.show();
        // Delivers the events that showing the frame has posted, so they are dealt with before
        // recording starts.
        QCoreApplication::processEvents();
        QObject::connect(&frame, &DockFrame::dockEvent, [this](const DockEvent &e) { events << describe(e); });
    }
    // Calling this before a step throws away what earlier steps raised; comparing the result with
    // "" afterwards shows that the step raised nothing.
    QString takeEvents()
    {
        const QString out = events.join(u' ');
        events.clear();
        return out;
    }

    DockFrame frame;
    QStringList events;
};

// In the expected texts 9 is activation, 5 deactivation and 6 closing.
TEST_F(DockFrameTest, DocumentsRaiseDeactivateActivateAndCloseInOrder)
{
    frame.addDocument("A", "Card A", nullptr);
    frame.addDocument("B", "Card B", nullptr);
    frame.addDocument("C", "Card C", nullptr);
    // Each added document becomes active at once, and the one before it is deactivated first. A
    // has nothing to replace, so its 9:A stands alone.
    EXPECT_EQ(takeEvents(), "9:A 5:A 9:B 5:B 9:C");
    EXPECT_EQ(frame.activeDocument()->key(), "C");

    frame.findDocument("A")->activate();
    EXPECT_EQ(takeEvents(), "5:C 9:A");

    // Closing the active document: it is deactivated and gone before the
    // next one becomes active; during its close it is found nowhere.
    QStringList seenDuringClose;
    // Asks the frame from inside the close event, since the state at that moment cannot be seen
    // once close() has returned.
    auto probe = QObject::connect(&frame, &DockFrame::dockEvent, [&](const DockEvent &e) {
        if (e.id == DockEventId::DocumentClosed)
            seenDuringClose << QString::number(frame.documentCount())
                            << (frame.findDocument("A") ? "found" : "gone")
                            << (frame.activeDocument() ? frame.activeDocument()->key() : "none")
                            << QString::number(e.number);
    });
    frame.findDocument("A")->close();
    // The probe holds references to locals of this test while the frame lives on in the fixture,
    // so it is cut as soon as the close is over.
    QObject::disconnect(probe);
    const QString closeEvents = takeEvents();
    // Only the start is compared: which of B and C becomes active next is left open, and the step
    // after this picks whichever one did not.
    EXPECT_TRUE(closeEvents.startsWith("5:A 6:A 9:")) << closeEvents.toStdString();
    // Of three documents two are left, A can no longer be found and none is active, yet the event
    // still carries 1, the place A held. Places count from 1, as documentAt does below.
    EXPECT_EQ(seenDuringClose, (QStringList{"2", "gone", "none", "1"}));
    ASSERT_EQ(frame.documentCount(), 2);
    EXPECT_EQ(frame.documentAt(1)->key(), "B");
    EXPECT_EQ(frame.documentAt(2)->key(), "C");

    // Closing one that is not active raises only its close.
    DockDocument *inactive = frame.activeDocument()->key() == "B" ? frame.findDocument("C") : frame.findDocument("B");
    // Copied before the close, so the expected text does not depend on the document still being
    // there.
    const QString key = inactive->key();
    inactive->close();
    EXPECT_EQ(takeEvents(), "6:" + key);

    frame.closeAllDocuments();
    EXPECT_EQ(frame.documentCount(), 0);
    EXPECT_EQ(frame.activeDocument(), nullptr);
}

TEST_F(DockFrameTest, DocumentModeSwitchesBetweenTabsAndWindows)
{
    EXPECT_EQ(frame.documentMode(), kDocumentsTabbed);
    EXPECT_EQ(frame.documentArea()->viewMode(), QMdiArea::TabbedView);
    frame.setDocumentMode(kDocumentsWindowed);
    EXPECT_EQ(frame.documentArea()->viewMode(), QMdiArea::SubWindowView);
    // The frame is windowed at this point, so reading tabbed afterwards shows that 7 really
    // switched the mode and was not just ignored.
    frame.setDocumentMode(7); // anything else is tabbed
    EXPECT_EQ(frame.documentMode(), kDocumentsTabbed);
}

// Every setting checked after the load is first moved away from what the built-in layout or the
// order of adding would give, and the second frame has loaded no layout of its own, so the values
// can only come from the file.
TEST_F(DockFrameTest, SaveThenLoadRestoresDocksAndDocumentKeysInOrder)
{
    frame.addDocument("K1", "First", nullptr);
    frame.addDocument("K2", "Second", nullptr);
    frame.addDocument("K3", "Third", nullptr);
    // K3 was added last and would be active by itself; activating K2 shows that the saved active
    // document is restored, not the last one added.
    frame.findDocument("K2")->activate();
    frame.toolWindow("Template Cards")->dockWidget()->hide();
    frame.mainWindow()->addDockWidget(Qt::BottomDockWidgetArea, frame.toolWindow("KnowledgeTree")->dockWidget());
    frame.setDocumentMode(kDocumentsWindowed);
    frame.tool("MRUFileList1")->addItem("/notes/a.chp", "/notes/a.chp");

    const QString path = testenv::freshFolder("dock") + "DSLLatest.dsl";
    QString error;
    ASSERT_TRUE(frame.saveLayoutFile(path, &error)) << error.toStdString();

    DockFrame other;
    other.resize(1000, 700);
    // Shown before its layout is loaded, the reverse of the fixture, so this also covers a load
    // into a frame already on screen.
    other.show();
    QStringList closed;
    ASSERT_TRUE(other.loadLayoutFile(path, &error)) << error.toStdString();
    ASSERT_EQ(other.documentCount(), 3);
    EXPECT_EQ(other.documentAt(1)->key(), "K1");
    EXPECT_EQ(other.documentAt(2)->key(), "K2");
    EXPECT_EQ(other.documentAt(3)->key(), "K3");
    EXPECT_EQ(other.documentAt(3)->caption(), "Third");
    EXPECT_EQ(other.activeDocument()->key(), "K2");
    EXPECT_EQ(other.documentMode(), kDocumentsWindowed);
    EXPECT_FALSE(other.toolWindow("Template Cards")->isShown());
    // Nobody hid this one, so hiding has to be kept per window.
    EXPECT_TRUE(other.toolWindow("Template Ideas")->isShown());
    EXPECT_EQ(other.mainWindow()->dockWidgetArea(other.toolWindow("KnowledgeTree")->dockWidget()),
              Qt::BottomDockWidgetArea);
    EXPECT_EQ(other.tool("MRUFileList1")->itemAt(1)->key, "/notes/a.chp");
    // The restored documents are empty: the program hosts its card windows again.
    EXPECT_EQ(other.documentAt(1)->hostedObject(), nullptr);
}

TEST_F(DockFrameTest, AForeignStreamIsRefusedAndChangesNothing)
{
    frame.addDocument("K1", "First", nullptr);
    // Drops the 9:K1 of adding the document, so the last check sees only what the refused load
    // raised.
    takeEvents();
    QString error;
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the E would become part of the escape.
    EXPECT_FALSE(frame.loadLayout(QByteArray("\x7f" "ELF garbage"), &error));
    EXPECT_EQ(error, "This is not a docking layout.");
    EXPECT_EQ(frame.documentCount(), 1);
    EXPECT_NE(frame.tool("FileOpen"), nullptr);
    EXPECT_EQ(takeEvents(), "");
}

// The QPointers turn null when their label is deleted, so the ASSERT_TRUE checks on them tell
// whether a pane took its hosted widget down with it.
TEST_F(DockFrameTest, HostedWindowsOutliveTheirPanes)
{
    QPointer<QLabel> tree = new QLabel("tree");
    QPointer<QLabel> card = new QLabel("card");
    TestDockHost treeHost(tree);
    TestDockHost cardHost(card);
    frame.toolWindow("KnowledgeTree")->setHostedObject(&treeHost);
    DockDocument *doc = frame.addDocument("K", "Card", &cardHost);
    EXPECT_TRUE(frame.toolWindow("KnowledgeTree")->dockWidget()->isAncestorOf(tree));
    EXPECT_TRUE(doc->subWindow()->isAncestorOf(card));

    // A closed document gives its window back, hidden and without a parent.
    doc->close();
    // Objects handed to deleteLater are destroyed right here. Without this the label could pass
    // the next check merely because the deletion of its pane had not run yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->parentWidget(), nullptr);
    EXPECT_TRUE(card->isHidden());

    // A new layout keeps the host of a tool window it keeps by name.
    ASSERT_TRUE(frame.loadLayout(builtInLayout()));
    ASSERT_TRUE(tree);
    // The window is looked up by name again, so the check holds whether the load kept the window
    // object or made a new one.
    EXPECT_EQ(frame.toolWindow("KnowledgeTree")->hostedObject(), &treeHost);
    EXPECT_TRUE(frame.toolWindow("KnowledgeTree")->dockWidget()->isAncestorOf(tree));

    // A host that detaches its window leaves the pane empty.
    treeHost.setWindow(nullptr);
    EXPECT_EQ(tree->parentWidget(), nullptr);
    // With no parent left, nothing else deletes the labels, so the test does.
    delete tree.data();
    delete card.data();
}

// Tool selections count from 1 and 0 means none, while combo indexes count from 0: select(2) puts
// the combo at index 1, the item "10".
TEST_F(DockFrameTest, ComboChoiceClicksTheToolButAProgramSelectionDoesNot)
{
    DockTool *size = frame.tool("TextEditSizeCombo");
    for (int s : {8, 10, 12})
        size->addItem("TextSize" + QString::number(s), QString::number(s));
    size->select(2);
    EXPECT_EQ(takeEvents(), "");

    auto *combo = frame.mainWindow()->findChild<QComboBox *>("TextEditSizeCombo");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 1);
    // Qt emits activated when the user picks an item and not when the index is set by code, so
    // emitting it stands in for a choice by hand. Index 2 is the third item, TextSize12.
    Q_EMIT combo->activated(2);
    EXPECT_EQ(takeEvents(), "1:TextEditSizeCombo");
    EXPECT_EQ(size->selectedKey(), "TextSize12");

    // Inserting in front moves TextSize12 from place 3 to place 4; the selection has to follow the
    // item and not stay with the number.
    size->addItem("TextSize6", "6", 1);
    EXPECT_EQ(size->itemAt(1)->key, "TextSize6");
    EXPECT_EQ(size->selectedKey(), "TextSize12");
    size->clearItems();
    EXPECT_EQ(size->selectedIndex(), 0);
    EXPECT_EQ(combo->count(), 0);
}

// A whole list given at once (the font faces of the desktop) fills the combo
// once, not once per item, and leaves what clearItems and addItem would.
TEST_F(DockFrameTest, ItemsGivenAtOnceFillTheComboOnce)
{
    DockTool *size = frame.tool("TextEditSizeCombo");
    // An old item and a selection are there first, so setItems has to replace the one and clear
    // the other.
    size->addItem("TextSize6", "6");
    size->select(1);
    auto *combo = frame.mainWindow()->findChild<QComboBox *>("TextEditSizeCombo");
    ASSERT_TRUE(combo);
    // Created after the first item was added, so the count starts at 0 for setItems.
    QSignalSpy refills(size, &DockTool::itemsChanged);

    QList<DockToolItemDef> items;
    // Gives 33 items from 8 to 72, so index 1 in the combo is "10".
    for (int s = 8; s <= 72; s += 2)
        items.push_back({"TextSize" + QString::number(s), QString::number(s)});
    size->setItems(items);
    EXPECT_EQ(refills.count(), 1);
    EXPECT_EQ(size->selectedIndex(), 0);
    ASSERT_EQ(combo->count(), int(items.size()));
    EXPECT_EQ(combo->itemText(1), "10");
    EXPECT_EQ(combo->itemData(1).toString(), "TextSize10");
    // A QComboBox filled from empty picks its first item by itself, so -1 shows that it was put
    // back to no choice, matching selectedIndex 0.
    EXPECT_EQ(combo->currentIndex(), -1);

    size->setItems(items); // the same again changes nothing
    EXPECT_EQ(refills.count(), 1);
    // The items are the same, so only the selection differs from the last call; select and the
    // setItems after it raise one itemsChanged between them.
    size->select(3);
    size->setItems(items); // but a selection is cleared
    EXPECT_EQ(refills.count(), 2);
    EXPECT_EQ(size->selectedIndex(), 0);
    EXPECT_EQ(takeEvents(), "");
}

// Opening raises 50 with the name of the tool, and hiding raises 53 with the name of the popup, so
// a handler sees a different name at each end.
TEST_F(DockFrameTest, PopupToolPreparesThenOpensItsPopupAndReportsTheClose)
{
    QLabel picker("colours");
    TestDockHost host(&picker);
    DockPopup *popup = frame.popup("fPickerLineColor");
    ASSERT_TRUE(popup);
    popup->setHostedObject(&host);

    auto *button = frame.mainWindow()->findChild<QToolButton *>("IdeaEnhancersLineColorPopup");
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(takeEvents(), "50:IdeaEnhancersLineColorPopup");
    EXPECT_TRUE(popup->isOpen());
    EXPECT_TRUE(popup->frameWidget()->isAncestorOf(&picker));
    EXPECT_EQ(popup->hostedObject(), &host);

    popup->hide();
    EXPECT_EQ(takeEvents(), "53:fPickerLineColor");

    // The one picker moves to another popup; the first letting go later
    // leaves it where it is now.
    DockPopup *fill = frame.popup("fPickerFillColor");
    fill->setHostedObject(&host);
    EXPECT_TRUE(fill->frameWidget()->isAncestorOf(&picker));
    popup->setHostedObject(nullptr);
    EXPECT_TRUE(fill->frameWidget()->isAncestorOf(&picker));
    fill->setHostedObject(nullptr);
    EXPECT_EQ(picker.parentWidget(), nullptr);
}

TEST_F(DockFrameTest, LearnerClosingAToolWindowIsReportedWithItsHost)
{
    TestDockHost host;
    DockToolWindow *tree = frame.toolWindow("KnowledgeTree");
    tree->setHostedObject(&host);
    // Starts null, so the later comparison shows that the event itself carried the host.
    DockHost *reported = nullptr;
    QObject::connect(&frame, &DockFrame::dockEvent, [&](const DockEvent &e) {
        if (e.id == DockEventId::ToolWindowClosed)
            reported = e.object;
    });
    // The close button in a dock widget's title bar calls this same close(), so it stands in for
    // the learner's click.
    tree->dockWidget()->close();
    EXPECT_EQ(takeEvents(), "2:KnowledgeTree");
    EXPECT_EQ(reported, &host);
    EXPECT_FALSE(tree->isShown());
    // The caption survives the closing and is not the name: "Knowledge Tree" against
    // "KnowledgeTree".
    EXPECT_EQ(tree->caption(), "Knowledge Tree");
    tree->activate();
    EXPECT_TRUE(tree->isShown());
}

// Triggering an action and calling clickTool must end in the same event, 1 with the tool's name.
TEST_F(DockFrameTest, MenuCommandsRaiseToolClickWithTheirNames)
{
    frame.tool("FileBack")->action()->trigger();
    frame.clickTool(frame.tool("ViewTabbedMDI"), {});
    EXPECT_EQ(takeEvents(), "1:FileBack 1:ViewTabbedMDI");

    DockTool *recent = frame.tool("MRUFileList1");
    recent->addItem("/n/a.chp", "/n/a.chp");
    recent->addItem("/n/b.chp", "/n/b.chp");
    auto *menu = frame.findChild<QMenu *>("MRUFileList1");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    // The menu has one action per item in item order, so action 1 is the second file. The event
    // names only the list tool; which file was meant has to be read from selectedKey.
    menu->actions()[1]->trigger();
    EXPECT_EQ(takeEvents(), "1:MRUFileList1");
    EXPECT_EQ(recent->selectedKey(), "/n/b.chp");
}

} // namespace

namespace {

// An open menu greys what the program says it cannot use now and gives it
// back when it closes; the item lists of combos tick the item in force.
TEST_F(DockFrameTest, OpenMenusGreyUnusableItemsAndTickTheChosenItem)
{
    QStringList unusable{QStringLiteral("FileForward")};
    // The lambda refers to the list and does not copy it, so clearing the list later changes the
    // answers without setting the function again.
    frame.setToolUsable([&](const QString &tool) { return !unusable.contains(tool); });
    QMenu *file = frame.findChild<QMenu *>("FileMenu");
    ASSERT_TRUE(file);
    QAction *forward = frame.tool("FileForward")->action();
    QAction *back = frame.tool("FileBack")->action();
    // Emitting the signals by hand runs what the frame does on opening and closing a menu, with no
    // popup window on screen.
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    Q_EMIT file->aboutToHide();
    EXPECT_TRUE(forward->isEnabled()) << "tool bars and keys keep the command";
    unusable.clear();
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(forward->isEnabled()) << "asked afresh each time";

    DockTool *size = frame.tool("TextEditSizeCombo");
    for (int s : {8, 10, 12})
        size->addItem("TextSize" + QString::number(s), QString::number(s));
    size->select(2);
    QMenu *sizes = nullptr;
    for (QMenu *m : frame.findChildren<QMenu *>("TextEditSizeCombo"))
        sizes = m;
    ASSERT_TRUE(sizes);
    // One character per menu action: with sizes 8, 10 and 12 and the second chosen, this gives
    // "-x-".
    const auto ticked = [&] {
        QString out;
        for (QAction *a : sizes->actions())
            out += a->isChecked() ? u'x' : u'-';
        return out;
    };
    EXPECT_EQ(ticked(), "-x-");
    // Triggering a checkable action normally flips its tick, so choosing the item in force again
    // could leave the menu with none.
    sizes->actions()[1]->trigger(); // the ticked one again
    EXPECT_EQ(ticked(), "-x-");
    size->select(3);
    EXPECT_EQ(ticked(), "--x");
}

} // namespace

namespace {

// A restart gives the docked windows the widths they were saved with, also
// when a tab behind another was saved with the width it never had on screen.
TEST_F(DockFrameTest, DockedWindowsComeBackWithTheirSavedWidths)
{
    DockLayout layout = frame.captureLayout();
    for (DockToolWindowDef &w : layout.toolWindows) {
        if (w.area != DockArea::Right)
            continue;
        // A window that starts a pane gets 330 and one tabbed behind it gets 100. The pane has a
        // single width, so the 100 must not win.
        w.size = w.tabWith.isEmpty() ? 330 : 100;
        w.visible = true;
    }
    DockFrame restarted;
    restarted.applyLayout(layout);
    restarted.resize(1400, 900);
    restarted.show();
    // Called once the frame has its final size and is shown, so the widths are shared out of the
    // real 1400 pixels.
    restarted.restoreDockSizes();
    QList<QDockWidget *> right;
    for (DockToolWindow *w : restarted.toolWindows())
        if (restarted.mainWindow()->dockWidgetArea(w->dockWidget()) == Qt::RightDockWidgetArea)
            right << w->dockWidget();
    ASSERT_FALSE(right.isEmpty());
    // Dock widths settle while events are processed, so this waits up to five seconds for the
    // first one before measuring the rest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return right.first()->width() == 330; }, 5000)) << right.first()->width();
    // A dock behind another tab has an empty visible region and may keep any width, so it is
    // passed over.
    for (QDockWidget *d : right)
        if (d->isVisible() && !d->visibleRegion().isEmpty())
            EXPECT_EQ(d->width(), 330) << d->windowTitle().toStdString();
}

} // namespace
