#include "platform/system/QtUiServices.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Shows `w` and waits until it is the active window.
bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 20000);
}

} // namespace

// A box belongs to the window that asked for it: over a tool window it is
// the tool window's, so closing it hands the activation back there and the
// main window is not raised over the tool window.
TEST(QtUiServices, ABoxBelongsToTheWindowThatAskedNotToTheMainWindow)
{
    QWidget main;
    main.setGeometry(50, 50, 800, 600);
    platform::QtUiServices ui(&main);
    ASSERT_TRUE(showActive(main));
    EXPECT_EQ(ui.owner(), &main);

    QDialog results(&main, Qt::Window);
    results.setGeometry(120, 120, 400, 300);
    ASSERT_TRUE(showActive(results));
    EXPECT_EQ(QApplication::activeWindow(), &results);
    EXPECT_EQ(ui.owner(), &results);
    // The box really shown is a child of the asking window, transient for it.
    QPointer<QWidget> shownParent;
    QWindow *shownTransient = nullptr;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QWidget *box = QApplication::activeModalWidget();
        shownParent = box->parentWidget();
        shownTransient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        box->close();
    });
    ui.message(QStringLiteral("Possible Values 1 to 100"));
    EXPECT_EQ(shownParent.data(), &results);
    EXPECT_EQ(shownTransient, results.windowHandle());

    // A modal dialog open: its boxes are its own.
    QDialog shift(&results);
    shift.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shift));
    EXPECT_EQ(ui.owner(), &shift);
    shift.close();

    // No window of the program active: the owner given.
    results.hide();
    main.hide();
    QApplication::processEvents();
    QTRY_VERIFY(QApplication::activeWindow() == nullptr);
    EXPECT_EQ(ui.owner(), &main);
}
