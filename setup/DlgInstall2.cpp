/*
 * Shows the wizard's folder page and checks the folder typed into it. Next runs the text through
 * the install rules, prepares the folder on disk and only then stores the choices and accepts; any
 * refusal shows a message and leaves the page open. Back accepts as well and is told apart by a
 * flag, which is cleared each time the page is shown. The caller reads the choices after the page
 * has been accepted without Back.
 */
#include "setup/DlgInstall2.h"

#include "setup/InstallRules.h"
#include "setup/WizardButtons.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/UiServices.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Corresponds to mode 0755: the owner may do everything, others may read and enter.
constexpr QFileDevice::Permissions kFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther;
// Nobody but the owner may change what the installed program runs.
constexpr QFileDevice::Permissions kOthersWrite = QFileDevice::WriteGroup | QFileDevice::WriteOther;

} // namespace

// The proposed folder and the ticked boxes are set here and not in showEvent, so a page shown
// again after Back keeps what the user entered.
DlgInstall2::DlgInstall2(const QString &distribution, const QString &familyFolder, QWidget *parent)
    : QDialog(parent), m_distribution(distribution), m_familyFolder(familyFolder),
      m_message(new platform::CExplorer1(this)), m_folder(new QLineEdit(this)),
      m_startMenuBox(new QCheckBox(QStringLiteral("Add Start Menu Shortcuts"), this)),
      m_desktopBox(new QCheckBox(QStringLiteral("Add Desktop Shortcut"), this))
{
    installpages::setUpPage(*this, 144, QStringLiteral("Program Folder"), QSize(900, 520));
    m_message->setObjectName(QStringLiteral("1623"));
    m_folder->setObjectName(QString::number(kFolderId));
    m_startMenuBox->setObjectName(QString::number(kStartMenuId));
    m_desktopBox->setObjectName(QString::number(kDesktopId));
    // The page's picture is 400 pixels wide.
    m_message->setMinimumSize(450, 380);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *columns = new QHBoxLayout;
    columns->addWidget(m_message, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Proposed Directory to Save Program To"), this));
    right->addWidget(m_folder);
    right->addSpacing(12);
    right->addWidget(m_startMenuBox);
    right->addWidget(m_desktopBox);
    right->addStretch(1);
    columns->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(installpages::wizardButtons(*this, QStringLiteral("NEXT >>>"), [this] { OnNext(); },
                                                  [this] { OnBack(); }));

    // Written beside the picture as before, but shown from its text, so a
    // read-only distribution still shows it.
    platform::saveAtomically(m_distribution + QStringLiteral("mess.htm"),
                             installrules::PageBytes(installrules::folderPageMessage()));
    // The picture in a block of its own: inline, the view would stretch the
    // text's lines to its height.
    m_message->ShowHtml(installrules::folderPageMessage().replace(QStringLiteral("<img"), QStringLiteral("<p><img")),
                        QUrl::fromLocalFile(m_distribution));
    m_folder->setText(platform::AppPaths::defaultProgramFolder());
    m_startMenuBox->setChecked(true);
    m_desktopBox->setChecked(true);
}

DlgInstall2::~DlgInstall2() = default;

// The same page object can be run several times; without this reset, an earlier Back would still
// be reported after a later Next.
void DlgInstall2::showEvent(QShowEvent *event)
{
    m_back = false;
    QDialog::showEvent(event);
}


// Makes the folder if it is missing, or takes write access away from group and others if it
// exists, and tells the user when that fails. Missing parents are created too, but only the last
// folder is given kFolderMode.
bool DlgInstall2::prepareInstallFolder(const QString &folder)
{
    QString path = folder;
    // With a slash at the end, a path to a link is resolved to its target and the link test below
    // would miss it. "/opt/app//" becomes "/opt/app", while the length check keeps "/" itself.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QFileInfo existing(path);
    // The install goes into the folder itself, never where a link leads.
    bool ok = !existing.isSymLink();
    // mkpath alone leaves the mode to the process's umask, so it is set explicitly; failing to set
    // it counts as failure.
    if (ok && !existing.exists())
        ok = QDir().mkpath(path) && QFile::setPermissions(path, kFolderMode);
    else if (ok)
        ok = existing.isDir()
             && (!(existing.permissions() & kOthersWrite)
                 || QFile::setPermissions(path, existing.permissions() & ~kOthersWrite));
    if (!ok)
        platform::ui().messageBox(QStringLiteral("The folder \"%1\" could not be found or made, or is not a plain "
                                                 "folder. Please choose another folder.")
                                      .arg(folder),
                                  QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return ok;
}

// The members are written only after the last check, so a refused folder never reaches
// InstallFolder().
void DlgInstall2::OnNext()
{
    const installrules::FolderChoice choice = installrules::chooseFolder(m_folder->text());
    if (!choice.refusal.isEmpty()) {
        platform::ui().messageBox(choice.refusal);
        return;
    }
    // Decided by what the folder is: a link anywhere in the text leads the
    // install where the link goes, so that is the folder checked and used.
    if (const std::optional<QString> refusal = installrules::installFolderRefusal(choice.folder)) {
        platform::ui().messageBox(*refusal);
        return;
    }
    // From here on the resolved path is used, with links followed, so prepareInstallFolder's
    // refusal of links applies to the real destination and not to a link the user typed.
    const QString folder = installrules::resolvedFolder(choice.folder);
    if (!prepareInstallFolder(folder))
        return;
    if (installrules::isFamilyFolder(choice.folder, m_familyFolder)) {
        platform::ui().messageBox(installrules::familyFolderRefusal());
        return;
    }
    m_installFolder = folder;
    m_desktop = m_desktopBox->isChecked();
    m_startMenu = m_startMenuBox->isChecked();
    accept();
}

// Ends the page with the same result as Next but stores no choices; what was typed stays in the
// widgets.
void DlgInstall2::OnBack()
{
    m_back = true;
    accept();
}
