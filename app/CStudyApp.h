#pragma once
// The study program's start: the command line, the program controller with
// its settings, the main window and its run, and the save at the end. The
// end of the desktop session and the signals SIGTERM, SIGINT and SIGHUP take
// the main window's close path, so an ended session saves like a close.
#include <QStringList>

class ProgramUiServices;

namespace startup {
struct CommandLine;
}

class CStudyApp
{
public:
    // `arguments` as the program received them, the program first.
    explicit CStudyApp(const QStringList &arguments);
    ~CStudyApp();

    // Runs the whole program inside the QApplication that exists; gives the
    // process's exit code: 0 after a normal close, non-zero when start-up
    // could not go on.
    int InitInstance();

private:
    // "install": the installer from the folder of this program; 0 when it
    // installed everything.
    int runInstaller(ProgramUiServices &ui);
    // "uninstall": the first stage in the installed program, the second in
    // the uninstaller's copy; 0 when its stage succeeded.
    int runUninstaller(ProgramUiServices &ui);
    // Another copy holds the program folder `folder`: hands it this start
    // (brings it forward with the chapter or layout of `command`) through
    // the messages of `runningCopy`, and gives 0 once it accepted every
    // message; it answers on receipt, so a box it shows meanwhile does not
    // hold this copy up. When it refuses, or gives no answer within
    // kRunningCopyAnswerMs, a box says so and the result is 1; a request it
    // was not told to carry out is never carried out there. Nothing of the
    // program folder is read or written.
    static int handOverToRunningCopy(const QString &folder, const QString &runningCopy,
                                     const startup::CommandLine &command);

    // The box that says what runs without the single-instance lock
    // (`lockError` not empty) or without program messages (`messagesError`
    // not empty), each naming why and what is affected; empty when both
    // are there.
    static QString runtimeNotice(const QString &lockError, const QString &messagesError);

    static constexpr int kRunningCopyAnswerMs = 5000;
    static constexpr int kRunningCopyPollMs = 50;

    QStringList m_arguments;
};
