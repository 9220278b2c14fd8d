/*
 * Installs the Qt user interface services for the length of the run, and enters the event loop
 * only when the capture window has a chapter.
 */
#include "capture/CPickwellApp.h"

#include "capture/DlgPickwell.h"
#include "model/CapturedCardFile.h"
#include "platform/system/QtUiServices.h"
#include "platform/system/UiServices.h"

#include <QApplication>

int CPickwellApp::InitInstance(const QStringList &arguments)
{
    platform::QtUiServices ui;
    platform::UiServices::setInstance(&ui);
    // Locals are destroyed in reverse order: the window, then this, then ui. So the services
    // outlast the window, and the shared pointer is cleared before ui is gone.
    struct Unset
    {
        ~Unset() { platform::UiServices::setInstance(nullptr); }
    } unset;
    // A path split at its spaces is put together again: "My" and "Cells.chp" become "My
    // Cells.chp".
    const QString chapter = arguments.join(QLatin1Char(' ')).trimmed();
    DlgPickwell window(chapter, capturedcard::handOverPath());
    if (window.ChapterPath().isEmpty()) {
        // Started on its own: the learner names the chapter, or the tool ends.
        window.OnOpenChapter();
        if (window.ChapterPath().isEmpty())
            return 0;
    }
    window.show();
    return QApplication::exec();
}
