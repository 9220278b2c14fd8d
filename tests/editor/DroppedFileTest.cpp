/*
 * Runs droppedfile::Check on real files and compares both its verdict and the message boxes it
 * raises. The fixture writes the files into a folder of its own and records the boxes, so answers
 * to a question must be queued before the call that asks it. Between them the tests show that
 * content decides rather than the file name, and that a readable picture above a size limit is
 * taken only after a Yes.
 */
#include "editor/DroppedFile.h"

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/PictureFormat.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

using droppedfile::Verdict;

namespace {

class DroppedFile : public ::testing::Test
{
protected:
    // Returns the full path, which the refusal text quotes. The file is closed when the local
    // QFile goes out of scope, so the bytes are written out before a caller checks the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray png()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return platform::canvas::pictureformat::encodePng(image);
    }
    // Saved by the canvas itself, so the bytes follow the program's own drawing format instead of
    // a copy kept here.
    static QByteArray drawing()
    {
        platform::CMetaDraw canvas;
        canvas.AddObject(platform::canvas::kTypeRectangle, 0, 0, 10, 10);
        QByteArray bytes;
        canvas.SaveObjects(bytes, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing);
        return bytes;
    }

    QString folder = testenv::freshFolder(QStringLiteral("drop"));
    platform::ScopedRecordingUi ui;
};

} // namespace

TEST_F(DroppedFile, OnlyReadablePicturesAndDrawingsAreTaken)
{
    const QString fifo = folder + QStringLiteral("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notes = write(QStringLiteral("notes.txt"), "plain words, not a picture");
    const QString unreadable = write(QStringLiteral("secret.png"), png());
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    // Permission bits do not stop root, so the test tries the file itself. If it opens, the
    // unreadable case at the end is skipped, as it could not be refused for that reason.
    const bool rootReadsAnything = QFile(unreadable).open(QIODevice::ReadOnly);
    const QString refusedText = QStringLiteral("'%1' is neither a picture nor a drawing of this program, "
                                               "so it cannot be added to the card.");
    const QString unableText = QStringLiteral("Unable to access file required to add");
    const struct
    {
        const char *name;
        QString path;
        Verdict verdict;
        QString box;
    } cases[] = {
        {"picture", write(QStringLiteral("photo.png"), png()), Verdict::Accept, QString()},
        {"picture with a misleading name", write(QStringLiteral("photo.txt"), png()), Verdict::Accept, QString()},
        {"our drawing", write(QStringLiteral("shapes.qcd"), drawing()), Verdict::Accept, QString()},
        {"text", notes, Verdict::Refused, refusedText.arg(notes)},
        {"empty file", write(QStringLiteral("empty.png"), {}), Verdict::Refused,
         refusedText.arg(folder + QStringLiteral("empty.png"))},
        {"missing", folder + QStringLiteral("gone.png"), Verdict::Refused, unableText},
        {"folder", folder, Verdict::Refused, unableText},
        // A pipe would block a reader for ever.
        {"pipe", fifo, Verdict::Refused, unableText},
    };
    for (const auto &c : cases) {
        // Boxes accumulate, so they are cleared to tie each comparison to one case.
        ui->clear();
        EXPECT_EQ(droppedfile::Check(c.path), c.verdict) << c.name;
        // An empty box text means that no box may appear at all, not a box with empty text.
        EXPECT_EQ(ui->boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.name;
    }
    if (!rootReadsAnything) {
        ui->clear();
        EXPECT_EQ(droppedfile::Check(unreadable), Verdict::Refused);
        EXPECT_EQ(ui->boxTexts(), QStringList{unableText});
    }
}

TEST_F(DroppedFile, ALargeFileIsAskedAboutBeforeItIsLoaded)
{
    // A picture with 500001 bytes in all: its header says picture, its size asks.
    QByteArray bytes = png();
    // Zero bytes after the picture bring it to exactly 500000, the largest size taken without a
    // question; the next file is one byte longer.
    const QString exact = write(QStringLiteral("exact.png"), bytes + QByteArray(500000 - bytes.size(), '\0'));
    const QString large = write(QStringLiteral("large.png"), bytes + QByteArray(500001 - bytes.size(), '\0'));
    EXPECT_EQ(droppedfile::Check(exact), Verdict::Accept);
    EXPECT_EQ(ui->boxCount(), 0);

    ui->pushAnswer(platform::MsgResult::No);
    EXPECT_EQ(droppedfile::Check(large), Verdict::Declined);
    ui->pushAnswer(platform::MsgResult::Yes);
    EXPECT_EQ(droppedfile::Check(large), Verdict::Accept);
    // 500001 / 1024 is 488.28, shown as 488k with the fraction dropped.
    const QString question = QStringLiteral("This file is 488k in size, which means using it as an object in "
                                            "Quillarbor may be very slow.\r\n Are you sure you wish to proceed?");
    // Two boxes, because the question is put on each call: the earlier No is not remembered.
    EXPECT_EQ(ui->boxTexts(), (QStringList{question, question}));
}
