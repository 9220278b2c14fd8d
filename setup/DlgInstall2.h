#pragma once
// The installer's folder page: a few words on what the program does, the
// folder to install into, and whether to add menu entries and a desktop
// launcher. NEXT checks the folder, makes it when missing and ends the page;
// a folder it refuses keeps the learner on the page with a box saying why.
#include "setup/WizardButtons.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
namespace platform {
class CExplorer1;
}

class DlgInstall2 : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFolderId = 1019;
    static constexpr int kStartMenuId = 1022;
    static constexpr int kDesktopId = 1004;
    static constexpr int kBackId = installpages::kBackId;

    // `distribution` is the folder (ending in "/") that holds the page's
    // picture; `familyFolder` the older family's folder, which may not be
    // installed over (empty when there is none).
    DlgInstall2(const QString &distribution, const QString &familyFolder, QWidget *parent = nullptr);
    ~DlgInstall2() override;

    // What NEXT accepted: the folder ending in "/" and the two choices.
    QString InstallFolder() const { return m_installFolder; }
    bool startMenuShortcuts() const { return m_startMenu; }
    bool desktopShortcut() const { return m_desktop; }
    bool wentBack() const { return m_back; }

    QLineEdit *folderEdit() const { return m_folder; }
    QCheckBox *startMenuBox() const { return m_startMenuBox; }
    QCheckBox *desktopBox() const { return m_desktopBox; }
    void OnNext();
    void OnBack();

    // Makes the install folder when missing, open to read for everyone and
    // writable by its owner only; an existing folder loses the write access
    // of its group and of others. False (after a box) when it cannot be made, or when a
    // symbolic link or a file stands in its place.
    static bool prepareInstallFolder(const QString &folder);

protected:
    // A page shown again starts without its back flag.
    void showEvent(QShowEvent *event) override;


private:
    QString m_distribution;
    QString m_familyFolder;
    platform::CExplorer1 *m_message = nullptr;
    QLineEdit *m_folder = nullptr;
    QCheckBox *m_startMenuBox = nullptr;
    QCheckBox *m_desktopBox = nullptr;
    QString m_installFolder;
    bool m_startMenu = true;
    bool m_desktop = true;
    bool m_back = false;
};
