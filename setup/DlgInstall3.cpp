/*
 * Builds the agreement page and decides how it ends. The constructor stacks banner, licence, tick
 * box and button row, then fills the two browser views. FINISH and BACK both end the dialog with
 * accept(), so the result code can't tell them apart and the caller has to ask wentBack() as well.
 * The tick is tested when FINISH is pressed; BACK needs none.
 */
#include "setup/DlgInstall3.h"

#include "setup/InstallRules.h"
#include "setup/WizardButtons.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/UiServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

DlgInstall3::DlgInstall3(const QString &distribution, QWidget *parent)
    : QDialog(parent), m_distribution(distribution), m_banner(new platform::CExplorer1(this)),
      m_licence(new platform::CExplorer1(this)),
      m_agree(new QCheckBox(QStringLiteral("I Agree to the Conditions Above"), this))
{
    installpages::setUpPage(*this, 145, QStringLiteral("User Agreement"), QSize(640, 520));
    m_banner->setObjectName(QStringLiteral("1021"));
    m_licence->setObjectName(QStringLiteral("1624"));
    m_agree->setObjectName(QString::number(kAgreeId));
    m_banner->setFixedHeight(90);
    m_banner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_banner);
    auto *heading = new QLabel(QStringLiteral("USER AGREEMENT - MUST BE AGREED TO BEFORE CONTINUING"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    // The stretch of 1 gives the licence the page's spare height.
    layout->addWidget(m_licence, 1);
    layout->addWidget(m_agree);

    layout->addLayout(installpages::wizardButtons(*this, QStringLiteral("FINISH INSTALL"), [this] { onFinish(); },
                                                  [this] { OnBack(); }));

    // The banner page is written beside the licence as before, but shown
    // from its text, so a read-only distribution still shows it.
    platform::saveAtomically(m_distribution + QStringLiteral("mess.htm"),
                             installrules::PageBytes(installrules::agreementBanner()));
    m_banner->ShowHtml(installrules::agreementBanner(), QUrl::fromLocalFile(m_distribution));
    m_licence->Navigate(m_distribution + QStringLiteral("Licence.htm"));
}

DlgInstall3::~DlgInstall3() = default;

QString DlgInstall3::mustAgreeText()
{
    return QStringLiteral("You have to agree to the Disclaimer, otherwise use of the software is not allowed \r\n "
                          "Please read and agree to the disclaimer or cancel out of setup of Corvanthel.");
}

void DlgInstall3::showEvent(QShowEvent *event)
{
    // Without this reset, BACK followed by a second showing and FINISH would still report
    // wentBack() as true.
    m_back = false;
    QDialog::showEvent(event);
}

void DlgInstall3::onFinish()
{
    // Returning before accept() leaves the dialog open, so the learner can tick the box and press
    // FINISH again.
    if (!m_agree->isChecked()) {
        platform::ui().messageBox(mustAgreeText());
        return;
    }
    accept();
}

void DlgInstall3::OnBack()
{
    // Set before accept(), so the flag is already right when the dialog ends.
    m_back = true;
    accept();
}
