/*
 * Turns the command line into options and runs the player window on them.
 */
#include "player/CFlickviewApp.h"

#include "player/DlgFlickview.h"
#include "player/FlickviewOptions.h"

CFlickviewApp::CFlickviewApp(const QStringList &arguments) : m_arguments(arguments) {}

int CFlickviewApp::InitInstance()
{
    // The first argument is the program's own name, not a switch.
    DlgFlickview window(FlickviewOptions::fromArguments(m_arguments.mid(1)));
    // Has to come before exec, which blocks until the window closes.
    window.OnInitDialog();
    window.exec();
    return 0;
}
