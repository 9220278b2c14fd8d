/*
 * Needs the full DlgMain type to convert to and from QWidget.
 */
#include "controller/WindowSlots.h"

#include "controller/DlgMain.h"

DlgMain *WindowSlots::MainWindow() const { return static_cast<DlgMain *>(m_mainWindow.data()); }

void WindowSlots::setMainWindow(DlgMain *window) { m_mainWindow = window; }
