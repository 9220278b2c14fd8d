#pragma once
// The installer's agreement page: a banner, the licence, the box the
// learner ticks to agree, and FINISH, BACK and Cancel. FINISH without the
// tick says why and stays on the page.
#include "setup/WizardButtons.h"

#include <QDialog>

class QCheckBox;
namespace platform {
class CExplorer1;
}

class DlgInstall3 : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kBackId = installpages::kBackId;
    static constexpr int kAgreeId = 1003;

    // `distribution` is the folder (ending in "/") that holds "Licence.htm".
    explicit DlgInstall3(const QString &distribution, QWidget *parent = nullptr);
    ~DlgInstall3() override;

    static QString mustAgreeText();

    // True after BACK ended the page; cleared when the page is shown again.
    bool wentBack() const { return m_back; }
    void onFinish();
    void OnBack();
    QCheckBox *agreeBox() const { return m_agree; }

protected:
    // A page shown again starts without its back flag.
    void showEvent(QShowEvent *event) override;


private:
    QString m_distribution;
    platform::CExplorer1 *m_banner = nullptr;
    platform::CExplorer1 *m_licence = nullptr;
    QCheckBox *m_agree = nullptr;
    bool m_back = false;
};
