#pragma once
// Small helpers that wrap the system or do small computations: opening
// documents and addresses, splitting stored paths, clock values as display
// texts, colour and point arithmetic, random numbers, deleting a folder tree,
// writing a bundled resource to a file and the clipboard. Stored paths come
// from Windows as well as from Linux, so "/" and "\" both separate folders.
#include "platform/system/ColorRef.h"
#include "platform/system/Registry.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

class QObject;

// Opens a document, folder or web address with the desktop's opener, or, when
// `parameters` are given, starts the program `path` with them as its argument
// list. A local file that the desktop would run (a program, script or desktop
// entry) is never started without parameters: links come from chapter files
// of any origin. A path with upper-case letters that cannot be opened is tried
// once more in lower case only where that spelling names the same file (on a
// case-insensitive file system); then the box "Failed to open '<path>'"
// (title "Problem") is shown and the result is false.
bool OpenWithShell(const QString &path, const QString &parameters = QString());

// The path up to and including its last "\" or "/"; the whole path when it has
// neither.
QString DirOfPath(const QString &path);
// A stored folder ending in a separator: "/" is added unless it ends in "/"
// or "\" already; an empty text stays empty.
QString withFolderSeparator(const QString &folder);
// A stored folder without the separators at its end; "/" alone stays.
QString withoutFolderSeparator(const QString &folder);
// The last extension, dot included, in lower case (".chp"); empty when the
// file name holds no dot (a dot in a folder name does not count).
QString ExtOfPath(const QString &path);

// The text without the given character at its two ends (only that one:
// QString::trimmed also takes tabs and line breaks, which some stored texts keep).
QString trimmedOf(const QString &text, QChar blank);
// The file name without its folder and its last extension; empty for an empty
// path.
QString FileTitleOfPath(const QString &path);

// The 12-character local time "yyyymmddhhmm" of `seconds` since 1970.
QString MakeStampText(std::int64_t seconds);
// The display text of a 12-character stamp: "dd/mm/yyyy  hh:mm" (American:
// "mm/dd/yyyy  hh:mm"); without time the last 6 characters go, leaving one
// blank after the year; without year "/yyyy" goes. "InvalidTimeString" for a
// stamp of any other length.
QString FormatStampText(const QString &stamp, bool american, bool withoutTime, bool withoutYear);
QString FormatDateTime(std::int64_t seconds, bool american, bool withoutTime, bool withoutYear);
// Seconds since 1970 of `hour`:00:00 local time on the local date of now plus
// 86400 seconds. Hours outside 0..23 move on to the following or previous days.
std::int64_t TomorrowAtHour(int hour);

// Reseeds the C runtime generator with the current second plus `extraSeed` and
// gives one number modulo `n` (the number itself for n 0). Two calls in the
// same second with the same seed give the same number.
int RandomBelow(int n, int extraSeed);

double PointDistance(QPoint a, QPoint b);
// ((x1 + x2) / 2, (y1 + y2) / 2) in integer division.
void PointMidpoint(QPoint a, QPoint b, QPoint &out);
// Adds `n` to each channel, clamped to 0..255, into `out`. False when n is
// positive and the new value is smaller than the old one, or the old value is
// negative (as a signed number) and the new one greater; so ordinary colours
// shifted up always give true, white included.
bool ShiftColor(platform::COLORREF colour, int n, platform::COLORREF &out);

// One step of the program-wide enumeration of a registry key's values. A
// non-empty `subkey` opens that key and reads its first value; a call with an
// empty subkey, or with none but with outputs, reads the next value; a call
// with neither subkey nor outputs closes the enumeration. Gives 0 when a value
// was read, kEnumNoMoreItems past the last one, kEnumKeyNotFound when the key
// does not exist and kEnumNotOpen when nothing is open.
constexpr long kEnumKeyNotFound = 2;
constexpr long kEnumNotOpen = 6;
constexpr long kEnumNoMoreItems = 259;
long EnumRegistryValue(QString *name, QString *data, platform::Hive root, const QString *subkey);

// Linux has no Windows version. The name is the system's own ("Debian
// GNU/Linux 12 (bookworm)"), and the code kLinuxVersionCode, inside the range
// of the supported family.
constexpr int kLinuxVersionCode = 110;
bool GetWindowsVersionName(QString &name, int &code);
// True when the version code lies strictly between 100 and 200; otherwise
// false with `code` set to -100.
bool IsSupportedWindows(int &code);

// The first installed font whose display name ("Liberation Sans Bold") starts
// with `fontName`, compared case-insensitively: its display name and file.
// False when none is installed.
bool FindFontFile(const QString &fontName, QString &displayName, QString &fileName);

// Deletes the folder with everything in it and gives the number of files
// deleted. A file that is busy is tried again briefly; one that cannot be
// deleted for any other reason is left at once. Symbolic links are removed as links, never followed, so nothing
// outside the tree is touched. 0 when the path is no folder (or is a link),
// or is or holds a protected folder (platform::protectedFolderAt).
int DeleteDirectoryTree(const QString &folder);

// Writes the bundled resource `number` of `type` to `fileName` in `folder`
// (the file name alone when the folder is empty), atomically. Gives the number
// of bytes written; 0 for a zero number, an empty name or type, an existing
// file without `force`, a missing resource or a failed write. Resources are
// the files "module/<type>/<number>" of the resource folder, or the Qt
// resources of the same path.
qint64 WriteResourceToFile(int number, const QString &type, const QString &fileName, const QString &folder,
                           bool force);
// The bytes of that resource; nothing when it does not exist.
std::optional<QByteArray> moduleResource(int number, const QString &type);

// Puts `text` on the clipboard: 1 on success, 0 without a clipboard.
int CopyTextToClipboard(const QString &text);

// The live window that a request names by its window id (platform::WindowIds);
// null when it is unknown or was closed. Requests never carry addresses.
QObject *AsPointer(std::uint32_t windowId);
