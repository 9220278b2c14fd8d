/*
 * Opens documents, takes stored paths apart, formats times, steps through registry values, finds
 * fonts, deletes folder trees and writes bundled resources, leaning on the platform layer for the
 * shell, clock, registry and atomic save. State that outlives a call is the enumeration behind
 * EnumRegistryValue and the C generator that RandomBelow reseeds. Opening runs from OpenWithShell
 * through openTarget to startProgram or the desktop's opener, and the Attempt that comes back
 * decides between a retry, a message and silence. The functions that split paths work on the text
 * alone and do not touch the disk.
 */
#include "model/SystemUtils.h"

#include "platform/system/AppPaths.h"
#include "platform/system/PathIdentity.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Clock.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"
#include "platform/system/WindowIds.h"
#include "platform/system/WorkCount.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

// Gives -1 when the path has no separator; fileNameOf then starts at -1 + 1 = 0 and returns the
// whole text.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

QString fileNameOf(const QString &path) { return path.mid(lastSeparator(path) + 1); }

qsizetype extensionStart(const QString &name)
{
    return name.lastIndexOf(u'.');
}

// Refused is kept apart from Failed because the user has already been told why: OpenWithShell then
// neither retries nor shows a second box.
enum class Attempt { Opened, Failed, Refused };

bool sameFile(const QString &a, const QString &b)
{
    const QString local = platform::Shell::localPath(a);
    const QString other = platform::Shell::localPath(b);
    // canonicalFilePath is empty for a file that does not exist. Without the test for that, two
    // missing files would count as the same one.
    const QString canonical = QFileInfo(local).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

Attempt startProgram(const QString &path, const QString &parameters)
{
    const QString local = platform::Shell::localPath(path.trimmed());
    // An existing file is taken as it stands; any other text, such as a bare program name, is
    // handed to AppPaths::exe. splitCommand honours double quotes, so `-o "my file"` becomes two
    // arguments.
    const QString program = QFileInfo(local).isFile() ? local : platform::AppPaths::exe(local);
    return platform::Shell::instance().startDetached(program, QProcess::splitCommand(parameters))
               ? Attempt::Opened
               : Attempt::Failed;
}

Attempt openTarget(const QString &path, const QString &parameters)
{
    if (path.trimmed().isEmpty())
        return Attempt::Failed;
    // Parameters that come with a web address are ignored: the address goes on to the opener
    // below.
    if (!parameters.trimmed().isEmpty() && !platform::Shell::isAddress(path))
        return startProgram(path, parameters);
    const QUrl url = platform::Shell::urlFor(path);
    if (url.isLocalFile()) {
        const QString local = url.toLocalFile();
        if (!QFileInfo::exists(local))
            return Attempt::Failed;
        if (platform::Shell::isProgramFile(local)) {
            platform::ui().messageBox(
                QStringLiteral("'%1' is a program. Programs are not started from links; "
                               "if you trust it, start it from its own folder.")
                    .arg(path),
                QStringLiteral("Problem"), platform::MsgButtons::Ok, platform::MsgIcon::Information);
            return Attempt::Refused;
        }
    }
    return platform::Shell::instance().openUrl(url) ? Attempt::Opened : Attempt::Failed;
}

// The program-wide state of EnumRegistryValue.
struct RegistryEnumeration
{
    bool open = false;
    platform::Hive hive = platform::Hive::CurrentUser;
    QString key;
    // The names as they stood when the key was opened. Later calls step through this list with the
    // stored hive and key and ignore the `root` they are given.
    QStringList names;
    int index = 0;
};

RegistryEnumeration &enumeration()
{
    // One enumeration serves all callers, so opening another key ends the one in progress.
    static RegistryEnumeration e;
    return e;
}

QStringList fontFolders()
{
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("fonts"),
                                                    QStandardPaths::LocateDirectory);
    folders << QDir::homePath() + QStringLiteral("/.fonts") << QStringLiteral("/usr/share/fonts")
            << QStringLiteral("/usr/local/share/fonts");
    // locateAll may already have found one of the folders added above; listed twice, its fonts
    // would be loaded twice.
    folders.removeDuplicates();
    return folders;
}

void removeFileWithRetries(const QString &path, int &count)
{
    // Only a busy file can come free by waiting; a file this user may not
    // delete never will, and each wait would hold the window. The waits are
    // the work of a delete, and counted as such.
    constexpr int kTries = 3;
    // unlink takes the name as bytes in the file system's encoding, and it removes a symbolic link
    // itself, not the target.
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (::unlink(name.constData()) == 0) {
            ++count;
            return;
        }
        // errno must be read before another call can change it. The last attempt returns here
        // without waiting, so a busy file costs at most two waits, 200 ms.
        if (errno != EBUSY || attempt == kTries)
            return;
        platform::WorkCount::add(1);
        QThread::msleep(100);
    }
}

void deleteTree(const QString &folder, int &count)
{
    // Hidden brings in the dot files and System the broken links, sockets and FIFOs. An entry
    // missing from this list would stay behind and keep rmdir from removing the folder.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // The link test comes first because isDir follows links: a link to a folder would
        // otherwise be entered and the target's files deleted.
        if (entry.isSymLink() || !entry.isDir())
            removeFileWithRetries(entry.absoluteFilePath(), count); // a link goes as a link
        else
            deleteTree(entry.absoluteFilePath(), count);
    }
    // rmdir removes empty folders only, hence the contents go first. If a file could not be
    // deleted, this fails quietly and the folder stays, as do the folders above it.
    QDir().rmdir(folder);
}

} // namespace

bool OpenWithShell(const QString &path, const QString &parameters)
{
    const Attempt attempt = openTarget(path, parameters);
    if (attempt == Attempt::Opened)
        return true;
    if (attempt == Attempt::Refused)
        return false;
    // Windows names files without regard to case; here "report.pdf" is
    // another file than "Report.pdf", so the lower-case retry is made only
    // where both spellings are the same file.
    const QString lower = path.toLower();
    if (lower != path && sameFile(path, lower) && openTarget(lower, parameters) == Attempt::Opened)
        return true;
    platform::ui().messageBox(QStringLiteral("Failed to open '%1'").arg(path), QStringLiteral("Problem"),
                              platform::MsgButtons::Ok, platform::MsgIcon::Information);
    return false;
}

QString DirOfPath(const QString &path)
{
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? path : path.left(sep + 1);
}

QString withFolderSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString withoutFolderSeparator(const QString &folder)
{
    QString path = folder;
    // The size test keeps a lone separator: "/a//" becomes "/a", but "//" stops at "/".
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

QString trimmedOf(const QString &text, QChar blank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == blank)
        ++begin;
    // Testing against `begin` ends the loop for a text made of blanks alone, where `begin` has
    // already reached the end; the result is then empty.
    while (end > begin && text[end - 1] == blank)
        --end;
    return text.mid(begin, end - begin);
}

QString ExtOfPath(const QString &path)
{
    const QString name = fileNameOf(path);
    // "C:\v1.2\Read.ME" gives ".me", since the folder is cut off before the dot is sought. A name
    // such as ".profile" is all extension, and FileTitleOfPath gives an empty title for it.
    const qsizetype dot = extensionStart(name);
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString FileTitleOfPath(const QString &path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = extensionStart(name);
    return dot < 0 ? name : name.left(dot);
}

QString MakeStampText(std::int64_t seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    const QDate d = t.date();
    const QTime h = t.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // 07:09 on 5 March 2024 gives "202403050709". The year is not padded, so the 12 characters
    // FormatStampText insists on come out for years 1000 to 9999.
    return QString::number(d.year()) + two(d.month()) + two(d.day()) + two(h.hour()) + two(h.minute());
}

QString FormatStampText(const QString &stamp, bool american, bool withoutTime, bool withoutYear)
{
    if (stamp.size() != 12)
        return QStringLiteral("InvalidTimeString");
    const QString year = stamp.mid(0, 4);
    const QString month = stamp.mid(4, 2);
    const QString day = stamp.mid(6, 2);
    const QString hour = stamp.mid(8, 2);
    const QString minute = stamp.mid(10, 2);
    QString text = (american ? month : day) + u'/' + (american ? day : month) + u'/' + year + QStringLiteral("  ")
                   + hour + u':' + minute;
    // For "05/03/2024  07:09" this cuts " 07:09", one of the two blanks included. The year is
    // removed by its text and not by position, so that step works with or without the time: "05/03
    // 07:09".
    if (withoutTime)
        text.chop(6);
    if (withoutYear)
        text.replace(u'/' + year, QString());
    return text;
}

QString FormatDateTime(std::int64_t seconds, bool american, bool withoutTime, bool withoutYear)
{
    return FormatStampText(MakeStampText(seconds), american, withoutTime, withoutYear);
}

std::int64_t TomorrowAtHour(int hour)
{
    const std::int64_t now = platform::Clock::instance().nowSeconds();
    const QDate tomorrow = QDateTime::fromSecsSinceEpoch(now + 86400, Qt::LocalTime).date();
    // Rounds down for negative hours too, where plain division would round towards zero and leave
    // an hour QTime rejects. Hour 25 gives 1 day and 1 o'clock; -1 gives -(24 / 24) = -1 day and
    // 23 o'clock; -24 gives -1 day and 0 o'clock.
    const int days = hour >= 0 ? hour / 24 : -((23 - hour) / 24);
    const int inDay = hour - days * 24;
    return QDateTime(tomorrow.addDays(days), QTime(inDay, 0), Qt::LocalTime).toSecsSinceEpoch();
}

int RandomBelow(int n, int extraSeed)
{
    // srand sets the state of the whole process, so other code that uses std::rand continues from
    // this seed as well.
    std::srand(unsigned(platform::Clock::instance().nowSeconds() + extraSeed));
    const int r = std::rand();
    return n == 0 ? r : r % n;
}

double PointDistance(QPoint a, QPoint b)
{
    // The conversion to double comes before the subtraction, so coordinates far apart cannot
    // overflow an int.
    const double dx = double(b.x()) - a.x();
    const double dy = double(b.y()) - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

void PointMidpoint(QPoint a, QPoint b, QPoint &out)
{
    // The sum is formed in 64 bits for the same reason. Division rounds towards zero: -3 and 0
    // give -1.
    out = QPoint(int((std::int64_t(a.x()) + b.x()) / 2), int((std::int64_t(a.y()) + b.y()) / 2));
}

bool ShiftColor(platform::COLORREF colour, int n, platform::COLORREF &out)
{
    const std::int64_t old = std::int32_t(colour);
    // Red is the lowest byte and blue the highest of the three. 0x102030 splits into blue 16,
    // green 32 and red 48; with n = 16 these become 32, 48 and 64, which is 0x203040.
    const std::int64_t blue = old / 65536;
    const std::int64_t green = (old - blue * 65536) / 256;
    const std::int64_t red = old % 256;
    // Each channel is clamped before they are joined; a red of 250 + 10 would otherwise spill over
    // and raise green by one.
    const auto shifted = [n](std::int64_t channel) { return std::clamp<std::int64_t>(channel + n, 0, 255); };
    const std::int64_t value = shifted(red) + shifted(green) * 256 + shifted(blue) * 65536;
    out = platform::COLORREF(value);
    return !((n > 0 && value < old) || (old < 0 && value > old));
}

long EnumRegistryValue(QString *name, QString *data, platform::Hive root, const QString *subkey)
{
    RegistryEnumeration &e = enumeration();
    if (subkey && !subkey->isEmpty()) {
        // The reset comes before the key is looked up, so a missing key also closes the former
        // enumeration, and the next step gives kEnumNotOpen. It sets the index to 0, the first
        // value.
        e = RegistryEnumeration();
        if (!platform::Registry::keyExists(root, *subkey))
            return kEnumKeyNotFound;
        e.open = true;
        e.hive = root;
        e.key = *subkey;
        e.names = platform::Registry::valueNames(root, *subkey);
    } else if (subkey || name || data) {
        ++e.index;
    } else {
        e = RegistryEnumeration();
        return 0;
    }
    if (!e.open)
        return kEnumNotOpen;
    // With two values the opening call reads index 0 and the next call index 1; the one after
    // reaches 2 and ends here. The enumeration stays open until it is closed or another key is
    // opened.
    if (e.index >= e.names.size())
        return kEnumNoMoreItems;
    const QString &valueName = e.names[e.index];
    if (name)
        *name = valueName;
    // A value that yields no text gives an empty `data`, and the call still counts as a success.
    if (data)
        *data = platform::Registry::readString(e.hive, e.key, valueName).value_or(QString());
    return 0;
}

bool GetWindowsVersionName(QString &name, int &code)
{
    name = QSysInfo::prettyProductName();
    code = kLinuxVersionCode;
    return true;
}

bool IsSupportedWindows(int &code)
{
    QString name;
    GetWindowsVersionName(name, code);
    // GetWindowsVersionName sets the code to 110, which lies inside the range.
    if (code > 100 && code < 200)
        return true;
    code = -100;
    return false;
}

bool FindFontFile(const QString &fontName, QString &displayName, QString &fileName)
{
    QStringList files;
    for (const QString &folder : fontFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    // Folders are read in no fixed order; sorting by path makes the same font win on each run.
    // Since the name is compared as a prefix, a bold face whose path sorts first is taken for a
    // plain family name.
    std::sort(files.begin(), files.end());
    for (const QString &file : files) {
        // The file must be loaded to learn its family and style; the size 12 has no bearing on the
        // names.
        const QRawFont font(file, 12);
        if (!font.isValid())
            continue;
        const QString display = (font.familyName() + u' ' + font.styleName()).trimmed();
        if (display.startsWith(fontName, Qt::CaseInsensitive)) {
            displayName = display;
            fileName = file;
            return true;
        }
    }
    return false;
}

int DeleteDirectoryTree(const QString &folder)
{
    // On POSIX systems a link's path with a "/" at its end leads to the target. With the separator
    // cut, the link test below sees the link itself.
    const QString path = withoutFolderSeparator(platform::Shell::localPath(folder));
    // The root, the home and what holds it, the system's trees: never,
    // however the path spells them.
    if (path.isEmpty() || platform::protectedFolderAt(path))
        return 0;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return 0;
    // Counts files and links, not folders: a tree of empty folders is removed and still gives 0.
    int count = 0;
    try {
        deleteTree(info.absoluteFilePath(), count);
    } catch (...) {
        // the count so far stands
    }
    return count;
}

std::optional<QByteArray> moduleResource(int number, const QString &type)
{
    const QString relative = QStringLiteral("module/%1/%2").arg(type).arg(number);
    // The Qt resources are tried first and win over a file of the same name. The resource folder's
    // path must end in a separator, as none is added here; type "TXT" and number 7 give
    // "module/TXT/7".
    for (const QString &path : {u':' + relative, platform::AppPaths::resourceFolder() + relative}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

qint64 WriteResourceToFile(int number, const QString &type, const QString &fileName, const QString &folder,
                           bool force)
{
    if (number == 0 || fileName.isEmpty() || type.isEmpty())
        return 0;
    QString dir = folder;
    // Blanks at the end of the folder are dropped before the separator is added, or they would
    // become part of the folder's name.
    while (dir.endsWith(u' '))
        dir.chop(1);
    const QString path = platform::Shell::localPath(withFolderSeparator(dir) + fileName);
    if (!force && QFileInfo::exists(path))
        return 0;
    const std::optional<QByteArray> bytes = moduleResource(number, type);
    if (!bytes || !platform::saveAtomically(path, *bytes))
        return 0;
    // An empty resource is written too and gives 0, the same as a failure.
    return bytes->size();
}

int CopyTextToClipboard(const QString &text)
{
    // QGuiApplication::clipboard needs a GUI application. In a console program, or before the
    // application object exists, the cast gives null and the text is not copied.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return 0;
    clipboard->setText(text);
    return 1;
}

QObject *AsPointer(std::uint32_t windowId) { return platform::WindowIds::find(windowId); }
