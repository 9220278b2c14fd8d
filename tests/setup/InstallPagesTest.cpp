#include "setup/DlgInstall3.h"
#include "setup/InstallRules.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/AppPaths.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString distributionWithLicence()
{
    const QString folder = testenv::freshFolder(u"distribution"_qs);
    EXPECT_TRUE(QFile::copy(platform::AppPaths::resourceFolder() + u"Licence.htm"_qs, folder + u"Licence.htm"_qs));
    return folder;
}

QPushButton *button(QWidget &page, const char *id)
{
    QPushButton *b = page.findChild<QPushButton *>(QLatin1String(id));
    EXPECT_NE(b, nullptr) << id;
    return b;
}

} // namespace

TEST(InstallAgreementPage, FinishNeedsTheTickAndBackSaysSo)
{
    platform::ScopedRecordingUi ui;
    const QString distribution = distributionWithLicence();
    DlgInstall3 page(distribution);
    page.show();
    EXPECT_TRUE(page.findChild<platform::CExplorer1 *>(u"1624"_qs)->toPlainText().contains(u"disclaimer"_qs));
    QFile banner(distribution + u"mess.htm"_qs);
    ASSERT_TRUE(banner.open(QIODevice::ReadOnly));
    EXPECT_EQ(banner.readAll(), installrules::PageBytes(installrules::AgreementBanner()));
    EXPECT_FALSE(testenv::saveScreenshot(page, u"install-agreement"_qs).isEmpty());

    button(page, "1")->click();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall3::MustAgreeText()});
    EXPECT_TRUE(page.isVisible());
    EXPECT_NE(page.result(), QDialog::Accepted);

    page.AgreeBox()->setChecked(true);
    button(page, "1")->click();
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_FALSE(page.WentBack());

    page.show();
    button(page, "1017")->click();
    EXPECT_TRUE(page.WentBack());
    EXPECT_EQ(ui->boxCount(), 1);
}
