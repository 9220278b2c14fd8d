/*
 * Drives the installer's agreement and folder pages as a user would, ticking boxes, typing folders
 * and clicking buttons found by object name. A temporary distribution folder supplies the files,
 * and a page leaves its mess.htm there, which is compared byte for byte with the text from
 * installrules. Message boxes are read back through the recording UI, so a refusal is judged by
 * its box together with the dialog result. One folder page serves a whole table of typed folders,
 * so its result and the recorded boxes are reset for each.
 */
#include "setup/DlgInstall2.h"
#include "setup/DlgInstall3.h"
#include "setup/InstallRules.h"

#include "platform/browser/CExplorer1.h"
#include "platform/system/AppPaths.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString distributionWithLicence()
{
    const QString folder = testenv::freshFolder(u"distribution"_qs);
    for (const QString &name : {u"Licence.htm"_qs, u"ContinuousFeedback.png"_qs, u"sans22.JPG"_qs})
        EXPECT_TRUE(QFile::copy(platform::AppPaths::resourceFolder() + name, folder + name)) << name.toStdString();
    return folder;
}

// The ids are Qt object names such as "1" and "1017", so the pages must keep those names for the
// clicks to reach their buttons.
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
    // The helper copies three files and mess.htm is not among them, so finding it here shows that
    // the page wrote it.
    QFile banner(distribution + u"mess.htm"_qs);
    ASSERT_TRUE(banner.open(QIODevice::ReadOnly));
    EXPECT_EQ(banner.readAll(), installrules::PageBytes(installrules::agreementBanner()));
    EXPECT_FALSE(testenv::saveScreenshot(page, u"install-agreement"_qs).isEmpty());

    button(page, "1")->click();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgInstall3::mustAgreeText()});
    EXPECT_TRUE(page.isVisible());
    EXPECT_NE(page.result(), QDialog::Accepted);

    page.agreeBox()->setChecked(true);
    button(page, "1")->click();
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_FALSE(page.wentBack());

    // The same page is shown again after being accepted. The box count stays at 1, so neither the
    // accepted click nor going back raised a second message.
    page.show();
    button(page, "1017")->click();
    EXPECT_TRUE(page.wentBack());
    EXPECT_EQ(ui->boxCount(), 1);
}

TEST(InstallFolderPage, ProposesTheDefaultFolderAndAcceptsOnlyAPlainFolderOfOurOwn)
{
    platform::ScopedRecordingUi ui;
    const QString distribution = distributionWithLicence();
    const QString root = testenv::freshFolder(u"folders"_qs);
    const QString family = root + u"Family/"_qs;
    DlgInstall2 page(distribution, family);
    page.show();
    EXPECT_EQ(page.folderEdit()->text(), platform::AppPaths::defaultProgramFolder());
    EXPECT_TRUE(page.folderEdit()->text().startsWith(QDir::homePath() + u"/.local/share/Tarnwickvale/Quillarbor"_qs));
    EXPECT_TRUE(page.startMenuBox()->isChecked());
    EXPECT_TRUE(page.desktopBox()->isChecked());
    QFile mess(distribution + u"mess.htm"_qs);
    ASSERT_TRUE(mess.open(QIODevice::ReadOnly));
    EXPECT_EQ(mess.readAll(), installrules::PageBytes(installrules::folderPageMessage()));
    EXPECT_FALSE(testenv::saveScreenshot(page, u"install-folder"_qs).isEmpty());

    const QString outside = testenv::freshFolder(u"outside"_qs);
    // cleanPath drops the trailing slash, giving the link a plain folder path as its target.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(outside), root + u"link"_qs));
    const QString full = testenv::freshFolder(u"full"_qs);
    QFile note(full + u"note.txt"_qs);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    ASSERT_TRUE(QFile::link(QDir::cleanPath(full), root + u"link-full"_qs));
    ASSERT_TRUE(QDir().mkpath(root + u"shared"_qs));
    // Starts with every permission bit set, so the check in the loop proves that accepting an
    // existing folder tightens it: 0x7777 must become 0x7755, with write access gone for group and
    // others.
    QFile::setPermissions(root + u"shared"_qs, QFileDevice::Permissions(0x7777));
    // Created empty, so its refusal can only come from being the family folder and not from files
    // inside it.
    ASSERT_TRUE(QDir().mkpath(family));
    const struct
    {
        QString typed;
        bool accepted;
    } cases[] = {
        {u"/ab/c"_qs, false},           // too short
        {u"relative/folder"_qs, false}, // not a whole path
        {u"/usr/local/quillarbor"_qs, false}, // the system's
        {QDir::homePath() + u'/', false},     // the home folder itself
        {root + u"link"_qs, true},      // a link is followed: the install goes where it leads
        {root + u"link-full"_qs, false}, // and that folder holds files of someone else's
        {family, false},                // the older family's folder, exactly
        {root + u"family"_qs, true},    // another letter case is another folder
        {root + u"new/deeper"_qs, true},
        {root + u"shared/"_qs, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui->clear();
        page.show();
        // Without this, an Accepted left by the previous case would pass for this one's result.
        page.setResult(QDialog::Rejected);
        page.folderEdit()->setText(c.typed);
        // Only the desktop box is cleared, so a mix-up of the two shortcut getters would show.
        page.desktopBox()->setChecked(false);
        page.findChild<QPushButton *>(u"1"_qs)->click();
        EXPECT_EQ(page.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(ui->boxCount(), c.accepted ? 0 : 1);
        if (!c.accepted)
            continue;
        // The expected folder is built from the typed text with a slash added and links resolved,
        // so root + "link" is expected to come back as the folder it leads to.
        const QString folder = installrules::resolvedFolder(c.typed.endsWith(u'/') ? c.typed : c.typed + u'/');
        EXPECT_EQ(page.InstallFolder(), folder);
        EXPECT_FALSE(page.desktopShortcut());
        EXPECT_TRUE(page.startMenuShortcuts());
        // Readable by all, writable by its owner only.
        EXPECT_EQ(QFileInfo(folder).permissions() & QFileDevice::Permissions(0x7777),
                  QFileDevice::Permissions(0x7555) | QFileDevice::WriteUser);
    }
    // Accepting the link chose this folder but must not have put anything in it; the page settles
    // the folder and copies nothing.
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_EQ(QDir(full).entryList(QDir::Files), QStringList{u"note.txt"_qs});
    EXPECT_EQ(ui->boxTexts(), QStringList()); // the last case's
}
