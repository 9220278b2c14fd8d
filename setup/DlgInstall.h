#pragma once
// The installer: a background filling the primary screen, and on it, from
// one timer tick, the install sequence with its two wizard pages (the folder
// page and the agreement page). It installs for the user only: the program
// files go into the folder the learner chose (by default under
// ~/.local/share), the menu entries, desktop launcher and file types under
// the user's own XDG folders, the HomeDir record into the user's registry
// stand-in; no step needs root.
#include "setup/ProgramFilesCopy.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class ProgramController;
class DlgInstall2;
class DlgInstall3;
namespace platform {
class CExplorer1;
}

class DlgInstall : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kInstallTimerId = 9123;

    // `distribution` is the folder (ending in "/") the installer was started
    // from, holding every file it installs. The controller's settings are
    // what the install writes into the new folder.
    DlgInstall(ProgramController &controller, const QString &distribution, QWidget *parent = nullptr);
    ~DlgInstall() override;

    // How a wizard page is shown and answered: exec() in the program; tests
    // answer the page and give its result.
    using PageRunner = std::function<int(QDialog &page)>;
    void setPageRunner(PageRunner runner) { m_runPage = std::move(runner); }
    // Told of each file's copy steps (tests stop the install there).
    void setCopyObserver(installcopy::CopyObserver observe) { m_observeCopy = std::move(observe); }

    // Fills the primary screen with the background page, looks up earlier
    // installations and starts the install timer.
    void OnInitDialog();
    // The earlier installation (its folder and the version of its settings)
    // and the older family's folder, from the registry stand-in.
    void findPreviousInstallations();
    // The whole install sequence; true when everything was registered.
    bool RunInstall();
    bool WriteBackgroundPage();
    bool CopyProgramFiles();
    bool RegisterShellItems();
    bool LaunchTutorialPlayer();

    QString InstallFolder() const { return m_installFolder; }
    int previousVersion() const { return m_previousVersion; }

    // The texts of the sequence's own boxes.
    static QString closedCopiesQuestion();
    static QString closedCopiesTitle();
    static QString completionText();
    static QString completionTitle();
    static QString homeDirFailure();
    // The page and title the tutorial player starts on.
    static QString tutorialPage();
    static QString tutorialTitle();

    // When the recorded install is in another folder than the chosen one,
    // asks whether to uninstall it first (Yes) or keep both recorded (No);
    // false on Cancel, when the install stops with nothing done.
    bool settleEarlierInstall();
    // The chosen folder's own settings, when it holds any, are the ones the
    // install writes back.
    void takeFolderSettings();

private:
    void onInstallTimer();

    ProgramController &m_controller;
    QString m_distribution;
    platform::CExplorer1 *m_background = nullptr;
    QTimer m_installTimer;
    PageRunner m_runPage;
    installcopy::CopyObserver m_observeCopy;
    QString m_installFolder;
    bool m_desktop = true;
    bool m_startMenu = true;
    QString m_familyFolder;
    QString m_previousFolder;
    int m_previousVersion = 0;
    bool m_keepSettingsFile = false; // the folder's settings file could not be read: left as it is
};

// Runs the installer modally from `distribution` (ending in "/"); true when
// it ended with everything installed and registered.
bool InstallEntry(ProgramController &controller, const QString &distribution);
