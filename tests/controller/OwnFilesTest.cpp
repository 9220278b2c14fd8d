// Every file the programs write, written where a symbolic link or a FIFO
// stands under its name: the link is replaced by a regular file and whatever
// it points at stays as it was; a link to a FIFO is never written through.
#include "controller/LayoutFile.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "model/ExceptionLog.h"
#include "platform/system/AppPaths.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/system/AtomicFile.h"
#include "tests/controller/WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One workspace per writer and case, so that each starts from empty folders.
struct OwnFilesTest : WorkspaceFixture
{
    QString outside = testenv::freshFolder(QStringLiteral("outside"));
    void TestBody() override {}
};

struct Writer
{
    const char *name;
    // Makes whatever the writer needs and gives the path it will write.
    std::function<QString(OwnFilesTest &)> target;
    std::function<void(OwnFilesTest &, const QString &)> write;
};

const QByteArray kOutsideBytes = QByteArrayLiteral("the learner's own file, not ours");

mode_t lstatMode(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

void replaceByLink(const QString &path, const QString &to)
{
    QFile::remove(path);
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

std::vector<Writer> writers()
{
    using F = OwnFilesTest;
    return {
        {"settings", [](F &f) { return f.home + QStringLiteral("mcf.ini"); },
         [](F &f, const QString &) { f.pc.folders().SaveInstanceData(); }},
        {"latest layout", [](F &f) { return f.layouts.latestLayoutPath(); },
         [](F &f, const QString &) { f.layouts.SaveLatestLayout(f.commands.saveChaptersFn()); }},
        {"layout", [](F &f) { return f.home + QStringLiteral("work.qlx"); },
         [](F &f, const QString &path) {
             LayoutFile layout(f.pc, path);
             layout.Capture(f.dock, f.windows, nullptr);
             layout.Write();
         }},
        {"transit stream", [](F &f) { return f.home + QStringLiteral("DSLLatest.dsl"); },
         [](F &f, const QString &) { LayoutFile(f.pc, QString()).Capture(f.dock, f.windows, nullptr); }},
        {"layout library list", [](F &f) { return f.home + QStringLiteral("NewLLFiles.ini"); },
         [](F &f, const QString &) { f.layouts.appendLibraryEntry(f.home + QStringLiteral("work.qlx")); }},
        {"tray records", [](F &f) { return f.home + QStringLiteral("ToTray.xml"); },
         [](F &f, const QString &) { f.pc.Notifier().AppendToTrayFile(QStringLiteral("t"), QStringLiteral("m"), 1, 3); }},
        {"palette", [](F &f) { return f.home + QStringLiteral("ColorPallete.ocx"); },
         [](F &, const QString &path) {
             platform::CMetaDraw palette;
             palette.AddObject(platform::canvas::kTypeRectangle, 0, 0, 10, 10);
             palette.SaveObjects(path, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing);
         }},
        {"card cache",
         [](F &f) {
             Card &card = *testchapters::findCard(f.open(QStringLiteral("Cached"), {QStringLiteral("A")}),
                                                  QStringLiteral("A"));
             card.setLastSavedFullPictureFilename(card.GetCompUID());
             return CardDrawingCache::pathFor(card);
         },
         [](F &f, const QString &) {
             platform::CMetaDraw canvas;
             canvas.AddObject(platform::canvas::kTypeRectangle, 0, 0, 10, 10);
             CardDrawingCache::Store(*testchapters::findCard(*f.pc.chapters().Chapters().front(), QStringLiteral("A")), canvas);
         }},
        {"chapter", [](F &f) { return f.open(QStringLiteral("Maths"), {QStringLiteral("A")}).GetPath(); },
         [](F &f, const QString &) {
             Chapter &chapter = *f.pc.chapters().Chapters().front();
             chapter.SetModified(true);
             chapter.Save();
         }},
        {"exception log", [](F &) { return platform::AppPaths::programFolder() + QStringLiteral("ExceptionList.txt"); },
         [](F &f, const QString &) {
             // Reports come at most one in five seconds.
             static std::int64_t later = 0;
             later += 3600 * 1000;
             f.clock.advanceMs(later);
             ReportException(7);
         }},
    };
}

// Every writer, each in a fresh workspace, writes where a link stands under
// its file's name, to what `makeEnd` made outside at `end`; `check` then
// looks at the name and at the link's end.
void writeThroughLinks(const char *end, const std::function<void(const QString &end)> &makeEnd,
                       const std::function<void(const QString &path, const QString &end)> &check)
{
    for (const Writer &writer : writers()) {
        SCOPED_TRACE(writer.name);
        OwnFilesTest f;
        const QString path = writer.target(f);
        const QString outside = f.outside + QString::fromLatin1(end);
        makeEnd(outside);
        if (::testing::Test::HasFatalFailure())
            return;
        replaceByLink(path, outside);
        if (::testing::Test::HasFatalFailure())
            return;
        writer.write(f, path);
        check(path, outside);
    }
}

} // namespace

TEST(OwnFiles, ALinkInTheFolderIsReplacedAndItsTargetStaysWhole)
{
    writeThroughLinks(
        "elsewhere",
        [](const QString &target) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kOutsideBytes);
        },
        [](const QString &path, const QString &target) {
            EXPECT_EQ(WorkspaceFixture::readBytes(target), kOutsideBytes);
            EXPECT_TRUE(S_ISREG(lstatMode(path)));
            EXPECT_GT(QFileInfo(path).size(), 0);
        });
}

TEST(OwnFiles, ALinkToAFifoIsNeverWrittenThrough)
{
    // A write through the link would block for ever on the FIFO.
    writeThroughLinks(
        "pipe", [](const QString &fifo) { ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0); },
        [](const QString &path, const QString &fifo) {
            EXPECT_TRUE(S_ISFIFO(lstatMode(fifo)));
            EXPECT_TRUE(S_ISLNK(lstatMode(path)));
        });
}
