#pragma once
// What the main window needs from the program controller, in one place: the
// program folder, the few settings of the start and close paths, the mode,
// the request queue, the main window pointer, the study timer's break, the
// next due test and the notices. CStudyApp hands the main window the
// implementation in force; the dispatcher, the executor and the panes work on
// the controller itself, which the main window is given beside these.
#include "controller/StartupRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;
class WindowSlots;

class MainWindowServices
{
public:
    virtual ~MainWindowServices();

    // The program folder, ending in "/".
    virtual QString ProgramFolder() const = 0;

    // Settings.
    virtual bool SplashScreen() const = 0;
    virtual int StartupLoadOption() const = 0;
    virtual void setStartupLoadOption(int option) = 0;
    virtual startup::WinRect mainWindowRect() const = 0;
    virtual void setMainWindowRect(const startup::WinRect &rect) = 0;
    // Oldest first.
    virtual QStringList RecentFiles() const = 0;
    virtual QString NewIdeaFontFace() const = 0;
    virtual int newIdeaTextSize() const = 0;
    // ShowTutorialAtStartupTF: ask about the tutorial at the next start.
    virtual bool ShowTutorialAtStartupTF() const = 0;
    virtual void setShowTutorialAtStartupTF(bool show) = 0;

    // The global mode (1 navigation ... 6 define hyperlink).
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;

    // Appends a request to the controller's queue.
    virtual void SendRequest(const QString &request) = 0;

    // The main window's slots while it runs (null when it is gone).
    virtual void setWindowSlots(const WindowSlots *slots) = 0;
    // The study timer's next break reminder, one interval from now.
    virtual void ScheduleNextBreak() = 0;
    // Makes the next-due choice afresh; true when it is overdue.
    virtual bool FindNextDueItem() = 0;
    // Milliseconds since the program itself last changed a tool-bar combo.
    virtual std::int64_t MsSinceComboChange() const = 0;

    // A notice that closes by itself after `ms`; one or two modal boxes.
    virtual void ShowMessage(const QString &text, int ms) = 0;
    virtual void ShowMessageBoxes(const QString &text, const QString &detail) = 0;
};
