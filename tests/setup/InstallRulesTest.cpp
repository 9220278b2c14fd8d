/*
 * Pins down the installer's and uninstaller's decisions as plain function calls, without opening a
 * dialog. Texts go in as names, folders, versions or flags, and an answer comes back as a bool, a
 * page text or an optional message whose absence means there is no objection or question. Tables
 * hold the borderline inputs next to each other, so a changed comparison shows up as one named
 * case. Message and page wording is compared literally, which makes any rewording a change to
 * these tests too.
 */
#include "setup/InstallRules.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace installrules;

namespace {

// Reinterprets the bytes in place, two to a QChar, so the result is right only on a little-endian
// machine. An odd last byte would be dropped by the division.
QString fromUtf16le(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

TEST(InstallRules, BackgroundPageByteForByte)
{
    const QByteArray page = backgroundPage(1280, 1024);
    // Checked first and fatally, because fromUtf16le would hide an odd byte.
    ASSERT_EQ(page.size() % 2, 0);
    // The heading's left offset depends on the width: 390 is (1280 - 500) / 2. The picture takes
    // the width and height unchanged.
    const QString expected = u"<HTML><HEAD></HEAD>\t\t\r\n"
                             "<HTML><BODY scroll=no>\t\t\r\n"
                             "<div style=\"position:absolute;left:390px;top:0px;z-index:10;\">\t\t\r\n"
                             "<h2 align=\"center\" valign=\"top\"><Font color=\"white\">                                   \r\n"
                             "Welcome to the 'Quillarbor Program' <br>---- By the Tarnwickworks Team<br>Setup / "
                             "Installation Sequence<BR></h2>\t\t\r\n"
                             "</div>\t\t\r\n"
                             "<div style=\"position:relative;left:-10px;top:-20px;z-index:-10;\">\t\t\r\n"
                             "<IMG src=\"sans22.JPG\" height=\"1024px\" width=\"1280px\"/>\t\t\r\n"
                             "</div>\t\t\r\n"
                             "</body> </html> "_qs;
    EXPECT_EQ(fromUtf16le(page), expected);
    EXPECT_EQ(page, PageBytes(expected)); // no byte-order mark, no terminator
    // The length is given explicitly because the second byte is zero, and a length taken from the
    // literal would stop before it.
    EXPECT_EQ(page.left(2), QByteArray("<\0", 2));

    // The same sum at its lower edge: 400 would give -50 and is held at 0, 501 leaves 1 / 2, which
    // is 0 in whole numbers, and 503 leaves 3 / 2, which is 1.
    EXPECT_TRUE(fromUtf16le(backgroundPage(400, 300)).contains(u"left:0px;top:0px"_qs));
    EXPECT_TRUE(fromUtf16le(backgroundPage(501, 300)).contains(u"left:0px;top:0px"_qs));
    EXPECT_TRUE(fromUtf16le(backgroundPage(503, 300)).contains(u"left:1px;top:0px"_qs));
}

TEST(InstallRules, PageMessagesAsTheWizardWritesThem)
{
    // Only the two ends of this message are fixed here; its middle can change without failing the
    // test.
    EXPECT_TRUE(folderPageMessage().startsWith(u"<HTML><BODY scroll=no><font size=\"4\">Enter your notes"_qs));
    EXPECT_TRUE(folderPageMessage().endsWith(u"<img src=\"ContinuousFeedback.png\" width=\"400\"/></BODY></HTML>"_qs));
    EXPECT_EQ(agreementBanner(),
              u"<HTML><BODY scroll=no><H3>Since the Tarnwickworks Team hope to make a difference, we need your "
              "comments.<br>Please feel free to contact the Tarnwickworks Team at the Website Anytime</H3></BODY></HTML>"_qs);
}

TEST(InstallRules, FolderTextsBecomeAFolderOrARefusal)
{
    // Seven typed characters are the shortest accepted here. "ab/cdef/" has eight, so it is
    // refused for being relative and not for its length.
    const QList<std::pair<const char *, const char *>> cases = {
        {"/ab/cd", ""},          // 6 characters: too short
        {"/ab/cde", "/ab/cde/"}, // the slash is added
        {"/opt/Quill/", "/opt/Quill/"},
        {"ab/cdef/", ""}, // relative
        {"", ""},
    };
    for (const auto &[typed, folder] : cases) {
        const FolderChoice choice = chooseFolder(QString::fromUtf8(typed));
        EXPECT_EQ(choice.folder, QString::fromUtf8(folder)) << typed;
        // Exactly one of folder and refusal is filled, so a caller may test either one.
        EXPECT_EQ(choice.refusal.isEmpty(), !choice.folder.isEmpty()) << typed;
    }
    // The comparison is exact, letter case included, and an empty family folder does not match.
    EXPECT_TRUE(isFamilyFolder(u"/opt/Corv/"_qs, u"/opt/Corv/"_qs));
    EXPECT_FALSE(isFamilyFolder(u"/opt/corv/"_qs, u"/opt/Corv/"_qs));
    EXPECT_FALSE(isFamilyFolder(u"/opt/Corv/"_qs, QString()));
}

TEST(InstallRules, CopyFilterAndItsQuestions)
{
    // Two kinds of match are at work. Extensions count in either letter case and need their dot,
    // so "A.JPG" and ".gif" pass while "gif" and "bg.htm.bak" do not. Program names are matched
    // whole and with their case, so "quillarbor" fails. The names the program writes itself are
    // excluded even when their extension would pass, as with mess.htm.
    const QList<std::pair<const char *, bool>> copied = {
        {"A.JPG", true},       {"page.html", true},     {"Licence.htm", true},  {"ContinuousFeedback.png", true},
        {"Tips.tip", true},    {"Quillarbor", true},    {"Flickview", true},    {"QuillarborFloater2", true},
        {"readme.txt", false}, {"x.jp", false},         {"notes", false},       {"quillarbor", false},
        {".gif", true},        {"gif", false},          {"bg.htm.bak", false},
        {"libquillarbor-sound.so", true}, {"libother.so", false},
        // What the program writes itself, though a distribution run from holds it.
        {"mess.htm", false},   {"bg.htm", false},       {"latestlayout.qlx", false}, {"cb.ocx", false},
        {"Tutorial_Layout.qlx", true},
    };
    for (const auto &[name, expected] : copied)
        EXPECT_EQ(isCopiedFile(QString::fromUtf8(name)), expected) << name;

    // Letter case does not matter here: "tempcarddefault.OCX" and "Biology.TPL" are recognised.
    // Template cards go by extension, whereas an .ocx needs a known name, so "Other.ocx" gets no
    // question. A nullptr row expects none.
    const QList<std::pair<const char *, const char *>> questions = {
        {"TempIdeas.ocx", "Do you want to overwrite your template idea file?\n\nFile:"},
        {"tempcarddefault.OCX", "Do you want to overwrite your default template card file?\n\nFile:"},
        {"TempIdeasDefault.ocx", "Do you want to overwrite your default template idea file?\n\nFile:"},
        {"ColorPallete.ocx", "Do you want to overwrite your color pallete file?\n\nFile:"},
        {"Biology.TPL", "Do you want to overwrite your template card file?\n\nFile:"},
        {"Quillarbor", nullptr},
        {"Other.ocx", nullptr},
    };
    for (const auto &[name, question] : questions) {
        const std::optional<QString> asked = overwriteQuestion(QString::fromUtf8(name));
        // A mismatch is reported here, and the condition after it keeps an empty optional from
        // being dereferenced.
        EXPECT_EQ(asked.has_value(), question != nullptr) << name;
        if (question && asked)
            EXPECT_EQ(*asked, QString::fromUtf8(question)) << name;
    }
}

TEST(InstallRules, TheProgramsOwnFilesAreKnownByNameAndOnlyAChangedFileIsAskedAbout)
{
    // Names are relative to the program folder. "temp" covers itself and what lies below it but
    // not "temps", and "mcf.ini" counts at the top but not under resources.
    for (const char *own : {"mcf.ini", "ToTray.xml", "DSLLatest.dsl", "latestlayout.qlx", "ExceptionList.txt",
                            "mess.htm", "temp", "temp/cards-1/a.qcd", "Library123.ini"})
        EXPECT_TRUE(isProgramWrittenFile(QString::fromUtf8(own))) << own;
    for (const char *shipped : {"ColorPallete.ocx", "Tutorial_Layout.qlx", "resources/mcf.ini", "Library.htm", "temps"})
        EXPECT_FALSE(isProgramWrittenFile(QString::fromUtf8(shipped))) << shipped;

    // The palette as shipped, or as the earlier install left it, is replaced
    // without a word; one the learner changed is asked about.
    EXPECT_FALSE(replaceQuestion(u"ColorPallete.ocx"_qs, true, false));
    // Either flag alone is enough to replace the file silently; a question needs both to be false.
    EXPECT_FALSE(replaceQuestion(u"ColorPallete.ocx"_qs, false, true));
    // With both flags false the file's kind decides: a name known to overwriteQuestion gets that
    // question, a page gets the learner's question with its bare file name, and the program is
    // replaced unasked.
    EXPECT_EQ(replaceQuestion(u"ColorPallete.ocx"_qs, false, false), overwriteQuestion(u"ColorPallete.ocx"_qs));
    EXPECT_EQ(replaceQuestion(u"resources/pages/Task.htm"_qs, false, false), learnersFileQuestion(u"Task.htm"_qs));
    EXPECT_FALSE(replaceQuestion(u"Quillarbor"_qs, false, false));
}

TEST(InstallRules, OnlyANewerInstalledVersionStopsTheInstall)
{
    // The refusal is for strictly greater versions: 3008 is stopped by 3007, while installing 3007
    // over 3007 goes ahead. The text keeps its "\n\r" order.
    EXPECT_EQ(downgradeRefusal(3008),
              u"You have installed Quillarbor version 3008. \n\r\n\rThis version is 3007.\n\r\n\rInstallation of "
              "earlier version of Quillarbor is not allowed."_qs);
    for (int version : {0, 3000, 3007})
        EXPECT_FALSE(downgradeRefusal(version).has_value()) << version;
}

TEST(InstallRules, TheUninstallCopyIsTheProgramOutsideItsFolderUnderAnotherName)
{
    const struct
    {
        const char *folder, *homeDir, *file;
        bool copy;
    } cases[] = {
        {"/tmp/quillarbor-uninstall-x/", "/home/u/Q/", "UnInstall", true},
        {"/tmp/quillarbor-uninstall-x", "/home/u/Q/", "UnInstall", true},
        {"/home/u/Q/", "/home/u/Q/", "UnInstall", false}, // run from the install folder
        {"/home/u/Q", "/home/u/Q/", "Quillarbor2", false},
        {"/opt/build/", "/home/u/Q/", "Quillarbor", false}, // the program itself, wherever it is
        {"/opt/build/", "/home/u/Q/", "QUILLARBOR", false},
        {"/opt/build/", "", "UnInstall", true},
    };
    // Both conditions must hold: the folder differs from the install folder, a missing last slash
    // aside, and the file is not called Quillarbor in any letter case. With an empty install
    // folder the name alone decides.
    for (const auto &c : cases)
        EXPECT_EQ(isUninstallCopy(QLatin1String(c.folder), QLatin1String(c.homeDir), QLatin1String(c.file)), c.copy)
            << c.folder << " " << c.homeDir << " " << c.file;
}

TEST(InstallRules, TheUninstallerRemovesOnlyAFolderHoldingTheProgram)
{
    // The home folder is the test run's own; the folders are decided by
    // what they are, so they are real ones.
    const QString home = QDir::homePath();
    const QString own = testenv::freshFolder(u"own"_qs);
    // The flags are the harmless pair here, so the path itself must cause the refusal. The forms
    // with "/../" and "/." lead to the home's parent and the home, so comparing the raw text would
    // miss them.
    for (const QString &folder : {QString(), u"/"_qs, u"relative/folder/"_qs, home, home + u'/', QFileInfo(home).path(),
                                  home + u"/../"_qs, home + u"/."_qs})
        EXPECT_TRUE(uninstallFolderRefusal(folder, true, false).has_value()) << folder.toStdString();
    EXPECT_TRUE(uninstallFolderRefusal(own, false, false).has_value()); // no program
    EXPECT_TRUE(uninstallFolderRefusal(own, true, true).has_value());   // a link
    EXPECT_FALSE(uninstallFolderRefusal(own, true, false).has_value());
    // A folder that does not exist is not refused for that reason.
    EXPECT_FALSE(uninstallFolderRefusal(own + u"not/there/yet"_qs, true, false).has_value());
    EXPECT_EQ(*uninstallFolderRefusal(u"/"_qs, true, false),
              u"The folder recorded for Quillarbor, \"/\", is not a Quillarbor program folder that can be removed "
              "safely, so nothing was deleted.\n\nUninstall cancelled"_qs);
}

TEST(InstallRules, TheInstallGoesIntoAFolderOfTheUsersOwn)
{
    const QString home = QDir::homePath();
    // "/usr/" is refused below while "/usrdata/q/" is allowed further down, so the match has to
    // end at a whole folder name. "/./" after the home still means the home itself.
    for (const QString &folder : {u"/"_qs, u"/usr/"_qs, u"/usr/local/Quill/"_qs, u"/etc/q/"_qs, u"/opt/Quillarbor/"_qs,
                                  u"/var/lib/q/"_qs, home + u'/', home + u"/./"_qs})
        EXPECT_TRUE(systemFolderRefusal(folder).has_value()) << folder.toStdString();
    // Being outside the home is no reason for refusal, although the message suggests a folder
    // inside it.
    for (const QString &folder : {home + u"/Q/"_qs, u"/ab/cde/"_qs, u"/usrdata/q/"_qs, u"/media/stick/Quillarbor/"_qs})
        EXPECT_FALSE(systemFolderRefusal(folder).has_value()) << folder.toStdString();
    EXPECT_EQ(*systemFolderRefusal(u"/usr/q/"_qs),
              u"Quillarbor is installed for you alone, into a folder of your own, not into \"/usr/q/\". Please choose "
              "a folder inside your home folder."_qs);
}
