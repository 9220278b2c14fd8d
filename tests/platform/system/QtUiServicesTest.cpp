#include "platform/system/QtUiServices.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// The file dialogs show a file's size and date whole, as the name column
// gives way: a chapter's "81.96 KiB" is not cut to "81....KiB".
TEST(QtUiServices, FileDialogsShowEveryColumnWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile chapter(folder.filePath(QStringLiteral("Tutorial.chp")));
    ASSERT_TRUE(chapter.open(QIODevice::WriteOnly));
    chapter.write(QByteArray(83926, 'x'));
    chapter.close();
    QWidget main;
    main.setGeometry(50, 50, 800, 600);
    platform::QtUiServices ui(&main);
    ASSERT_TRUE(showActive(main));

    const auto ask = [&](const std::function<void()> &open) {
        QStringList cut;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QFileDialog *dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())); }))
                return;
            QTreeView *view = dialog->findChild<QTreeView *>();
            // A text is shown whole where its column is as wide as the item
            // asks; the columns are fitted once the dialog has laid out.
            const auto cutTexts = [&] {
                QStringList texts;
                const QModelIndex file = view->model()->index(0, 0, view->rootIndex());
                for (int column = 1; column < view->header()->count(); ++column) {
                    const QString text = file.siblingAtColumn(column).data().toString();
                    QStyleOptionViewItem option;
                    option.initFrom(view);
                    const int needed = view->itemDelegate()->sizeHint(option, file.siblingAtColumn(column)).width();
                    if (view->header()->sectionSize(column) < needed)
                        texts << text;
                }
                return texts;
            };
            // Listed once the folder is read, in a thread of Qt's own.
            const auto listed = [&] {
                QAbstractItemModel *model = view->model();
                if (model->canFetchMore(view->rootIndex()))
                    model->fetchMore(view->rootIndex());
                return model->rowCount(view->rootIndex()) > 0;
            };
            if (view && QTest::qWaitFor(listed, 20000)) {
                seen = true;
                cut = QTest::qWaitFor([&] { return cutTexts().isEmpty(); }, 2000) ? QStringList() : cutTexts();
            }
            dialog->reject();
        });
        open();
        return seen ? std::optional<QStringList>(cut) : std::nullopt;
    };
    const QString filter = QStringLiteral("Quillarbor Chapter Files (*.chp)");
    const std::optional<QStringList> cut =
        ask([&] { ui.saveFileName(QStringLiteral("New Chapter"), folder.filePath(QStringLiteral("Name")), filter); });
    // Qt's own thread lists the folder; on a crowded machine it may not
    // within the wait, which says nothing of the columns.
    if (!cut)
        GTEST_SKIP() << "the file dialog's folder listing did not arrive";
    EXPECT_EQ(*cut, QStringList());
}
