/*
 * Checks how the program finds its home folder, probes whether it may create folders and write
 * registry entries, and tells the user when it may not. Registry values and folders persist beyond
 * a single call, so the tests mostly use keys and fresh folders of their own and remove what would
 * disturb others. Message boxes are recorded, which lets a test check the wording as well as the
 * silence of a call. The probe takes a folder, a key, a kind number and a flag that allows the
 * notice.
 */
#include "model/FolderAccess.h"

#include "platform/system/AppPaths.h"
#include "tests/support/RecordingUiServices.h"
#include "platform/system/Registry.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::Hive;
using platform::Registry;

namespace {

// The probe also falls back to this key when it is given none, so more than one test writes here.
const QString kProgramKey = u"Software\\Tarnwickvale\\Quillarbor\\Settings"_qs;
const QString kFamilyKey = u"Software\\Tarnwickworks\\Corvanthel\\Settings"_qs;

// Shared by both notices. It ends in an open sentence, "will need to ", which each notice
// completes with its own action before the closing part.
const QString kExplanationStart =
    u"\n\n\nYour system administrator / Computer manager needs to grant\n'Administrator Privileges'\nOR\nLog on as "
    "the Administrator\n temporarily to perform\n this action.\n\nIf you are setting this up on your own home "
    "computer\nyou will not have this trouble.\n\n\nNote for the Computer Administrator:\nWhat is needed for this "
    "next step is for you to grant\n'Administrative privileges' temporarily.\nThis program will need to "_qs;
const QString kExplanationEnd =
    u"\nbefore proceeding.\nFor that they will need 'Administrator Privileges'.\n\nYou may revoke them after this "
    "process is complete\nand the user will still have a working program."_qs;

} // namespace

TEST(FolderAccess, NoticeTexts)
{
    EXPECT_EQ(folderAccessMessage(), u"Unfortunately the computer you are working with will not allow creation of "
                                     "directories where they are needed for this program to run."_qs
                                         + kExplanationStart + u"create some directories"_qs + kExplanationEnd);
    // The number passed in appears only at the very end. The probe uses it to tell its registry
    // failures apart: 1 for a missing key, 2 for a missing value, 4 for a failed write.
    EXPECT_EQ(registryAccessMessage(4), u"Unfortunately the computer you are working with will not allow registry "
                                        "entries where they are needed for this program to run."_qs
                                            + kExplanationStart + u"make some registry entries"_qs + kExplanationEnd
                                            + u"\n\nERROR NO:-  4"_qs);
}

TEST(FolderAccess, HomeDirFromRegistry)
{
    // 306 characters in all, so a fixed short buffer anywhere on the way would cut it.
    const QString longFolder = u"/opt/"_qs + QString(300, u'q') + u'/';
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, kProgramKey, u"HomeDir"_qs, longFolder));
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, kFamilyKey, u"HomeDir"_qs, u"/opt/family/"_qs));
    // The version number picks the key: 3000 and above read the program key, while 2999 reads the
    // family key.
    EXPECT_EQ(GetHomeDirFromRegistry(3007), longFolder); // longer than the 99 characters of old
    EXPECT_EQ(GetHomeDirFromRegistry(3000), longFolder);
    EXPECT_EQ(GetHomeDirFromRegistry(2999), u"/opt/family/"_qs);
    // The literal keeps its embedded null, so the stored value really is longer; the lookup must
    // stop at the null and drop "junk".
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, kProgramKey, u"HomeDir"_qs, u"/opt/q/\u0000junk"_qs));
    EXPECT_EQ(GetHomeDirFromRegistry(3007), u"/opt/q/"_qs);
    // Only the value goes from the program key, because other entries may live there, while the
    // family key is removed whole. With both gone, either version range yields an empty string.
    Registry::deleteValue(Hive::LocalMachine, kProgramKey, u"HomeDir"_qs);
    Registry::deleteKey(Hive::LocalMachine, kFamilyKey);
    EXPECT_EQ(GetHomeDirFromRegistry(3007), u""_qs);
    EXPECT_EQ(GetHomeDirFromRegistry(2930), u""_qs);
}

TEST(FolderAccess, TestWriteAccessFolderTest)
{
    platform::ScopedRecordingUi ui;
    const QString folder = testenv::freshFolder(u"access"_qs);
    const QString untouched = u"Software\\Tarnwickvale\\AccessUntouched\\Settings"_qs;
    // An empty test folder that a stopped test left goes again; one that
    // holds something, and a link of that name, stay, and the next free name
    // is used.
    QDir().mkdir(folder + u"DirForTest0"_qs);
    EXPECT_TRUE(TestWriteAccess(&folder, &untouched, 3, true));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
    QDir().mkdir(folder + u"DirForTest0"_qs);
    // The temporary file object closes at the end of the statement, leaving an empty file that is
    // enough to make the folder count as in use.
    QFile(folder + u"DirForTest0/kept"_qs).open(QIODevice::WriteOnly);
    const QString elsewhere = testenv::freshFolder(u"access-elsewhere"_qs);
    QFile::link(elsewhere, folder + u"DirForTest1"_qs);
    EXPECT_TRUE(TestWriteAccess(&folder, &untouched, 3, true));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{u"DirForTest0"_qs, u"DirForTest1"_qs}));
    EXPECT_TRUE(QFileInfo::exists(folder + u"DirForTest0/kept"_qs));
    EXPECT_TRUE(QDir(elsewhere).exists());
    // Kind 3 probes folders only, so the key passed along must not come into being.
    EXPECT_FALSE(Registry::keyExists(Hive::LocalMachine, untouched));

    const QString noFolderTest;
    EXPECT_TRUE(TestWriteAccess(&noFolderTest, &untouched, 3, true));
    EXPECT_TRUE(TestWriteAccess(nullptr, &untouched, 3, true)); // the home folder stands for drive c
    EXPECT_EQ(ui->boxCount(), 0);

    const QString missing = folder + u"no/such/folder"_qs;
    EXPECT_FALSE(TestWriteAccess(&missing, &untouched, 3, false));
    EXPECT_EQ(ui->boxCount(), 0);
    // Kind 2 would write to the registry, but the folder is tried first and its failure ends the
    // probe: one folder notice, and the key still does not exist.
    EXPECT_FALSE(TestWriteAccess(&missing, &untouched, 2, true));
    EXPECT_EQ(ui->boxTexts(), QStringList{folderAccessMessage()});
    EXPECT_FALSE(Registry::keyExists(Hive::LocalMachine, untouched));
}

TEST(FolderAccess, TestWriteAccessRegistryKinds)
{
    platform::ScopedRecordingUi ui;
    const QString empty;
    // With no key given, kind 2 writes its test value under the program key and leaves it there.
    EXPECT_TRUE(TestWriteAccess(&empty, nullptr, 2, true));
    EXPECT_EQ(Registry::readString(Hive::LocalMachine, kProgramKey, u"NameofTestWriteString"_qs),
              std::optional<QString>(u"TestWriteString"_qs));
    const QString other = u"Software\\Tarnwickvale\\AccessKinds\\Settings"_qs;
    EXPECT_TRUE(TestWriteAccess(&empty, &other, 1, true));

    const QString fresh = u"Software\\Tarnwickvale\\AccessRead\\Settings"_qs;
    // Kind 0 only reads. The three steps lead from no key (error 1), to a key without the wanted
    // value (error 2), to a key holding setupstr0, which passes.
    EXPECT_FALSE(TestWriteAccess(&empty, &fresh, 0, true));
    EXPECT_EQ(ui->lastBoxText(), registryAccessMessage(1));
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, fresh, u"other"_qs, u"1"_qs));
    EXPECT_FALSE(TestWriteAccess(&empty, &fresh, 0, true));
    EXPECT_EQ(ui->lastBoxText(), registryAccessMessage(2));
    ASSERT_TRUE(Registry::writeString(Hive::LocalMachine, fresh, u"setupstr0"_qs, u"x"_qs));
    EXPECT_TRUE(TestWriteAccess(&empty, &fresh, 0, true));

    ui->clear();
    // Kinds outside 0 to 3 fail without a notice, even though the flag asks for one.
    EXPECT_FALSE(TestWriteAccess(&empty, &fresh, 4, true));
    EXPECT_FALSE(TestWriteAccess(&empty, &fresh, -1, true));
    EXPECT_EQ(ui->boxCount(), 0);
}

TEST(FolderAccess, TestWriteAccessReportsAnUnwritableRegistry)
{
    platform::ScopedRecordingUi ui;
    // A folder where the key's settings file belongs: no write can succeed,
    // whoever runs the test.
    const QString ini = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Tarnwickvale/AccessLocked.ini"_qs;
    ASSERT_TRUE(QDir().mkpath(ini));
    const QString key = u"Software\\Tarnwickvale\\AccessLocked\\Settings"_qs;
    const QString empty;
    EXPECT_FALSE(TestWriteAccess(&empty, &key, 2, true));
    EXPECT_EQ(ui->lastBoxText(), registryAccessMessage(4));
    // Kind 1 needs a working write too. With the flag off it fails silently, so the count stays at
    // the one box from before.
    EXPECT_FALSE(TestWriteAccess(&empty, &key, 1, false));
    EXPECT_EQ(ui->boxCount(), 1);
    QDir().rmdir(ini);
}

TEST(FolderAccess, CreateDirForAllUsersMakesAPrivateFolder)
{
    platform::ScopedRecordingUi ui;
    const QString parent = testenv::freshFolder(u"alluser"_qs);
    const QString made = parent + u"temp"_qs;
    // The trailing backslash is accepted and does not become part of the folder name.
    ASSERT_TRUE(CreateDirForAllUsers(made + u'\\'));
    const QFileInfo info(made);
    EXPECT_TRUE(info.isDir());
    // The mask picks out every group and other permission, and an empty result means that only the
    // owner has access.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(ui->boxCount(), 0);

    // The backslash acts as a separator, so the parent folder is absent. Creation makes just the
    // last level and fails here, quoting the path as it was passed.
    const QString orphan = parent + u"missing\\child"_qs;
    EXPECT_FALSE(CreateDirForAllUsers(orphan));
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Failed final create Directory/Folder '%1'"_qs.arg(orphan)});
    // A folder that already exists counts as a failure as well and brings up a second box.
    EXPECT_FALSE(CreateDirForAllUsers(made));
    EXPECT_EQ(ui->boxCount(), 2);
}

TEST(FolderAccess, FindFixedDrive)
{
    platform::ScopedRecordingUi ui;
    EXPECT_EQ(FindFixedDrive('c'), QDir::homePath() + u'/');
    // Starting below the letters gives the same home folder as starting at 'c'. Only a start
    // beyond 'z' finds nothing, and then the result is empty and a box appears.
    EXPECT_EQ(FindFixedDrive(40), QDir::homePath() + u'/');
    EXPECT_EQ(ui->boxCount(), 0);
    EXPECT_EQ(FindFixedDrive('z' + 1), u""_qs);
    EXPECT_EQ(ui->boxTexts(), QStringList{u"Unable to find HardDrive to test ability to create new directories"_qs});
}
