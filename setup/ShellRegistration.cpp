/*
 * Ties the program into a freedesktop desktop: menu entries, a desktop launcher, file types, and
 * the records of where it is installed. File names are computed from fixed ids and the type name,
 * and removal computes the same names again instead of keeping a list. Icons are installed before
 * the entries that name them, and the desktop's caches are refreshed after entries or packages
 * change. The uninstall command and the install folders are kept as strings through the Registry
 * class. Clean-up also takes folders left empty, stopping below the data or configuration folder.
 */
#include "setup/ShellRegistration.h"

#include "model/SystemUtils.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"
#include "setup/DesktopEntry.h"
#include "setup/MimeAppsList.h"
#include "setup/OwnFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Part of the file names of the menu entries, launcher, icons and menu files. Changing it would
// leave an earlier install's files behind, since removal looks for them under names built from
// this value.
const QString kVendorId = QStringLiteral("tarnwickvale-quillarbor-v3");
const QString kMenuName = QStringLiteral("Quillarbor V3");

// These folder helpers end in "/", so that callers can append a name directly. The data folder is
// $XDG_DATA_HOME, or ~/.local/share when that is not set.
QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'; }
QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'; }
QString applicationsFolder() { return dataHome() + QStringLiteral("applications/"); }
QString iconsFolder() { return dataHome() + QStringLiteral("icons/hicolor/"); }
QString mimeFolder() { return dataHome() + QStringLiteral("mime/"); }
QString directoryFilePath() { return dataHome() + QStringLiteral("desktop-directories/") + kVendorId + QStringLiteral(".directory"); }
QString menuFilePath() { return configHome() + QStringLiteral("menus/applications-merged/") + kVendorId + QStringLiteral(".menu"); }

// Turns a type name into a part of a file name or MIME type: lower case, with "-" for whatever is
// not a-z or 0-9. "Quillarbor_Layout" gives "quillarbor-layout". Names that differ only in case or
// punctuation share one result, and so would share one package and entry.
QString slug(const QString &name)
{
    QString out;
    for (const QChar c : name.toLower())
        out += (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ? c : u'-';
    return out;
}

void box(const QString &text) { platform::ui().messageBox(text); }

// The desktop databases are caches of the entries and packages; keeping them
// current is what makes a change show at once. A missing tool is no failure.
void runTool(const QString &tool, const QString &folder)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty() || !QFileInfo(folder).isDir())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {folder});
    // Waits at most 30 seconds. A tool still running then is killed when the QProcess is
    // destroyed, so a hanging tool cannot hold up the installer for good.
    p.waitForFinished(30000);
}

// Removes `path` when it is an empty folder, then its empty parents up to,
// not including, `stop`.
void removeEmptyFolders(QString path, const QString &stop)
{
    // Both paths are cleaned because the callers' limit ends in "/"; without that the prefix below
    // would end in two slashes and match nothing.
    path = QDir::cleanPath(path);
    const QString limit = QDir::cleanPath(stop);
    // The added "/" keeps the limit itself, and a sibling such as "share2" beside "share", out of
    // reach. From share/applications, an empty folder goes, then the path becomes "share", which
    // no longer matches, and the loop ends.
    while (path.startsWith(limit + u'/') && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QDir().rmdir(path);
        path = QFileInfo(path).absolutePath();
    }
}

using ownfiles::removeOwnFile;

// Tidies the folders only after a file was really removed, so a name that was never there, or is
// not the user's, leaves its folders alone. Meant for files under the data folder, which is the
// limit here.
void removeFile(const QString &path)
{
    if (removeOwnFile(path))
        removeEmptyFolders(QFileInfo(path).absolutePath(), dataHome());
}

// ---- icons in the hicolor theme

// The image file for a Windows icon name: a scalable or PNG version beside it
// is preferred to the .ico itself.
QString iconSource(const QString &iconPath)
{
    const QString local = platform::Shell::localPath(iconPath);
    const QString base = DirOfPath(local) + FileTitleOfPath(local);
    // The order is the preference: .svg first, then .png. If neither exists the named file itself
    // is used, and an empty result means there is no image at all.
    for (const char *ext : {".svg", ".png"})
        if (QFileInfo(base + QLatin1String(ext)).isFile())
            return base + QLatin1String(ext);
    return QFileInfo(local).isFile() ? local : QString();
}

// Callers treat these differently: NoSource only means an entry without an icon of its own, while
// the last two are errors when a file type's command is registered.
enum class IconResult { Installed, NoSource, FolderFailed, WriteFailed };

// Puts the image where the hicolor theme looks for it, under `context` ("apps" or "mimetypes"). An
// entry can then refer to the icon by `iconName` alone, without a path.
IconResult installIcon(const QString &iconPath, const QString &iconName, const QString &context)
{
    const QString source = iconSource(iconPath);
    if (source.isEmpty())
        return IconResult::NoSource;
    // An SVG is copied byte for byte, since it has no fixed pixel size and belongs in the
    // "scalable" folder; other formats are decoded and written again as PNG.
    if (source.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const QString folder = iconsFolder() + QStringLiteral("scalable/") + context;
        if (!QDir().mkpath(folder))
            return IconResult::FolderFailed;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return IconResult::WriteFailed;
        return platform::saveAtomically(folder + u'/' + iconName + QStringLiteral(".svg"), in.readAll())
                   ? IconResult::Installed
                   : IconResult::WriteFailed;
    }
    const QImage image(source);
    // A file that exists but cannot be decoded counts as no source, so registration goes on
    // without the icon.
    if (image.isNull())
        return IconResult::NoSource;
    // The theme sorts bitmaps by size, so the folder follows the decoded image: 48 by 48 pixels
    // for "apps" goes into 48x48/apps.
    const QString folder = iconsFolder() + QStringLiteral("%1x%2/").arg(image.width()).arg(image.height()) + context;
    if (!QDir().mkpath(folder))
        return IconResult::FolderFailed;
    return image.save(folder + u'/' + iconName + QStringLiteral(".png"), "PNG") ? IconResult::Installed
                                                                               : IconResult::WriteFailed;
}

// Goes through every size folder found, because the size used at installation came from the image
// and is not recorded. Both endings are tried for the same reason.
void removeIcons(const QString &iconName, const QString &context)
{
    if (!QFileInfo(iconsFolder()).isDir())
        return;
    for (const QString &size : QDir(iconsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const char *ext : {".png", ".svg"})
            removeFile(iconsFolder() + size + u'/' + context + u'/' + iconName + QLatin1String(ext));
}

// ---- generated caches

bool anyFileIn(const QString &folder, const QStringList &patterns)
{
    // hasNext already tells whether there is a match, so the search need not list the whole tree.
    // A folder that does not exist gives false.
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

// The MIME database under the user's folder is generated from its packages,
// and other programs keep theirs there too: only the database tool rewrites
// it. When no package is left at all, the tool's own output goes, and the
// folders with it when nothing else is in them.
void refreshMimeDatabase()
{
    if (!QFileInfo(mimeFolder()).isDir())
        return;
    // The tool runs before the check for packages, so the database is rebuilt even when other
    // programs' packages remain and the function returns early.
    runTool(QStringLiteral("update-mime-database"), mimeFolder());
    if (anyFileIn(mimeFolder() + QStringLiteral("packages"), {QStringLiteral("*")}))
        return;
    static const char *const generated[] = {"aliases", "generic-icons", "globs",     "globs2", "icons",
                                            "magic",   "mime.cache",    "subclasses", "treemagic", "types",
                                            "version", "XMLnamespaces"};
    for (const char *name : generated)
        removeOwnFile(mimeFolder() + QLatin1String(name));
    // The tool's folders of media types, now empty; rmdir leaves any that
    // still hold something.
    for (const QString &sub : QDir(mimeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir().rmdir(mimeFolder() + sub);
    // Takes the "mime" folder itself only if the steps above left nothing in it.
    removeEmptyFolders(mimeFolder(), dataHome());
}

void refreshDesktopDatabase()
{
    if (!QFileInfo(applicationsFolder()).isDir())
        return;
    // With entries left, the tool rebuilds the cache from them. With none left, the cache would be
    // the one thing keeping the folder alive, so it is deleted and the folder goes too if empty.
    if (anyFileIn(applicationsFolder(), {QStringLiteral("*.desktop")})) {
        runTool(QStringLiteral("update-desktop-database"), applicationsFolder());
    } else {
        removeOwnFile(applicationsFolder() + QStringLiteral("mimeinfo.cache"));
        removeEmptyFolders(applicationsFolder(), dataHome());
    }
}

// ---- the MIME package

QStringList packageGlobs(const QString &path)
{
    // A package that cannot be opened gives an empty list, so the first registration of a type
    // needs no special case.
    QFile file(path);
    QStringList globs;
    if (!file.open(QIODevice::ReadOnly))
        return globs;
    QXmlStreamReader xml(&file);
    // atEnd is also true after a parse error, so broken XML ends the loop and the patterns read
    // before the error are kept.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"glob")
            globs << xml.attributes().value(QStringLiteral("pattern")).toString();
    }
    return globs;
}

// Writes the whole package anew from `globs`, so callers must pass all the patterns the type is to
// keep, not just the one that changed.
bool writePackage(const QString &path, const QString &typeName, const QStringList &globs)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeTypeOfFileType(typeName));
    xml.writeTextElement(QStringLiteral("comment"), fileTypeDescription(typeName));
    for (const QString &g : globs) {
        // An empty element needs no end call, and the attribute that follows belongs to it. The
        // two end calls after the loop close mime-type and mime-info.
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), g);
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The folder is made first, as nothing else here creates "packages"; the document is complete
    // in memory before it is saved.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && platform::saveAtomically(path, bytes);
}

// The extension becomes the glob "*" plus itself, so wildcard characters would change what it
// matches, and a slash or control character has no place in a file's ending. "." alone is refused,
// ".q" is accepted.
bool validExtension(const QString &ext)
{
    if (ext.size() < 2 || !ext.startsWith(u'.'))
        return false;
    for (const QChar c : ext)
        if (c == u'/' || c == u'*' || c == u'?' || c == u'[' || c.unicode() < 0x20)
            return false;
    return true;
}

// ---- menu entries and launcher

struct Shortcut
{
    // Empty for the main entry. Any suffix used here must also be in kMenuSuffixes, or removal
    // would not find the entry.
    QString idSuffix;
    QString name;
    QString comment;
    QString program;
    QStringList arguments;
    // A theme icon name, not a path; empty leaves the Icon key out.
    QString icon;
    QString categories; // the main entry's, for the desktop's own menus
};

// What the program's entries say it is.
const QString kProgramComment = QStringLiteral("Study with mind-map cards and spaced-repetition revision");
const QString kProgramCategories = QStringLiteral("Education");

// The menu entries written: each opens something the install holds. The
// Windows help file is not part of this build, so its entry is written only
// where an install holds one; "Contact Us" led to the maker's site, which is
// not published, so no entry of it is written (the suffix stays in
// kMenuSuffixes, so that an older install's entry is removed).
QList<Shortcut> menuShortcuts(const QString &program, const QString &title, const QString &programIcon,
                              const QString &helpIcon, const QString &uninstallIcon)
{
    // The tutorial layout and the help file are looked for beside the program, so the entries
    // follow the folder it was installed into.
    const QString folder = DirOfPath(program);
    QList<Shortcut> shortcuts{
        {QString(), title, kProgramComment, program, {}, programIcon, kProgramCategories},
        {QStringLiteral("-tutorial"), title + QStringLiteral(" Tutorial"), QStringLiteral("Interactive Tutorial"), program,
         {folder + QStringLiteral("Tutorial_Layout.qlx")}, helpIcon, QString()},
    };
    const QString help = folder + QStringLiteral("Quillarbor.chm");
    if (QFileInfo(help).isFile())
        shortcuts.append({QStringLiteral("-help"), title + QStringLiteral(" Help"), QStringLiteral("Help Introduction"),
                          QStringLiteral("xdg-open"), {help}, helpIcon, QString()});
    // The uninstaller is the program itself, started with the word "Uninstall", the same word that
    // uninstallCommand records.
    shortcuts.append({QStringLiteral("-uninstall"), QStringLiteral("Uninstall"), QStringLiteral("Uninstall"), program,
                      {QStringLiteral("Uninstall")}, uninstallIcon, QString()});
    return shortcuts;
}

// Every suffix an entry has ever had here, not just those written now: removeMenu and the tidying
// in CreateShortcuts go through this list.
const QStringList kMenuSuffixes = {QString(), QStringLiteral("-tutorial"), QStringLiteral("-help"),
                                   QStringLiteral("-contact-us"), QStringLiteral("-uninstall")};
// The tutorial is missing because its entry uses the help icon.
const QStringList kIconSuffixes = {QString(), QStringLiteral("-help"), QStringLiteral("-uninstall")};

bool writeShortcut(const Shortcut &s, const QString &path)
{
    DesktopEntry entry(QStringLiteral("Application"), s.name);
    if (s.comment != s.name) // a comment that repeats the name only adds noise
        entry.set(QStringLiteral("Comment"), s.comment);
    entry.setExec(s.program, s.arguments);
    if (!s.icon.isEmpty())
        entry.set(QStringLiteral("Icon"), s.icon);
    entry.set(QStringLiteral("Terminal"), QStringLiteral("false"));
    if (!s.categories.isEmpty())
        entry.setList(QStringLiteral("Categories"), {s.categories});
    // False when either the folder or the entry could not be written. The folder check matters for
    // a first menu entry, whose "applications" folder may not exist yet.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && entry.save(path);
}

// Gives the name to put into an entry, or "" for any failure, so that no entry names an icon that
// was not installed.
QString iconNameIfInstalled(const QString &iconPath, const QString &name)
{
    return installIcon(iconPath, name, QStringLiteral("apps")) == IconResult::Installed ? name : QString();
}

// Makes the submenu out of two files: a .directory file with its title and icon, and a .menu file,
// merged into the desktop's menu, that lists the entries by file name.
void writeMenuFolder(const QString &title, const QString &icon, const QStringList &entryIds)
{
    DesktopEntry directory(QStringLiteral("Directory"), title);
    if (!icon.isEmpty())
        directory.set(QStringLiteral("Icon"), icon);
    QDir().mkpath(QFileInfo(directoryFilePath()).absolutePath());
    directory.save(directoryFilePath());

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\" "
                                "\"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">"));
    // The outer Menu stands for the desktop's own Applications menu; the nested one is the
    // program's submenu inside it.
    xml.writeStartElement(QStringLiteral("Menu"));
    xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Applications"));
    xml.writeStartElement(QStringLiteral("Menu"));
    xml.writeTextElement(QStringLiteral("Name"), kMenuName);
    // A bare file name, which the desktop looks up in its desktop-directories folders, so it must
    // stay the name that directoryFilePath uses.
    xml.writeTextElement(QStringLiteral("Directory"), kVendorId + QStringLiteral(".directory"));
    xml.writeStartElement(QStringLiteral("Include"));
    for (const QString &id : entryIds)
        xml.writeTextElement(QStringLiteral("Filename"), id);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    QDir().mkpath(QFileInfo(menuFilePath()).absolutePath());
    platform::saveAtomically(menuFilePath(), bytes);
}

void removeMenu()
{
    for (const QString &suffix : kMenuSuffixes)
        removeFile(applicationsFolder() + menuEntryId(suffix));
    removeFile(directoryFilePath());
    // The .menu file lies under the configuration folder, not the data folder, so removeFile would
    // stop at once without tidying. Here the limit is configHome instead.
    if (removeOwnFile(menuFilePath()))
        removeEmptyFolders(QFileInfo(menuFilePath()).absolutePath(), configHome());
}

} // namespace

// Known types get a fixed text; any other name is shown with blanks for underscores, so "My_Type"
// reads "My Type".
QString fileTypeDescription(const QString &typeName)
{
    static const std::pair<const char *, const char *> kDescriptions[] = {
        {"Quillarbor_ChapterFile", "Quillarbor chapter"},
        {"Quillarbor_Layout", "Quillarbor layout"},
    };
    for (const auto &[name, description] : kDescriptions)
        if (typeName == QLatin1String(name))
            return QLatin1String(description);
    QString words = typeName;
    return words.replace(u'_', u' ');
}

QString mimeTypeOfFileType(const QString &typeName) { return QStringLiteral("application/x-") + slug(typeName); }

QString menuEntryId(const QString &suffix) { return kVendorId + suffix + QStringLiteral(".desktop"); }

// For "Quillarbor_Layout" this is "tarnwickvale-quillarbor-layout.desktop". It does not start with
// kVendorId, so removing the menu leaves the file type entries in place.
QString fileTypeEntryId(const QString &typeName)
{
    return QStringLiteral("tarnwickvale-") + slug(typeName) + QStringLiteral(".desktop");
}

// The launcher has the file name of a menu entry but lies in the user's desktop folder, so each
// can exist without the other.
QString desktopLauncherPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + u'/' + menuEntryId();
}

QString mimePackagePath(const QString &typeName)
{
    return mimeFolder() + QStringLiteral("packages/tarnwickvale-") + slug(typeName) + QStringLiteral(".xml");
}

QString uninstallKey()
{
    // $XDG_CONFIG_HOME/Quillarbor/Uninstall.ini, in the program's own
    // configuration folder.
    return QStringLiteral("Software\\Quillarbor\\Uninstall\\Quillarbor V3");
}

QString oldUninstallKey()
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillarbor V3");
}

// Carries an entry from the old key over to the present one. Values already under the new key win:
// they are not overwritten, and the old key is dropped in either case. Without an old key nothing
// happens, so calling it again does no harm.
void moveOldUninstallEntry()
{
    using platform::Hive;
    using platform::Registry;
    if (!Registry::keyExists(Hive::LocalMachine, oldUninstallKey()))
        return;
    if (!Registry::keyExists(Hive::LocalMachine, uninstallKey()))
        for (const QString &name : Registry::valueNames(Hive::LocalMachine, oldUninstallKey()))
            if (const std::optional<QString> value = Registry::readString(Hive::LocalMachine, oldUninstallKey(), name))
                Registry::writeString(Hive::LocalMachine, uninstallKey(), name, *value);
    Registry::deleteKey(Hive::LocalMachine, oldUninstallKey());
    removeRecordFileIfEmpty(QStringLiteral("Microsoft"), QStringLiteral("Windows"));
}

// Writes or removes the menu, the launcher, or both. When `create` is false, `program` and `title`
// are not used.
bool CreateShortcuts(const QString &program, const QString &title, bool startMenu, bool desktop, bool create)
{
    if (!create) {
        if (startMenu)
            removeMenu();
        if (desktop)
            removeOwnFile(desktopLauncherPath());
        // The menu and the launcher share the icons, so they go only when neither is left. The
        // test has to come after the removals above: taking away the menu alone keeps the icons
        // for a launcher still on the desktop.
        if (!QFileInfo::exists(applicationsFolder() + menuEntryId()) && !QFileInfo::exists(desktopLauncherPath()))
            for (const QString &suffix : kIconSuffixes)
                removeIcons(kVendorId + suffix, QStringLiteral("apps"));
        refreshDesktopDatabase();
        return true;
    }
    if (!startMenu && !desktop)
        return true;
    const QString folder = DirOfPath(program);
    // Installed before either part is written because both the main menu entry and the launcher
    // name it.
    const QString programIcon = iconNameIfInstalled(folder + QStringLiteral("Quillarbor.ico"), kVendorId);
    if (startMenu) {
        // Entries without an icon of their own show the program's emblem.
        QString helpIcon = iconNameIfInstalled(folder + QStringLiteral("Help.ico"), kVendorId + QStringLiteral("-help"));
        QString uninstallIcon =
            iconNameIfInstalled(folder + QStringLiteral("Uninstall.ico"), kVendorId + QStringLiteral("-uninstall"));
        if (helpIcon.isEmpty())
            helpIcon = programIcon;
        if (uninstallIcon.isEmpty())
            uninstallIcon = programIcon;
        QStringList written;
        for (const Shortcut &s : menuShortcuts(program, title, programIcon, helpIcon, uninstallIcon)) {
            writeShortcut(s, applicationsFolder() + menuEntryId(s.idSuffix));
            written << menuEntryId(s.idSuffix);
        }
        // An entry an older install wrote and this one does not goes.
        for (const QString &suffix : kMenuSuffixes)
            if (!written.contains(menuEntryId(suffix)))
                removeFile(applicationsFolder() + menuEntryId(suffix));
        writeMenuFolder(title, programIcon, written);
    }
    // A desktop launcher only where there is a desktop: the folder is the
    // user's own and is never made or removed here.
    if (desktop && QFileInfo(QFileInfo(desktopLauncherPath()).absolutePath()).isDir()) {
        const QString path = desktopLauncherPath();
        // The desktop starts launchers only when they are executable.
        if (writeShortcut({QString(), title, kProgramComment, program, {}, programIcon, kProgramCategories}, path))
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    refreshDesktopDatabase();
    return true;
}

// Adds one extension to the type's package. Further calls with the same type collect their
// patterns there, so a type may have several extensions.
bool RegisterFileType(const QString &extension, const QString &typeName)
{
    if (!validExtension(extension) || slug(typeName).isEmpty()) {
        box(QStringLiteral("Failed to register file type"));
        return false;
    }
    const QString path = mimePackagePath(typeName);
    QStringList globs = packageGlobs(path);
    // Stored in lower case, and unregisterFileType lowers its extension the same way: ".QLX" is
    // kept and later found as "*.qlx".
    const QString glob = u'*' + extension.toLower();
    if (!globs.contains(glob))
        globs << glob;
    if (!writePackage(path, typeName, globs)) {
        box(QStringLiteral("Failed to register file type (error82)"));
        return false;
    }
    refreshMimeDatabase();
    return true;
}

// Makes the entry that opens files of this type and sets it as the default. The type's patterns
// are registered separately by RegisterFileType, so a complete registration needs both.
bool RegisterFileTypeCommand(const QString &typeName, const QString &iconPath, const QString &command)
{
    if (slug(typeName).isEmpty() || !QDir().mkpath(applicationsFolder())) {
        box(QStringLiteral("Failed to register file type COMMAND"));
        return false;
    }
    // Splitting by QProcess's rules keeps a quoted program path with blanks as one word; the first
    // word is the program and the others are its arguments.
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) {
        box(QStringLiteral("Failed to register file type command 5"));
        return false;
    }
    const QString program = words.takeFirst();
    // The name a file manager's "Open with" shows: the program's.
    DesktopEntry entry(QStringLiteral("Application"), kMenuName);
    entry.set(QStringLiteral("Comment"), QStringLiteral("Open with Quillarbor"));
    // "%f" is the Desktop Entry code that the desktop replaces with the single file being opened.
    entry.setExec(program, words, QStringLiteral("%f"));
    entry.setList(QStringLiteral("MimeType"), {mimeTypeOfFileType(typeName)});
    // Keeps the entry out of the menus while it stays available for opening files.
    entry.set(QStringLiteral("NoDisplay"), QStringLiteral("true"));
    entry.set(QStringLiteral("Terminal"), QStringLiteral("false"));

    // The icon of a MIME type is looked up under the type's name with "-" for "/":
    // application/x-quillarbor-layout becomes application-x-quillarbor-layout. unregisterFileType
    // has to build the same name.
    QString iconName = mimeTypeOfFileType(typeName);
    iconName.replace(u'/', u'-');
    switch (installIcon(iconPath, iconName, QStringLiteral("mimetypes"))) {
    case IconResult::FolderFailed: box(QStringLiteral("Failed to register file type COMMAND 2")); return false;
    case IconResult::WriteFailed: box(QStringLiteral("Failed to register file type command 4")); return false;
    case IconResult::Installed: entry.set(QStringLiteral("Icon"), iconName); break;
    case IconResult::NoSource: break;
    }
    const QString id = fileTypeEntryId(typeName);
    // The default is set only after the entry was saved, so a failed save does not leave a default
    // pointing at an entry that was not written.
    if (!entry.save(applicationsFolder() + id) || !MimeAppsList::setDefault(mimeTypeOfFileType(typeName), id)) {
        box(QStringLiteral("Failed to register file type command 5"));
        return false;
    }
    refreshDesktopDatabase();
    return true;
}

// Takes one extension away from a type. With "*.a" and "*.b" registered, removing ".a" rewrites
// the package with "*.b" and keeps the entry, default and icon; removing ".b" as well deletes them
// all.
bool unregisterFileType(const QString &extension, const QString &typeName)
{
    // RegisterFileType refuses an empty name, so there is nothing to undo.
    if (slug(typeName).isEmpty())
        return true;
    const QString path = mimePackagePath(typeName);
    QStringList globs = packageGlobs(path);
    globs.removeAll(u'*' + extension.toLower());
    if (globs.isEmpty())
        removeOwnFile(path);
    else
        writePackage(path, typeName, globs);
    if (globs.isEmpty()) {
        const QString id = fileTypeEntryId(typeName);
        MimeAppsList::remove(mimeTypeOfFileType(typeName), id);
        removeFile(applicationsFolder() + id);
        QString iconName = mimeTypeOfFileType(typeName);
        iconName.replace(u'/', u'-');
        removeIcons(iconName, QStringLiteral("mimetypes"));
    }
    refreshMimeDatabase();
    refreshDesktopDatabase();
    return true;
}

QString uninstallCommand(const QString &programFolder)
{
    // Quoted as QProcess::splitCommand reads it back (a quote inside is
    // written three times), so a folder with blanks stays one word.
    QString program = withFolderSeparator(programFolder) + QStringLiteral("Quillarbor");
    program.replace(u'"', QStringLiteral("\"\"\""));
    // For the folder "/opt/my apps" the result is "/opt/my apps/Quillarbor" in quotes, followed by
    // Uninstall. uninstallEntryFolder depends on the program being the first word.
    return u'"' + program + QStringLiteral("\" Uninstall");
}

bool RegisterUninstallEntry(const QString &programFolder)
{
    const QString folder = withFolderSeparator(programFolder);
    // Moved first, so that other values of an old entry are kept while the two written below
    // replace theirs.
    moveOldUninstallEntry();
    const bool ok =
        platform::Registry::writeString(platform::Hive::LocalMachine, uninstallKey(), QStringLiteral("UninstallString"),
                                        uninstallCommand(folder))
        && platform::Registry::writeString(platform::Hive::LocalMachine, uninstallKey(), QStringLiteral("DisplayName"),
                                           kMenuName);
    if (!ok)
        box(QStringLiteral("Failed to register uninstall string for Add/Remove Panel (error85)"));
    return ok;
}

namespace {

const QString kInstallsKey = QStringLiteral("Software\\Tarnwickvale\\Quillarbor\\Installs");

// A folder in the one spelling the records keep: clean, ending in "/".
QString sameSpelling(const QString &folder) { return withFolderSeparator(QDir::cleanPath(folder)); }

} // namespace

// Reads the install folder back out of the recorded command: a first word "/opt/q/Quillarbor"
// gives "/opt/q/". No entry, or a program that is not an absolute path, gives "".
QString uninstallEntryFolder()
{
    const std::optional<QString> command =
        platform::Registry::readString(platform::Hive::LocalMachine, uninstallKey(), QStringLiteral("UninstallString"));
    const QStringList words = command ? QProcess::splitCommand(*command) : QStringList();
    if (words.isEmpty() || !words.first().startsWith(u'/'))
        return QString();
    return sameSpelling(QFileInfo(words.first()).path());
}

// Lists the recorded folders in one spelling, without repeats; values that are not absolute paths
// are passed over.
QStringList recordedInstalls()
{
    QStringList folders;
    for (const QString &name : platform::Registry::valueNames(platform::Hive::LocalMachine, kInstallsKey))
        if (const std::optional<QString> folder = platform::Registry::readString(platform::Hive::LocalMachine, kInstallsKey, name);
            folder && folder->startsWith(u'/') && !folders.contains(sameSpelling(*folder)))
            folders << sameSpelling(*folder);
    return folders;
}

// Recording a folder already known changes nothing and counts as success, so a repeated install
// does not add a second value.
bool recordInstall(const QString &folder)
{
    const QStringList names = platform::Registry::valueNames(platform::Hive::LocalMachine, kInstallsKey);
    int next = 1;
    for (const QString &name : names) {
        if (platform::Registry::readString(platform::Hive::LocalMachine, kInstallsKey, name).value_or(QString())
            == sameSpelling(folder))
            return true;
        // Skips the six letters of "Folder" and goes one past the highest number: with Folder1 and
        // Folder3 the new value is Folder4, so no existing one is overwritten. A name without a
        // number there counts as 0.
        next = std::max(next, name.mid(6).toInt() + 1);
    }
    return platform::Registry::writeString(platform::Hive::LocalMachine, kInstallsKey,
                                           QStringLiteral("Folder%1").arg(next), sameSpelling(folder));
}

// Compares both sides in the same spelling, so "/opt/q" also finds "/opt/q/", and removes every
// value that names the folder.
void forgetInstall(const QString &folder)
{
    for (const QString &name : platform::Registry::valueNames(platform::Hive::LocalMachine, kInstallsKey))
        if (sameSpelling(platform::Registry::readString(platform::Hive::LocalMachine, kInstallsKey, name).value_or(QString()))
            == sameSpelling(folder))
            platform::Registry::deleteValue(platform::Hive::LocalMachine, kInstallsKey, name);
}

bool removeUninstallEntry()
{
    // Brings an old entry under the present key first, so that the one deletion below covers both.
    moveOldUninstallEntry();
    platform::Registry::deleteKey(platform::Hive::LocalMachine, uninstallKey());
    // The stand-in keeps the entry in a file of its own.
    removeRecordFileIfEmpty(QStringLiteral("Quillarbor"), QStringLiteral("Uninstall"));
    return true;
}

// Deletes a settings file that holds no keys any more, then the folders this empties below the
// configuration folder. A file with keys left stays.
void removeRecordFileIfEmpty(const QString &organisation, const QString &application)
{
    QString path;
    bool empty = false;
    {
        // The block ends the QSettings object before the file is deleted, so no open settings
        // object still refers to it.
        const QSettings file(QSettings::IniFormat, QSettings::UserScope, organisation, application);
        path = file.fileName();
        empty = file.allKeys().isEmpty();
    }
    // When there was no file to remove, the folders are left as they are.
    if (empty && QFile::remove(path))
        removeEmptyFolders(QFileInfo(path).absolutePath(), configHome());
}

// Registers nothing and reports success whatever it is given.
bool RegisterOcxs(const QString &, bool) { return true; }
