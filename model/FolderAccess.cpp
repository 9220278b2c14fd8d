/*
 * Tests whether folders can be created and registry values read or written, and explains a refusal
 * in a box. TestWriteAccess runs the folder test first and goes on to the registry only when that
 * has passed; the registry test then gives the number shown in the notice. The folder test removes
 * the folder it made, while the registry tests leave their test value in place. Apart from the
 * tests, the code looks up the home folder in the registry and creates single folders.
 */
#include "model/FolderAccess.h"

#include "model/SystemUtils.h"

#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kFamilyKey = QStringLiteral("Software\\Tarnwickworks\\Corvanthel\\Settings");
const QString kTestValueName = QStringLiteral("NameofTestWriteString");
const QString kTestValue = QStringLiteral("TestWriteString");

// How many "DirForTest<n>" names are tried before the folder test gives up:
// a folder full of leftovers must not make the test spin.
constexpr int kMaxTestFolders = 10000;

QString administratorExplanation(const QString &whatIsNeeded)
{
    return QStringLiteral(
               "\n\n\nYour system administrator / Computer manager needs to grant\n'Administrator Privileges'\nOR\n"
               "Log on as the Administrator\n temporarily to perform\n this action.\n\n"
               "If you are setting this up on your own home computer\nyou will not have this trouble.\n\n\n"
               "Note for the Computer Administrator:\nWhat is needed for this next step is for you to grant\n"
               "'Administrative privileges' temporarily.\nThis program will need to %1\nbefore proceeding.\n"
               "For that they will need 'Administrator Privileges'.\n\n"
               "You may revoke them after this process is complete\nand the user will still have a working program.")
        .arg(whatIsNeeded);
}

QString withSeparator(const QString &folder)
{
    const QString local = platform::Shell::localPath(folder);
    // An empty base would put the test folders in the working folder, so the root stands in for
    // it.
    return local.isEmpty() ? QStringLiteral("/") : withFolderSeparator(local);
}

// A test folder that a test stopped between making and removing it left
// behind: an empty folder of ours, reached without a link, goes again (a
// folder that is not empty is not removed).
bool removeOwnLeftover(const QString &path)
{
    const QFileInfo info(path);
    // isDir follows links, so a link to a folder needs the test of its own. The owner test keeps
    // another user's folder from being removed.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        return false;
    return QDir().rmdir(path);
}

bool testFolder(const QString &folder, bool show)
{
    const QString base = withSeparator(folder);
    for (int n = 0; n < kMaxTestFolders; ++n) {
        const QString candidate = base + QStringLiteral("DirForTest%1").arg(n);
        // A name in use is skipped unless it is a leftover that could be removed. If DirForTest0
        // is another user's and DirForTest1 an empty leftover of this user, the second is removed
        // and then made again as the test.
        if (QFileInfo::exists(candidate) && !removeOwnLeftover(candidate))
            continue;
        if (QDir().mkdir(candidate)) {
            QDir().rmdir(candidate);
            return true;
        }
        // The name was free and still could not be made, so the folder itself refuses and further
        // numbers would not help.
        break;
    }
    if (show)
        platform::ui().messageBox(folderAccessMessage());
    return false;
}

// 0 when the test passed, else the error number of the notice.
int registryTestError(const QString &key, int kind)
{
    using platform::Hive;
    using platform::Registry;
    // Kind 0 only reads, kind 1 only writes, and kind 2 writes, reads back and compares. Each
    // failing step has its own number, so the notice tells which one it was: 5 means the value was
    // written but could not be read back, 6 that it came back different.
    switch (kind) {
    case 0:
        if (!Registry::keyExists(Hive::LocalMachine, key))
            return 1;
        return Registry::readString(Hive::LocalMachine, key, QStringLiteral("setupstr0")) ? 0 : 2;
    case 1:
        return Registry::writeString(Hive::LocalMachine, key, kTestValueName, kTestValue) ? 0 : 3;
    case 2: {
        if (!Registry::writeString(Hive::LocalMachine, key, kTestValueName, kTestValue))
            return 4;
        const auto back = Registry::readString(Hive::LocalMachine, key, kTestValueName);
        if (!back)
            return 5;
        return *back == kTestValue ? 0 : 6;
    }
    default:
        return 0;
    }
}

} // namespace

QString folderAccessMessage()
{
    return QStringLiteral("Unfortunately the computer you are working with will not allow creation of directories "
                          "where they are needed for this program to run.")
           + administratorExplanation(QStringLiteral("create some directories"));
}

QString registryAccessMessage(int errorNumber)
{
    return QStringLiteral("Unfortunately the computer you are working with will not allow registry entries where "
                          "they are needed for this program to run.")
           + administratorExplanation(QStringLiteral("make some registry entries"))
           + QStringLiteral("\n\nERROR NO:-  %1").arg(errorNumber);
}

QString GetHomeDirFromRegistry(int version)
{
    // Version 2999 still reads the family key, 3000 the program's own. A value that is absent
    // gives an empty text.
    const QString key = version < 3000 ? kFamilyKey : platform::AppPaths::homeDirKey();
    QString value = platform::Registry::readString(platform::Hive::LocalMachine, key, platform::AppPaths::homeDirValue())
                        .value_or(QString());
    // A QString does not end at a NUL, so whatever a stored value holds after one would otherwise
    // become part of the path.
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul >= 0)
        value.truncate(nul);
    return value;
}

void ShowRegistryAccessMessage(bool show, int errorNumber)
{
    if (show)
        platform::ui().messageBox(registryAccessMessage(errorNumber));
}

QString FindFixedDrive(int firstLetter)
{
    // The letter decides only between success and failure. Codes up to 96, the one before 'a',
    // count as 'a', which takes in capitals; anything up to 'z' gives the home folder, and a code
    // above it gives the box and an empty text.
    const int letter = firstLetter <= 96 ? 'a' : firstLetter;
    if (letter > 'z') {
        platform::ui().messageBox(QStringLiteral("Unable to find HardDrive to test ability to create new directories"));
        return QString();
    }
    return QDir::homePath() + u'/';
}

bool TestWriteAccess(const QString *folder, const QString *keyPath, int kind, bool showMessages)
{
    // A null folder means the home folder. An empty text from the caller is different: it skips
    // the folder test, and only the kind decides the result.
    const QString dir = folder ? *folder : FindFixedDrive('c');
    if (!folder && dir.isEmpty())
        return false;
    if (!dir.isEmpty() && !testFolder(dir, showMessages))
        return false;
    // Kind 3 asks for the folder test alone. Other kinds outside 0 to 2 fail below without a box,
    // after the folder test has already run.
    if (kind == 3)
        return true;
    if (kind < 0 || kind > 3)
        return false;
    const int error = registryTestError(keyPath ? *keyPath : platform::AppPaths::homeDirKey(), kind);
    if (error == 0)
        return true;
    ShowRegistryAccessMessage(showMessages, error);
    return false;
}

bool CreateDirForAllUsers(const QString &path)
{
    const QString local = withoutFolderSeparator(platform::Shell::localPath(path));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // A path that already exists counts as a failure, and mkdir makes one level only, so the
    // parent folder must be there. The new folder is open to its owner alone.
    if (!local.isEmpty() && !QFileInfo::exists(local) && QDir().mkdir(local, ownerOnly))
        return true;
    platform::ui().messageBox(QStringLiteral("Failed final create Directory/Folder '%1'").arg(path));
    return false;
}
