/*
 * Checks who owns a widget that is shown in a docking frame through a host object. The frame takes
 * a host, asks it for its window and puts that window into a document, tool window or popup. A
 * card window host makes its widget with an installed factory and destroys it with itself, while
 * the dialog hosts only borrow a widget and give it back without a parent.
 */
#include "controller/CChildWnd.h"
#include "controller/CDSWnd.h"
#include "controller/CDockWnd.h"

#include "platform/docking/DockFrame.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockToolWindow.h"

#include "tests/support/BuiltInLayout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class DockedHosts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The panes and popups are looked up by name in this layout, so a failed load is fatal and
        // the test body does not run.
        ASSERT_TRUE(frame.loadLayout(testenv::builtInLayout()));
        frame.resize(900, 600);
        frame.show();
    }
    // The factory is static and outlives the fixture. Without this reset a test that counts on
    // having no factory would depend on the order of the tests.
    void TearDown() override { CChildWnd::setCardWindowFactory({}); }
    DockFrame frame;
};

TEST_F(DockedHosts, CardWindowHostOwnsItsCardWindow)
{
    CChildWnd::setCardWindowFactory([] { return std::make_unique<QLabel>("card"); });
    auto host = std::make_unique<CChildWnd>();
    // QPointer turns null when the widget is destroyed, which makes the check after host.reset()
    // possible without touching freed memory.
    QPointer<QWidget> card = host->CardWindow();
    ASSERT_TRUE(card);
    EXPECT_EQ(host->hWnd(), card.data());
    DockDocument *doc = frame.addDocument("K", "Card", host.get());
    EXPECT_TRUE(doc->subWindow()->isAncestorOf(card));

    // The host goes first (a card window closed by the program): its card
    // window dies with it and the pane is left empty, not dangling.
    host.reset();
    EXPECT_FALSE(card);
    EXPECT_EQ(doc->hostedObject(), nullptr);
    doc->close();
}

TEST_F(DockedHosts, CardWindowThatCannotBeMadeLeavesThePaneEmpty)
{
    CChildWnd host; // no factory installed
    EXPECT_EQ(host.hWnd(), nullptr);
    DockDocument *doc = frame.addDocument("K", "Card", &host);
    EXPECT_EQ(doc->hostedObject(), &host);
    doc->close();
}

TEST_F(DockedHosts, DialogHostsAttachAndDetachWithoutOwning)
{
    QLabel tree("tree");
    CDockWnd host;
    EXPECT_EQ(host.hWnd(), nullptr);
    EXPECT_TRUE(host.AttachDialog(&tree));
    EXPECT_EQ(host.Dialog(), &tree);
    DockToolWindow *pane = frame.toolWindow("KnowledgeTree");
    pane->setHostedObject(&host);
    EXPECT_TRUE(pane->dockWidget()->isAncestorOf(&tree));

    EXPECT_TRUE(host.DetachDialog());
    EXPECT_EQ(host.hWnd(), nullptr);
    // tree lives on the stack. If it were still a child of the pane, Qt would delete it along with
    // its parent.
    EXPECT_EQ(tree.parentWidget(), nullptr);
    EXPECT_TRUE(tree.isHidden());

    QLabel picker("colours");
    CDSWnd popupHost;
    EXPECT_FALSE(popupHost.InPopup());
    popupHost.AttachDialog(&picker);
    popupHost.setInPopup(true);
    DockPopup *popup = frame.popup("fPickerFillColor");
    popup->setHostedObject(&popupHost);
    EXPECT_TRUE(popup->frameWidget()->isAncestorOf(&picker));
    EXPECT_TRUE(popupHost.InPopup());
    popup->setHostedObject(nullptr);
    EXPECT_EQ(picker.parentWidget(), nullptr);
}

} // namespace
