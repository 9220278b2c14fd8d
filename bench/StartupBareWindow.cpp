// The yardstick of bench_startup: a bare Qt main window (a QMainWindow with a
// menu bar of three menus and a status bar) started as the study program is,
// that says so on standard output once it is shown and ends on SIGTERM.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    for (const char *title : {"&File", "&Edit", "&Help"}) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("&Open"));
        menu->addAction(QStringLiteral("&Close"));
    }
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1024, 700);
    window.show();
    // Said as the study program says it: on the error stream, once the
    // window has been shown and before the event loop runs.
    std::fprintf(stderr, "Bare window: the main window is shown\n");
    std::fflush(stderr);
    return QApplication::exec();
}
