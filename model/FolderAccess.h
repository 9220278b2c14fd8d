#pragma once
// The registry and folder routines that start-up, the settings file, the
// program controller and the installer share: the registered program folder,
// the test that folders and the registry stand-in can be written, and the
// making of a program folder. Each shows its own failure box and gives false
// (or an empty text); none throws.
#include <QString>

// The HomeDir recorded under the program's settings key, or under the older
// product family's key for a version below 3000; any length, cut at a NUL
// should one be stored. Empty when the key or value is missing.
QString GetHomeDirFromRegistry(int version);

// Proves that a folder can be created in `folder` (null: in the folder of
// FindFixedDrive from "c"; empty: no folder test) and that the registry
// stand-in key `keyPath` (null: the program's settings key) can be used as
// `kind` says: 0 read "setupstr0", 1 write, 2 write and read back, 3 no
// registry test. Leaves the value "NameofTestWriteString" in the key. A failed
// step shows its box when `showMessages` is set; the result is false.
bool TestWriteAccess(const QString *folder, const QString *keyPath, int kind, bool showMessages);

// Creates the one folder `path` (its parent must exist), readable and
// writable by this user only: on Linux the program folder belongs to the user
// who installed it. A failure, an existing folder included, shows "Failed
// final create Directory/Folder '<path>'" and gives false.
bool CreateDirForAllUsers(const QString &path);

// Linux has no drive letters: every letter from `firstLetter` (from "a" when
// 96 or less) to "z" stands for the user's home folder, the place a user
// install writes to. A letter past "z" shows "Unable to find HardDrive to test
// ability to create new directories" and gives empty.
QString FindFixedDrive(int firstLetter);

// The registry-rights notice with "ERROR NO:-  <errorNumber>", when `show`.
void ShowRegistryAccessMessage(bool show, int errorNumber);

// The texts of the two access notices.
QString folderAccessMessage();
QString registryAccessMessage(int errorNumber);
