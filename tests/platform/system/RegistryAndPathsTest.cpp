/*
 * Writes registry-style keys and values, reads them back through both hives, and checks the ini
 * files and folders that result. Both hives write to the user's own file; they differ in reading,
 * where the machine hive looks at the system scope first. The folder test builds on this, since
 * the program folder comes from an environment variable, else a recorded registry value, else a
 * default under the home folder. The tests share one process environment and configuration folder.
 */
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

TEST(Registry, StoresValuesUnderTheKeyPath)
{
    // The vendor and program parts of the key name the file, TestVendor/TestApp.ini, and what
    // follows them becomes the group inside it.
    const QString key = "Software\\TestVendor\\TestApp\\Settings\\Sub";
    EXPECT_FALSE(Registry::readString(Hive::CurrentUser, key, "Name"));
    ASSERT_TRUE(Registry::writeString(Hive::CurrentUser, key, "Name", "a&b \"c\""));
    // The number is above 2147483647, so a trip through a signed 32-bit value would show.
    ASSERT_TRUE(Registry::writeDword(Hive::LocalMachine, key, "Count", 4000000000u));
    EXPECT_EQ(Registry::readString(Hive::CurrentUser, key, "Name"), "a&b \"c\"");
    EXPECT_EQ(Registry::readDword(Hive::LocalMachine, key, "Count"), 4000000000u);
    EXPECT_TRUE(Registry::keyExists(Hive::CurrentUser, "Software\\TestVendor\\TestApp\\Settings"));
    EXPECT_EQ(Registry::subKeyNames(Hive::CurrentUser, "Software\\TestVendor\\TestApp\\Settings"),
              QStringList({"Sub"}));
    // Count was written through the other hive and is still listed here, because both write one
    // file. The sort keeps the check free of the order the names come in.
    QStringList names = Registry::valueNames(Hive::CurrentUser, key);
    names.sort();
    EXPECT_EQ(names, QStringList({"Count", "Name"}));

    // The file lives under the test's XDG_CONFIG_HOME, never the real home.
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/TestVendor/TestApp.ini"));

    EXPECT_TRUE(Registry::deleteValue(Hive::CurrentUser, key, "Name"));
    EXPECT_FALSE(Registry::readString(Hive::CurrentUser, key, "Name"));
    // Sub still holds Count, so deleting the parent must take a filled subkey with it.
    EXPECT_TRUE(Registry::deleteKey(Hive::CurrentUser, "Software\\TestVendor\\TestApp\\Settings"));
    EXPECT_FALSE(Registry::keyExists(Hive::CurrentUser, key));
}

TEST(Registry, AValueWrittenAgainLeavesTheFileAsItWas)
{
    const QString key = "Software\\TestVendor\\Again\\Settings";
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + "/TestVendor/Again.ini";
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, key, "Probe", "1"));
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &before), 0);
    // The same value again: no save, so the file is the very one (a save
    // puts a new file in its place).
    EXPECT_TRUE(Registry::writeString(Hive::LocalMachine, key, "Probe", "1"));
    struct stat same {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino);
    // Another value is written.
    EXPECT_TRUE(Registry::writeString(Hive::LocalMachine, key, "Probe", "2"));
    EXPECT_EQ(Registry::readString(Hive::LocalMachine, key, "Probe"), "2");
    struct stat changed {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &changed), 0);
    EXPECT_NE(changed.st_ino, before.st_ino);
}

TEST(Registry, LocalMachineReadsTheSystemScopeFirst)
{
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    QDir().mkpath(dirs + "/SysVendor");
    {
        // QSettings writes its file at the latest when destroyed, so the inner block puts the
        // value on disk before Registry reads it.
        QSettings system(dirs + "/SysVendor/SysApp.ini", QSettings::IniFormat);
        system.setValue("Settings/HomeDir", "/opt/system");
    }
    const QString key = "Software\\SysVendor\\SysApp\\Settings";
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, key, "HomeDir", "/home/user"));
    // The system's value hides the one just written, which only the user hive gives back.
    EXPECT_EQ(Registry::readString(Hive::LocalMachine, key, "HomeDir"), "/opt/system");
    EXPECT_EQ(Registry::readString(Hive::CurrentUser, key, "HomeDir"), "/home/user");
    Registry::deleteKey(Hive::CurrentUser, key);
}

TEST(AppPaths, Folders)
{
    const QString home = qEnvironmentVariable("QUILLARBOR_HOME");
    EXPECT_EQ(AppPaths::programFolder(), QDir::cleanPath(home) + "/");
    EXPECT_EQ(AppPaths::tempFolder(), QDir::cleanPath(home) + "/temp/");
    EXPECT_TRUE(QFileInfo(AppPaths::tempFolder()).isDir());
    EXPECT_TRUE(AppPaths::resourceFolder().endsWith("/"));

    // Without QUILLARBOR_HOME: the folder the installer recorded, else the XDG default.
    qunsetenv("QUILLARBOR_HOME");
    // The folder name ends in a slash already, as the exact comparison below needs.
    const QString recorded = testenv::freshFolder("recorded");
    Registry::writeString(Hive::LocalMachine, AppPaths::homeDirKey(), AppPaths::homeDirValue(), recorded);
    EXPECT_EQ(AppPaths::programFolder(), recorded);
    Registry::deleteValue(Hive::LocalMachine, AppPaths::homeDirKey(), AppPaths::homeDirValue());
    EXPECT_EQ(AppPaths::programFolder(), QDir::homePath() + "/.local/share/Tarnwickvale/Quillarbor/");
    EXPECT_TRUE(QDir::homePath().startsWith(testenv::home()));
    // Later tests in this process read the variable again, so it has to come back.
    qputenv("QUILLARBOR_HOME", home.toLocal8Bit());

    EXPECT_TRUE(AppPaths::exe("Flickview.exe").endsWith("Flickview"));
    EXPECT_FALSE(AppPaths::exe("QuillarborFloater2.exe").endsWith(".exe"));
}
