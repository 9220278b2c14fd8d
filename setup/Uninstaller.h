#pragma once
// The uninstaller, in two stages, because a running program should not
// remove the folder it runs from. The first stage (from the running program
// or from "Quillarbor Uninstall") copies the program into a private
// temporary folder and starts that copy with "UnInstall". The copy, the
// second stage, waits for every study program to end, then removes what
// the installer's manifest lists in the install folder and is still as
// installed (the folder too when nothing else is left in it), the installs
// recorded beside it, the menu and desktop entries and the file types, the
// records, and finally its own copy, in an order that lets the next
// uninstall take up one that was stopped at any moment. Whatever the
// learner added or changed stays, and so do the program's own files of the
// learner's settings and work; the last box says so.
#include <QString>
#include <QStringList>

class ProgramController;

namespace uninstall {

// How long the stages wait; tests shorten them.
struct Timing
{
    int lockWaitMs = 30000;    // for the study programs to end
    int lockPollMs = 250;
    int deleteWindowMs = 7000; // for the old program file to go
    int retryPauseMs = 1000;
    int locateTries = 4;       // for the copy to be seen
    int locatePauseMs = 500;
};

// The first stage. True when the copy was started; false after the
// learner's No (nothing changed) or a box saying what failed. Where the
// installed program is gone already (an uninstall stopped after removing
// it), the copy is of the running program, so any copy takes it up.
bool FirstStage(ProgramController &controller, const Timing &timing = {});
// The second stage, run by the copy at `ownCopy`. True when everything was
// removed (the copy and its private folder included); false when it stopped
// early, after a box, with nothing deleted unless the box says otherwise.
bool secondStage(ProgramController &controller, const QString &ownCopy, const Timing &timing = {});

// The texts of the stages.
QString firstQuestion(const QString &folder);
QString secondQuestion(const QString &folder);
QString cautionTitle();
QString stillRunningText();
QString nothingRecordedText();
QString cancelledText();
QString noManifestText(const QString &folder);
QString damagedManifestText(const QString &folder, const QString &why);
QString finishedText();
// The files left in `folder`: the names shown, and how many more there are.
QString keptText(const QString &folder, const QStringList &kept, qsizetype more);
// The program's own files of the learner's settings and work left there.
QString ownFilesKeptText(const QString &folder, const QStringList &own);
// The last box: finishedText, then keptText and ownFilesKeptText for what
// there is of each.
QString lastBoxText(const QString &folder, const QStringList &own, const QStringList &kept, qsizetype more);
// The installer's question when the learner installs into another folder
// than the recorded install's, `folder`.
QString earlierInstallQuestion(const QString &folder);

// Removes the install in `folder` as the second stage removes its files:
// only what its manifest lists and nobody changed, then the manifest, then
// the folder when it is empty. Entries and records are left to the caller.
// False, with nothing removed, when the folder is protected, a link or holds
// no readable manifest; false too when a listed file could not be removed.
bool removeInstall(const QString &folder);
// The copy `copy` of the first stage could not be started.
QString notStartedText(const QString &copy);
// How the name of the copy's private temporary folder begins.
QString copyFolderPrefix();

} // namespace uninstall
