#include "controller/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

// SIGTERM while a box is up (before the main window exists, a box's loop is
// all that runs) reaches the handler, which closes the boxes, nested ones
// too, so each modal loop returns and the program can take its close path.
TEST(TerminationSignals, ASignalDuringABoxClosesItSoItsLoopReturns)
{
    int calls = 0;
    TerminationSignals signals([&] {
        ++calls;
        TerminationSignals::closeModalDialogs();
    });
    const struct
    {
        const char *what;
        std::function<void()> show;
    } cases[] = {
        {"a box with OK", [] { QMessageBox(QMessageBox::Warning, "Quillarbor", "Failed to Load Layout").exec(); }},
        {"a question",
         [] { QMessageBox(QMessageBox::Question, "Quillarbor", "Save?", QMessageBox::Yes | QMessageBox::No).exec(); }},
        {"a dialog", [] { QDialog().exec(); }},
        {"a box over a dialog",
         [] {
             QDialog outer;
             QTimer::singleShot(0, &outer, [&outer] {
                 QMessageBox(QMessageBox::Information, "Quillarbor", "inner", QMessageBox::Ok, &outer).exec();
             });
             outer.exec();
         }},
    };
    for (const auto &c : cases) {
        calls = 0;
        bool timedOut = false;
        // The signal once the box is up; a generous cap in case it never closes.
        QTimer::singleShot(100, [] { ::raise(SIGTERM); });
        QTimer cap;
        cap.setSingleShot(true);
        QObject::connect(&cap, &QTimer::timeout, [&] {
            timedOut = true;
            TerminationSignals::closeModalDialogs();
        });
        cap.start(30000);
        c.show();
        EXPECT_FALSE(timedOut) << c.what;
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}
