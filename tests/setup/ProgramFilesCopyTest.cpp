/*
 * Checks how the program files get from a distribution folder into an install folder, and the
 * record that is kept of them there. The fixture builds a small distribution and an empty target;
 * a test then prepares the target, queues the answers to expected questions, runs CopyProgramFiles
 * and looks at the files, the list of copied names and the boxes. Answers must be queued before
 * the call, because the questions come up while it runs. The record ties the runs together: it
 * marks a folder as an earlier install and tells the installer's bytes from the learner's. The
 * last test works on that record directly, without copying.
 */
#include "setup/ProgramFilesCopy.h"

#include "setup/InstallManifest.h"
#include "setup/InstallRules.h"

#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::MsgResult;

using testenv::writeFile;

// The marker text makes a file that is absent or cannot be opened differ from an empty one, so a
// comparison with expected bytes fails visibly.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A record with its format line and no entries. It makes the folder count as an earlier install,
// without which a folder holding other files is refused, yet it claims none of those files as the
// installer's.
void writeEmptyManifest(const QString &folder)
{
    writeFile(folder + InstallManifest::FileName(), InstallManifest::formatLine().toUtf8() + '\n');
}

// Mode 0755: the owner may write, everyone may read and run.
constexpr QFileDevice::Permissions kProgram = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

struct ProgramFilesCopy : ::testing::Test
{
    platform::ScopedRecordingUi ui;
    // The blanks in the name make each copy work with a source path that contains spaces.
    QString from = testenv::freshFolder(u"distribution with blanks"_qs);
    QString to = testenv::freshFolder(u"installed"_qs);

    void SetUp() override
    {
        // Of the eight entries made here five are program files. The text file, the name without a
        // dot and the symbolic link must stay behind.
        writeFile(from + u"A.JPG"_qs, "jpeg");
        writeFile(from + u"page.html"_qs, "<p>page</p>");
        writeFile(from + u"readme.txt"_qs, "not ours");
        writeFile(from + u"notes"_qs, "no dot");
        writeFile(from + u"Quillarbor"_qs, "#!program", kProgram);
        writeFile(from + u"TempIdeas.ocx"_qs, "new ideas");
        // Writable by everyone on purpose, so that a test can see this one permission being
        // dropped on the way.
        writeFile(from + u"Open.tpl"_qs, "new templates", kProgram | QFileDevice::WriteOther);
        // Its name and its target would both qualify for copying, so it is left out for being a
        // link.
        QFile::link(from + u"page.html"_qs, from + u"linked.htm"_qs);
    }
};

} // namespace

TEST_F(ProgramFilesCopy, CopiesTheProgramFilesInNameOrderKeepingTheirModes)
{
    QStringList copied;
    ASSERT_TRUE(installcopy::CopyProgramFiles(from, to, &copied));
    // The order goes by character code, capitals before small letters, which puts page.html last.
    // The tests that stop half way rely on this order to know which files are already there.
    EXPECT_EQ(copied, (QStringList{u"A.JPG"_qs, u"Open.tpl"_qs, u"Quillarbor"_qs, u"TempIdeas.ocx"_qs, u"page.html"_qs}));
    EXPECT_EQ(read(to + u"page.html"_qs), "<p>page</p>");
    EXPECT_EQ(read(to + u"Quillarbor"_qs), "#!program");
    EXPECT_TRUE(QFileInfo(to + u"Quillarbor"_qs).isExecutable());
    EXPECT_FALSE(QFileInfo(to + u"Open.tpl"_qs).permissions().testFlag(QFileDevice::WriteOther));
    for (const char *left : {"readme.txt", "notes", "linked.htm"})
        EXPECT_FALSE(QFileInfo::exists(to + QLatin1String(left))) << left;
    EXPECT_EQ(ui->boxCount(), 0);
    // The progress counts files: five copied, so it ends at 5.
    EXPECT_EQ(ui->progressValues().last(), 5);
}

TEST_F(ProgramFilesCopy, TheBundledFilesFolderIsCopiedWholeWithoutItsLinks)
{
    const QString outside = testenv::freshFolder(u"outside"_qs);
    writeFile(outside + u"secret.htm"_qs, "not ours");
    ASSERT_TRUE(QDir().mkpath(from + u"resources/toolbox"_qs));
    ASSERT_TRUE(QDir().mkpath(from + u"resources/tips"_qs));
    writeFile(from + u"resources/toolbox/Tool.htm"_qs, "<p>tool</p>");
    writeFile(from + u"resources/tips/Tips.tip"_qs, "tips");
    // At the top level a file of this name is left behind; inside the resources folder the kind of
    // file does not matter.
    writeFile(from + u"resources/readme.txt"_qs, "any kind");
    QFile::link(outside + u"secret.htm"_qs, from + u"resources/toolbox/linked.htm"_qs);
    // A link to a folder, beside the link to a file above: following it would bring the outside
    // files into the install.
    QFile::link(outside, from + u"resources/elsewhere"_qs);

    QStringList copied;
    ASSERT_TRUE(installcopy::CopyProgramFiles(from, to, &copied));
    // The first five names are the top-level files checked elsewhere. The folder's files follow
    // them, with paths relative to the distribution.
    EXPECT_EQ(copied.mid(5), (QStringList{u"resources/readme.txt"_qs, u"resources/tips/Tips.tip"_qs,
                                          u"resources/toolbox/Tool.htm"_qs}));
    EXPECT_EQ(read(to + u"resources/toolbox/Tool.htm"_qs), "<p>tool</p>");
    EXPECT_FALSE(QFileInfo::exists(to + u"resources/toolbox/linked.htm"_qs));
    EXPECT_FALSE(QFileInfo::exists(to + u"resources/elsewhere"_qs));

    // A link where a folder of the install would go is not written through.
    QDir(to + u"resources/tips"_qs).removeRecursively();
    // The link now stands exactly where the copy needs its own folder, so writing Tips.tip there
    // would land in the outside folder.
    ASSERT_TRUE(QFile::link(outside, to + u"resources/tips"_qs));
    ui->pushAnswer(MsgResult::No); // keep the learner's TempIdeas.ocx
    EXPECT_FALSE(installcopy::CopyProgramFiles(from, to));
    EXPECT_FALSE(QFileInfo::exists(outside + u"Tips.tip"_qs));
    EXPECT_EQ(ui->lastBoxText(), installcopy::writeFailure());
    // The box names the folder that could not be used, not the file that was meant to go into it.
    EXPECT_EQ(ui->lastBoxDetail(), to + u"resources/tips"_qs);
}

TEST_F(ProgramFilesCopy, AnExistingLearnersFileIsKeptOnNoAndAProgramIsReplaced)
{
    // An earlier install of ours, with files the learner put there since.
    writeEmptyManifest(to);
    writeFile(to + u"TempIdeas.ocx"_qs, "my ideas");
    writeFile(to + u"Quillarbor"_qs, "old program", kProgram);
    // One answer is enough: the ideas file raises a question, while the program file is replaced
    // without one although the empty record does not list it either.
    ui->pushAnswer(MsgResult::No);
    ASSERT_TRUE(installcopy::CopyProgramFiles(from, to));
    EXPECT_EQ(ui->boxTexts(),
              QStringList{u"Do you want to overwrite your template idea file?\n\nFile:"_qs + to + u"TempIdeas.ocx"_qs});
    EXPECT_EQ(read(to + u"TempIdeas.ocx"_qs), "my ideas");
    EXPECT_EQ(read(to + u"Quillarbor"_qs), "#!program");

    // A template file the learner changed is asked about too; a question
    // that is not answered keeps the learner's file.
    writeFile(to + u"Open.tpl"_qs, "my templates");
    ui->clear();
    // Open.tpl comes before TempIdeas.ocx in name order and so takes this single answer. The
    // question about the ideas file then finds none queued, and the file is kept.
    ui->pushAnswer(MsgResult::Yes);
    ASSERT_TRUE(installcopy::CopyProgramFiles(from, to));
    EXPECT_EQ(read(to + u"Open.tpl"_qs), "new templates");
    EXPECT_EQ(read(to + u"TempIdeas.ocx"_qs), "my ideas");
    ui->clear();
    // This time the same single answer reaches the ideas file, because the template no longer
    // raises a question.
    ui->pushAnswer(MsgResult::Yes);
    ASSERT_TRUE(installcopy::CopyProgramFiles(from, to));
    EXPECT_EQ(ui->boxCount(), 1); // the template holds the shipped bytes now: replaced without a word
    EXPECT_EQ(read(to + u"TempIdeas.ocx"_qs), "new ideas");
}

TEST_F(ProgramFilesCopy, AFailedCopyStopsNamingTheFileAndLeavesEveryCopiedFileWhole)
{
    // "Quillarbor" cannot be written: a folder of that name stands in an
    // earlier install's folder.
    writeEmptyManifest(to);
    ASSERT_TRUE(QDir().mkpath(to + u"Quillarbor"_qs));
    QStringList copied;
    EXPECT_FALSE(installcopy::CopyProgramFiles(from, to, &copied));
    // The list holds the files finished before the stop, which are the two that sort before
    // Quillarbor.
    EXPECT_EQ(copied, (QStringList{u"A.JPG"_qs, u"Open.tpl"_qs}));
    ASSERT_EQ(ui->boxCount(), 1);
    EXPECT_EQ(ui->lastBoxText(), installcopy::writeFailure());
    // Only the beginning is compared, which leaves room for further text after the path.
    EXPECT_TRUE(ui->lastBoxDetail().startsWith(to + u"Quillarbor"_qs));
    EXPECT_EQ(read(to + u"A.JPG"_qs), "jpeg");
    EXPECT_FALSE(QFileInfo::exists(to + u"page.html"_qs));
    // The three are A.JPG, Open.tpl and the record; the folder named Quillarbor is not a file and
    // is not counted. Hidden files are included so that a leftover temporary would show.
    EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::Hidden).size(), 3); // and the record; no temporary left
}

TEST_F(ProgramFilesCopy, AnUnreadableFileStopsTheCopyWithItsName)
{
    const QString locked = from + u"B.htm"_qs;
    // Without read permission even for its owner, so the file is also unreadable when the tests
    // run as an ordinary user.
    writeFile(locked, "locked", QFileDevice::WriteOwner);
    const QString target = to;
    const QString source = from;
    const QString own = testenv::freshFolder(u"unprivileged"_qs);
    // Root reads anything: the copy runs as nobody, who owns the install
    // folder but may not read the locked file.
    if (geteuid() == 0)
        for (const QString &folder : {to, own})
            ASSERT_EQ(chown(QFile::encodeName(folder).constData(), testenv::unprivilegedUser(),
                            testenv::unprivilegedUser()),
                      0);
    // The checks are folded into one number, 0 only when all of them hold, because the returned
    // value is what this test gets to see of the run.
    const int result = testenv::asUnprivileged(
        [&] {
            platform::ScopedRecordingUi inner;
            const bool ok = installcopy::CopyProgramFiles(source, target);
            // A.JPG sorts before B.htm and must have arrived; the unreadable file must not have
            // left anything under its own name.
            return !ok && inner->lastBoxText() == installcopy::readFailure() && inner->lastBoxDetail() == locked &&
                           QFileInfo::exists(target + u"A.JPG"_qs) && !QFileInfo::exists(target + u"B.htm"_qs)
                       ? 0
                       : 1;
        },
        own);
    EXPECT_EQ(result, 0);
}

TEST_F(ProgramFilesCopy, CancelInTheProgressBoxStopsTheCopyWithEveryCopiedFileWhole)
{
    // Progress value 2 is reached with A.JPG and Open.tpl done, so Quillarbor, the third in order,
    // is not copied.
    ui->cancelProgressAt(2);
    QStringList copied;
    EXPECT_FALSE(installcopy::CopyProgramFiles(from, to, &copied));
    EXPECT_EQ(copied, (QStringList{u"A.JPG"_qs, u"Open.tpl"_qs}));
    EXPECT_EQ(read(to + u"Open.tpl"_qs), "new templates");
    // The record is there as well, so a cancelled install can be recognised as one by the next
    // run.
    EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::Hidden), (QStringList{u"A.JPG"_qs, u"Open.tpl"_qs,
                                                                           InstallManifest::FileName()}));
    // Cancelling is the user's own choice and brings up no failure box, unlike a copy that could
    // not read or write.
    EXPECT_EQ(ui->boxCount(), 0);
}

TEST_F(ProgramFilesCopy, AFolderOfOtherFilesIsRefusedAndLargeFilesAreCopiedInPieces)
{
    // A single file without a record beside it is enough to have the folder refused.
    writeFile(to + u"thesis.chp"_qs, "the learner's");
    EXPECT_FALSE(installcopy::CopyProgramFiles(from, to));
    EXPECT_EQ(ui->boxTexts(), QStringList{*installrules::installFolderRefusal(to)});
    // The refusal comes before anything is written: not even a record was added.
    EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::Hidden), QStringList{u"thesis.chp"_qs});

    // A file of several pieces arrives whole, and its record says so.
    const QString fresh = testenv::freshFolder(u"fresh install"_qs);
    // Two full chunks and 123 bytes more, so the copy has to go through several pieces and a short
    // last one.
    QByteArray big(int(installcopy::kCopyChunkBytes * 2 + 123), 'x');
    // Breaks up the run of equal bytes, since a misplaced piece would not show in uniform content.
    // Byte 0 becomes 0, byte 4099 becomes 83, and so on.
    for (int i = 0; i < big.size(); i += 4099)
        big[i] = char(i % 251);
    writeFile(from + u"Big.bmp"_qs, big);
    ASSERT_TRUE(installcopy::CopyProgramFiles(from, fresh));
    EXPECT_EQ(read(fresh + u"Big.bmp"_qs), big);
    InstallManifest manifest;
    ASSERT_EQ(InstallManifest::Load(fresh, manifest), InstallManifest::Status::Read);
    ASSERT_NE(manifest.Find(u"Big.bmp"_qs), nullptr);
    EXPECT_EQ(manifest.Find(u"Big.bmp"_qs)->size, big.size());
    EXPECT_TRUE(InstallManifest::Unchanged(fresh + u"Big.bmp"_qs, *manifest.Find(u"Big.bmp"_qs)));
}

TEST(InstallManifestRecord, AFileAboutToBeWrittenIsTheInstallersInEitherStateAndReadsBackAsWritten)
{
    const QString root = testenv::freshFolder(u"record"_qs);
    writeFile(root + u"Quillarbor"_qs, "old program");
    writeFile(root + u"Hole.bmp"_qs, "the learner's picture");
    qint64 oldSize = 0, newSize = 0;
    QByteArray oldDigest, newDigest;
    ASSERT_TRUE(InstallManifest::DigestOf(root + u"Quillarbor"_qs, oldSize, oldDigest));
    // Written only to obtain the size and digest of the new program, then removed again; the old
    // program is still in place when the record is built.
    writeFile(root + u"new"_qs, "new program");
    ASSERT_TRUE(InstallManifest::DigestOf(root + u"new"_qs, newSize, newDigest));
    QFile::remove(root + u"new"_qs);

    InstallManifest manifest;
    manifest.addFolder(u"resources"_qs);
    manifest.AddFile(u"Quillarbor"_qs, oldSize, oldDigest);
    // The program now has two accepted states, its recorded old bytes and the pending new ones, as
    // during an install that is about to replace it.
    manifest.addPending(u"Quillarbor"_qs, newSize, newDigest);
    // A pending entry alone does not make a file the installer's: the picture on disk does not
    // match the announced digest.
    manifest.addPending(u"Hole.bmp"_qs, newSize, newDigest);
    // The old bytes and the new ones are both the installer's; the learner's are not.
    EXPECT_TRUE(manifest.isInstallersFile(root, u"Quillarbor"_qs));
    // Plays an install that stopped after writing the new program and before recording it as done.
    writeFile(root + u"Quillarbor"_qs, "new program");
    EXPECT_TRUE(manifest.isInstallersFile(root, u"Quillarbor"_qs));
    EXPECT_FALSE(manifest.isInstallersFile(root, u"Hole.bmp"_qs));

    const QByteArray bytes = manifest.toBytes();
    InstallManifest read;
    ASSERT_EQ(InstallManifest::Parse(bytes, read), InstallManifest::Status::Read);
    // Written out again, the parsed record gives the same bytes, so folders, files and pending
    // entries all survive the round trip.
    EXPECT_EQ(read.toBytes(), bytes);
    // Settled: the file that holds its new bytes is recorded so; the other pending record goes.
    read.settlePending(root);
    EXPECT_TRUE(read.pending().isEmpty());
    // The program on disk matches its pending digest, which therefore replaces the old one. The
    // picture does not match and had no earlier entry, so nothing is left of it.
    EXPECT_EQ(read.Find(u"Quillarbor"_qs)->digest, newDigest);
    EXPECT_EQ(read.Find(u"Hole.bmp"_qs), nullptr);

    // Only the writer's one spelling reads: pending files last, each once, never a folder.
    const QByteArray head = InstallManifest::formatLine().toUtf8() + '\n';
    // Well-formed lines of size 3 with a 64-character digest and the path still to be added, so
    // that each case below is damaged by its arrangement and not by its fields.
    const QByteArray n = "N 3 " + QByteArray(64, 'a') + ' ';
    const QByteArray f = "F 3 " + QByteArray(64, 'a') + ' ';
    // In turn: a pending line before a file line, the same pending path twice, pending paths out
    // of name order, and a path that is already a folder.
    for (const QByteArray &damaged : {head + n + "b\n" + f + "a\n", head + n + "b\n" + n + "b\n",
                                      head + n + "b\n" + n + "a\n", head + "D x\n" + n + "x\n"}) {
        InstallManifest out;
        EXPECT_EQ(InstallManifest::Parse(damaged, out), InstallManifest::Status::Damaged) << damaged.toStdString();
    }
}
