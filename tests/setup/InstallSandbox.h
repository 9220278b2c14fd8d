#pragma once
// A user of their own for the installer and uninstaller tests: HOME,
// XDG_DATA_HOME and XDG_CONFIG_HOME point at a fresh folder (with a desktop
// folder) for the test's lifetime, the installer's registry records are
// cleared, and a distribution folder holds stand-ins of the three programs
// and the files the installer shows and copies.
#include "controller/ProgramController.h"
#include "controller/SettingsFile.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"
#include "platform/system/SoundLibrary.h"
#include "setup/DlgInstall.h"
#include "setup/DlgInstall2.h"
#include "setup/DlgInstall3.h"
#include "setup/ShellRegistration.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace installtest {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using testenv::writeFile;

constexpr QFileDevice::Permissions kProgramMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther;

// Every file and folder under `root` with its size, for "nothing changed".
inline QStringList snapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path.mid(root.size()) + u' ' + QString::number(QFileInfo(path).size());
    }
    entries.sort();
    return entries;
}

// Every file under `root` with its bytes (a link as where it leads), for
// "byte for byte as before".
inline QMap<QString, QByteArray> contents(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        files.insert(path.mid(root.size()), info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                                            : info.isDir()   ? QByteArray("<folder>")
                                                             : readAll(path));
    }
    return files;
}

// An "mcf.ini" in `folder` that says it was written by `version`, with the
// tutorial offer off and a study total to recognise it by.
inline void writeSettingsOfVersion(const QString &folder, int version, int tipNumber)
{
    ProgramSettings settings;
    settings.data.ShowTutorialAtStartupTF = false;
    settings.data.TipNumber = std::uint32_t(tipNumber);
    QString text = SettingsFile::Write(settings);
    text.replace(u"<VersionNoOfInstanceData>3007<"_qs, u"<VersionNoOfInstanceData>"_qs + QString::number(version) + u'<');
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    writeFile(folder + SettingsFile::FileName(), bytes);
}

inline ProgramSettings readSettings(const QString &folder)
{
    ProgramSettings settings;
    EXPECT_EQ(SettingsFile::Load(folder + SettingsFile::FileName(), settings), SettingsFile::Status::Loaded);
    return settings;
}

struct Sandbox : ::testing::Test
{
    QString home;
    QString distribution;
    QMap<QByteArray, QByteArray> before;
    platform::ScopedRecordingUi ui;
    platform::ScopedRecordingShell shell;

    void SetUp() override
    {
        home = testenv::freshFolder(u"sandbox"_qs) + u"user/"_qs;
        // A temporary folder of its own too: the uninstaller clears copies
        // of its shape there, and another run's must not be among them.
        for (const auto &[name, sub] : {std::pair{"HOME", ""}, std::pair{"XDG_DATA_HOME", ".local/share"},
                                        std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"TMPDIR", ".tmp"}}) {
            before[name] = qgetenv(name);
            QDir().mkpath(home + QLatin1String(sub));
            qputenv(name, QFile::encodeName(home + QLatin1String(sub)));
        }
        QDir().mkpath(home + u"Desktop"_qs);
        clearRecords();
        distribution = testenv::freshFolder(u"distribution folder"_qs);
        for (const char *program : {"Quillarbor", "Flickview", "QuillarborFloater2"})
            writeFile(distribution + QLatin1String(program), QByteArray("#!/bin/sh\n# ") + program + "\n",
                      kProgramMode);
        for (const char *page : {"Licence.htm", "Quillarbor_Tutorial.htm"})
            writeFile(distribution + QLatin1String(page), readAll(platform::AppPaths::resourceFolder() + QLatin1String(page)));
        for (const char *picture : {"sans22.JPG", "ContinuousFeedback.png", "Quillarbor.png"})
            writeFile(distribution + QLatin1String(picture), readAll(platform::AppPaths::resourceFolder() + QLatin1String(picture)));
        writeFile(distribution + platform::soundlibrary::fileName(), "shipped sound library");
        writeFile(distribution + u"TempIdeas.ocx"_qs, "shipped template ideas");
        writeFile(distribution + u"Hole.bmp"_qs, "BM wormhole");
        writeFile(distribution + u"readme.txt"_qs, "not installed");
        writeFile(distribution + u"Tutorial_Layout.qlx"_qs, "shipped tutorial layout");
        writeFile(distribution + u"Hands_On_Tutorial.chp"_qs, "shipped tutorial, never scheduled");
        writeFile(distribution + u"resources/Hands_On_Tutorial.chp"_qs, "shipped tutorial, never scheduled");
    }

    // The learner's home as links reach it: `up` in the home to its parent,
    // `lnk` in the home to the home itself, and `homelink` beside the home
    // to it.
    struct LinkedHome
    {
        QString folder; // the home, without its last "/"
        QString parent;
        QString name;
    };
    void linkAroundHome(LinkedHome &linked) const
    {
        linked.folder = QDir::cleanPath(home);
        linked.parent = QFileInfo(linked.folder).path();
        linked.name = QFileInfo(linked.folder).fileName();
        ASSERT_TRUE(QFile::link(linked.parent, home + u"up"_qs));
        ASSERT_TRUE(QFile::link(linked.folder, home + u"lnk"_qs));
        ASSERT_TRUE(QFile::link(linked.folder, linked.parent + u"/homelink"_qs));
    }

    void TearDown() override
    {
        clearRecords();
        for (auto it = before.begin(); it != before.end(); ++it)
            qputenv(it.key().constData(), it.value());
    }

    static void clearRecords()
    {
        for (const char *key : {"Software\\Tarnwickvale\\Quillarbor", "Software\\Tarnwickworks\\Corvanthel"})
            platform::Registry::deleteKey(platform::Hive::LocalMachine, QLatin1String(key));
        platform::Registry::deleteKey(platform::Hive::LocalMachine, uninstallKey());
        platform::Registry::deleteKey(platform::Hive::LocalMachine, oldUninstallKey());
    }

    // Beside the default folder, with a blank in its name.
    QString installFolder() const { return home + u".local/share/Tarnwickvale/Quillarbor Study/"_qs; }
    QString applications() const { return home + u".local/share/applications/"_qs; }
    QString desktopLauncher() const { return home + u"Desktop/"_qs + menuEntryId(); }

    // Answers the folder page with `folder` and the two boxes, and the
    // agreement page with the tick and FINISH.
    DlgInstall::PageRunner answerPages(QString folder, bool startMenu = true, bool desktop = true)
    {
        return [folder, startMenu, desktop](QDialog &page) {
            page.setResult(QDialog::Rejected);
            page.show();
            if (auto *folderPage = qobject_cast<DlgInstall2 *>(&page)) {
                folderPage->folderEdit()->setText(folder);
                folderPage->startMenuBox()->setChecked(startMenu);
                folderPage->desktopBox()->setChecked(desktop);
            } else if (auto *agreement = qobject_cast<DlgInstall3 *>(&page)) {
                agreement->agreeBox()->setChecked(true);
            }
            page.findChild<QPushButton *>(u"1"_qs)->click();
            page.hide();
            return page.result();
        };
    }

    // One whole install into installFolder(); gives RunInstall's result.
    bool install(bool startMenu = true, bool desktop = true) { return installInto(installFolder(), startMenu, desktop); }
    // The same with `typed` in the folder page's edit.
    bool installInto(const QString &typed, bool startMenu = true, bool desktop = true)
    {
        ProgramController controller(distribution);
        DlgInstall installer(controller, distribution);
        installer.setPageRunner(answerPages(typed, startMenu, desktop));
        installer.findPreviousInstallations();
        const bool result = installer.RunInstall();
        controller.Shutdown();
        return result;
    }
};

// desktop-file-validate's verdict: empty when the entry is accepted.
inline std::string validationErrors(const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"desktop-file-validate"_qs, {path});
    if (!p.waitForFinished(30000))
        return "desktop-file-validate did not finish";
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitCode() != 0 || out.contains(u"error:"_qs))
        return out.isEmpty() ? "exit code " + std::to_string(p.exitCode()) : out.toStdString();
    return std::string();
}

} // namespace installtest
