/*
 * Settles what the installer and uninstaller may do: which folder can be used, which shipped files
 * are copied, and what is asked before an existing file is replaced. Refusals and questions come
 * back as an optional text, where no value means go ahead. chooseFolder judges the typed text
 * alone, while installFolderRefusal looks at the disk. The list of program-written names serves
 * twice: it keeps such files out of the copy, and it lets a folder holding nothing else be
 * installed into again.
 */
#include "setup/InstallRules.h"

#include "setup/InstallManifest.h"

#include "platform/system/AppPaths.h"
#include "platform/system/PathIdentity.h"
#include "platform/system/SoundLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace installrules {

namespace {

// Compared with the end of a lower-cased name, so an entry must be lower case and keep its dot;
// without it "notes.mydoc" would count as ".doc".
const char *const kCopiedKinds[] = {".jpg", ".gif", ".ico", ".htm", ".html", ".exe", ".chp", ".qlx",
                                    ".chm", ".ocx", ".bmp", ".css", ".dll", ".swf", ".tpl", ".doc"};
// Our own shipped files add the installer's pictures and the tips.
const char *const kAddedKinds[] = {".png", ".tip"};

const char *const kPrograms[] = {"Quillarbor.exe", "QuillarborFloater2.exe", "Flickview.exe"};

struct Question
{
    const char *name;
    const char *text;
};
// Whole names, matched in any letter case. They all end in ".ocx", so a name missing here would
// still get the general question of learnersFileQuestion.
const Question kQuestions[] = {
    {"TempCardDefault.ocx", "Do you want to overwrite your default template card file?\n\nFile:"},
    {"TempIdeas.ocx", "Do you want to overwrite your template idea file?\n\nFile:"},
    {"TempIdeasDefault.ocx", "Do you want to overwrite your default template idea file?\n\nFile:"},
    {"ColorPallete.ocx", "Do you want to overwrite your color pallete file?\n\nFile:"},
};

bool endsWithKind(const QString &lowered, const char *kind)
{
    return lowered.endsWith(QLatin1String(kind));
}

// What the program writes into its folder at run time, by name; "*" stands
// for any part of a name.
const char *const kProgramWritten[] = {
    "mcf.ini",         "ToTray.xml",        "DSLLatest.dsl",           "latestlayout.qlx", "NewLLFiles.ini",
    "LLTree.ini",      "ExceptionList.txt", "Symbols.dat",             "cb.ocx",           "CheckMultiple.txt",
    "mess.htm",        "bg.htm",            "NewCard_FromPickwell.pkw", "sf.wav",          "temp.wav",
    "Library*.ini",
};
// Its folders of its own, written whole by the program.
const char *const kProgramFolders[] = {"temp"};

bool matchesName(const QString &name, const char *pattern)
{
    const QString p = QLatin1String(pattern);
    const qsizetype star = p.indexOf(u'*');
    if (star < 0)
        return name == p;
    // The size test makes the star stand for at least one character and keeps the two fixed parts
    // from overlapping. For "Library*.ini" (12 characters) "Library1.ini" passes with 12 > 11,
    // while "Library.ini" has 11 and fails.
    return name.size() > p.size() - 1 && name.startsWith(p.left(star)) && name.endsWith(p.mid(star + 1));
}

} // namespace

QByteArray backgroundPage(int width, int height)
{
    const QString tabs = QStringLiteral("\t\t\r\n");
    QString page = QStringLiteral("<HTML><HEAD></HEAD>") + tabs + QStringLiteral("<HTML><BODY scroll=no>") + tabs +
                   QStringLiteral("<div style=\"position:absolute;left:777777px;top:0px;z-index:10;\">") + tabs +
                   QStringLiteral("<h2 align=\"center\" valign=\"top\"><Font color=\"white\">") + QString(35, u' ') +
                   QStringLiteral("\r\n") +
                   QStringLiteral("Welcome to the 'Quillarbor Program' <br>---- By the Tarnwickworks Team<br>Setup / "
                                  "Installation Sequence<BR></h2>") +
                   tabs + QStringLiteral("</div>") + tabs +
                   QStringLiteral("<div style=\"position:relative;left:-10px;top:-20px;z-index:-10;\">") + tabs +
                   QStringLiteral("<IMG src=\"sans22.JPG\" height=\"999999px\" width=\"888888px\"/>") + tabs +
                   QStringLiteral("</div>") + tabs + QStringLiteral("</body> </html> ");
    // Half of the width left beside 500 pixels, never negative: a width of 1920 gives 710, a width
    // of 400 gives 0.
    const int left = std::max(0, (width - 500) / 2);
    // Every occurrence on the page is replaced, so the three markers must differ and must not turn
    // up in the page's own text.
    page.replace(QStringLiteral("999999"), QString::number(height));
    page.replace(QStringLiteral("888888"), QString::number(width));
    page.replace(QStringLiteral("777777"), QString::number(left));
    return PageBytes(page);
}

QString folderPageMessage()
{
    return QStringLiteral("<HTML><BODY scroll=no><font size=\"4\">Enter your notes into Quillarbor and then let it "
                          "organise and keep track of your revision.<br> <br>Revising systematically and letting the "
                          "computer remember what it is that you don't, will decrease your revision time..</font>"
                          "<img src=\"ContinuousFeedback.png\" width=\"400\"/></BODY></HTML>");
}

QString agreementBanner()
{
    return QStringLiteral("<HTML><BODY scroll=no><H3>Since the Tarnwickworks Team hope to make a difference, we need "
                          "your comments.<br>Please feel free to contact the Tarnwickworks Team at the Website "
                          "Anytime</H3></BODY></HTML>");
}

QByteArray PageBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Low byte first, whatever the machine's own byte order: "A" (U+0041) becomes 41 00. A
        // character beyond U+FFFF is two code units and so takes four bytes.
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The text is neither trimmed nor looked up on disk. A typed final slash counts towards the
// length, so "/home/" (6) is too short, while "/home/a" (7) passes and becomes "/home/a/".
FolderChoice chooseFolder(const QString &typed)
{
    if (typed.size() < kShortestFolder)
        return {QString(), QStringLiteral("The folder name is too short. Please enter the whole path of the folder.")};
    // A relative path would land wherever the installer happened to be
    // started from.
    if (!typed.startsWith(u'/'))
        return {QString(), QStringLiteral("Please enter the whole path of the folder, starting with \"/\".")};
    return {typed.endsWith(u'/') ? typed : typed + u'/', QString()};
}

bool isFamilyFolder(const QString &candidate, const QString &familyFolder)
{
    // An empty family folder means there is none to protect; without this test an empty candidate
    // would match it.
    return !familyFolder.isEmpty() && candidate == familyFolder;
}

std::optional<QString> systemFolderRefusal(const QString &folder)
{
    if (!platform::protectedFolderAt(folder))
        return std::nullopt;
    return QStringLiteral("Quillarbor is installed for you alone, into a folder of your own, not into \"%1\". Please "
                          "choose a folder inside your home folder.")
        .arg(folder);
}

QString resolvedFolder(const QString &folder)
{
    const platform::ResolvedPath resolved = platform::resolvePath(folder);
    if (!resolved.valid)
        return QString();
    return resolved.path.endsWith(u'/') ? resolved.path : resolved.path + u'/';
}

// Protected folders are refused before anything else, so neither an empty one nor one holding a
// manifest gets through. After that the first condition that fits decides.
std::optional<QString> installFolderRefusal(const QString &folder)
{
    if (std::optional<QString> refusal = systemFolderRefusal(folder))
        return refusal;
    const platform::ResolvedPath resolved = platform::resolvePath(folder);
    // For a path not there yet, isFolder speaks of the part that does exist, named by `existing`:
    // no folder can be made below a plain file, so the notice names that file.
    if (!resolved.exists)
        return resolved.isFolder ? std::nullopt
                                 : std::optional<QString>(QStringLiteral("\"%1\" cannot be made: \"%2\" is not a "
                                                                         "folder. Please choose another folder.")
                                                              .arg(folder, resolved.existing));
    if (!resolved.isFolder)
        return QStringLiteral("\"%1\" is a file, not a folder. Please choose a folder.").arg(folder);
    const QString at = resolvedFolder(folder);
    // Hidden and System make dot files, dangling links and sockets count too, so a folder holding
    // only those does not pass as empty.
    if (QDir(at).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return std::nullopt;
    InstallManifest earlier;
    // A missing or damaged manifest does not refuse by itself; the folder must then pass the
    // leftovers test below.
    if (InstallManifest::Load(at, earlier) == InstallManifest::Status::Read)
        return std::nullopt; // our own earlier install: a reinstall keeps the learner's files
    // What an uninstall left: only the program's own files of the learner's
    // settings and work, which the new install takes up.
    const QStringList left = QDir(at).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // One foreign name is enough to refuse: "mcf.ini" with "temp" passes, "mcf.ini" with
    // "photo.jpg" does not. Only top-level names are listed, so the contents of "temp" are not
    // looked at.
    if (std::all_of(left.cbegin(), left.cend(), [](const QString &name) { return isProgramWrittenFile(name); }))
        return std::nullopt;
    QString instead = at + QStringLiteral("Quillarbor/");
    // The sub-folder is suggested only if its name is free and can be resolved: "/home/a/Docs/"
    // leads to "/home/a/Docs/Quillarbor/", or else to the default program folder.
    if (QFileInfo::exists(instead) || resolvedFolder(instead).isEmpty())
        instead = platform::AppPaths::defaultProgramFolder();
    return QStringLiteral("The folder \"%1\" already holds files that Quillarbor did not install. Quillarbor is "
                          "installed only into a new or empty folder, so that uninstalling it later removes what it "
                          "installed and nothing of yours.\n\nPlease choose a new folder, for example \"%2\".")
        .arg(folder, instead);
}

QString familyFolderRefusal()
{
    return QStringLiteral("You can't not overwrite the old version of Quillarbor.\r\rPlease select a new directory "
                          "\r\nor\r\nUninstall the old version first and reinstall this application again.");
}

bool isProgramWrittenFile(const QString &path)
{
    // A folder of the program's own is the program's with everything in it;
    // the file names count only directly in the program folder.
    const qsizetype slash = path.indexOf(u'/');
    // The first component, or the whole path when there is no slash. "temp/a/b.txt" gives "temp"
    // and is the program's; "old/mcf.ini" gives "old" and is turned away by the slash test below.
    const QStringView top = slash < 0 ? QStringView(path) : QStringView(path).left(slash);
    for (const char *folder : kProgramFolders)
        if (top == QLatin1String(folder))
            return true;
    if (slash >= 0)
        return false;
    for (const char *pattern : kProgramWritten)
        if (matchesName(path, pattern))
            return true;
    return false;
}

// The two exclusions must come first, for such names can end in kinds that are copied: "mess.htm"
// and the ".chp" tutorial would otherwise pass the tables below.
bool isCopiedFile(const QString &name)
{
    // A distribution folder the program was run from holds its settings and
    // pages; they were never shipped.
    if (isProgramWrittenFile(name))
        return false;
    // The program copies the tutorial when it is first opened and schedules
    // it from then, as for a program run from its build; a copy made here
    // would keep every association due at once, and a reinstall would meet
    // the learner's progress in it.
    if (name == tutorialChapterName())
        return false;
    for (const char *program : kPrograms)
        if (name == QFileInfo(platform::AppPaths::exe(QLatin1String(program))).fileName())
            return true;
    // The programs load their sound from beside them.
    if (name == platform::soundlibrary::fileName())
        return true;
    const QString lowered = name.toLower();
    // The listed kinds all start with a dot and have at least four characters, so no name dropped
    // here could have matched.
    if (lowered.size() < 3 || !lowered.contains(u'.'))
        return false;
    for (const char *kind : kCopiedKinds)
        if (endsWithKind(lowered, kind))
            return true;
    for (const char *kind : kAddedKinds)
        if (endsWithKind(lowered, kind))
            return true;
    return false;
}

// Takes a bare file name: with a folder in front the whole-name comparison fails, which is why
// replaceQuestion strips it.
std::optional<QString> overwriteQuestion(const QString &name)
{
    for (const Question &q : kQuestions)
        if (name.compare(QLatin1String(q.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(q.text);
    if (name.right(3).compare(QLatin1String("tpl"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Do you want to overwrite your template card file?\n\nFile:");
    return std::nullopt;
}

std::optional<QString> learnersFileQuestion(const QString &name)
{
    static const char *const kLearnersKinds[] = {".chp", ".qlx", ".htm", ".html", ".jpg", ".jpeg", ".tpl", ".ocx", ".dat"};
    const QString lowered = name.toLower();
    for (const char *kind : kLearnersKinds)
        if (endsWithKind(lowered, kind))
            return QStringLiteral("A file of yours has the name of a file Quillarbor installs. Do you want to "
                                  "overwrite it with the installed one?\n\nFile:");
    return std::nullopt;
}

std::optional<QString> replaceQuestion(const QString &name, bool sameAsShipped, bool installersOwn)
{
    if (sameAsShipped || installersOwn)
        return std::nullopt;
    // The special wording goes first because its names also end in kinds learnersFileQuestion
    // knows: "pages/TempIdeas.ocx" is cut to "TempIdeas.ocx" and gets the idea-file question, not
    // the general one.
    if (std::optional<QString> question = overwriteQuestion(QFileInfo(name).fileName()))
        return question;
    return learnersFileQuestion(name);
}

QString tutorialChapterName() { return QStringLiteral("Hands_On_Tutorial.chp"); }

std::optional<QString> downgradeRefusal(int installedVersion)
{
    // An equal version passes, so the same one can be installed again: 3007 goes on, 3008 is
    // refused.
    if (installedVersion <= kThisVersion)
        return std::nullopt;
    return QStringLiteral("You have installed Quillarbor version %1. \n\r\n\rThis version is %2.\n\r\n\rInstallation "
                          "of earlier version of Quillarbor is not allowed.")
        .arg(installedVersion)
        .arg(kThisVersion);
}

QString installedProgramName() { return QStringLiteral("Quillarbor"); }

QString programTitle() { return QStringLiteral("Quillarbor V3"); }

namespace {

// A folder as one spelling: absolute, clean, ending in "/".
QString sameSpelling(const QString &folder)
{
    // Empty must stay empty: the slash added below would turn it into "/", and an unset folder
    // would read as the root.
    if (folder.isEmpty())
        return folder;
    // Works on the text only and follows no links: "/a/b/../c" and "/a/c" both end as "/a/c/".
    QString clean = QDir::cleanPath(folder);
    if (!clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}

} // namespace

bool isUninstallCopy(const QString &folder, const QString &homeDir, const QString &fileName)
{
    // Both conditions must hold, so a renamed program started from HomeDir itself is not taken for
    // the copy, nor is one still called "quillarbor" in another folder.
    return sameSpelling(folder) != sameSpelling(homeDir)
           && fileName.compare(installedProgramName(), Qt::CaseInsensitive) != 0;
}

std::optional<QString> uninstallFolderRefusal(const QString &folder, bool holdsInstall, bool isLink)
{
    const QString clean = sameSpelling(folder);
    const QString refusal =
        QStringLiteral("The folder recorded for Quillarbor, \"%1\", is not a Quillarbor program folder that can be "
                       "removed safely, so nothing was deleted.\n\nUninstall cancelled")
            .arg(folder);
    // The cleaned spelling serves only to catch an empty or relative record, which would otherwise
    // depend on the current folder; the protected test gets the folder as recorded.
    if (clean.isEmpty() || !clean.startsWith(u'/') || platform::protectedFolderAt(folder))
        return refusal;
    if (isLink || !holdsInstall)
        return refusal;
    return std::nullopt;
}

} // namespace installrules
