// The files the program expects in its program folder: the shipped copies are
// usable as they are, start-up puts them in where they are missing, and a
// learner's own version is never touched. The pictures and the palette were
// written by the builder below, through QPainter and the program's own
// palette window; it writes them again when run by hand:
//   test_controller --gtest_also_run_disabled_tests \
//     --gtest_filter='ProgramFolderFiles.DISABLED_WriteTheShippedFiles'
#include "controller/ProgramFolderFiles.h"
#include "editor/DlgPickColor.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Drawing.h"
#include "platform/system/AppPaths.h"
#include "platform/system/ColorRef.h"
#include "tests/support/CardWorld.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace platform::canvas;

namespace {

QString shipped(const QString &resource) { return QStringLiteral(QB_SOURCE_DIR "/resources/") + resource; }

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The palette's own colours, in the order the swatches show them: a row of
// soft fills for ideas, a row of strong colours for text and lines, greys.
constexpr platform::COLORREF kPaletteColours[] = {
    0xFFFFFF, 0xD8F6FF, 0xCCF2FF, 0xD6ECD9, 0xF2E6CC, 0xF2D9E6, 0xE0E0F5, 0xDCE6F0,
    0x3C8CF0, 0x2CB8F5, 0x4FA84F, 0xB88A2E, 0xA0522D, 0x8B3D8B, 0x3030C8, 0x7A4A1E,
    0x000000, 0x404040, 0x808080, 0xC0C0C0,
};

// An embedded file's icon: a small tag of the type's colour with its name.
struct IconLook
{
    const char *type;
    QRgb colour;
};
constexpr IconLook kIconLooks[] = {
    {"wav", 0xff2e7d32}, {"mp3", 0xff2e7d32}, {"ogg", 0xff2e7d32}, {"pdf", 0xffc62828}, {"txt", 0xff546e7a},
    {"doc", 0xff1565c0}, {"docx", 0xff1565c0}, {"odt", 0xff1565c0}, {"htm", 0xffef6c00}, {"html", 0xffef6c00},
    {"jpg", 0xff6a1b9a}, {"png", 0xff6a1b9a}, {"zip", 0xff5d4037},
};

QFont labelFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The picture a new idea shows until the learner types: 220 x 20, the size
// the idea takes for it.
QImage promptPicture()
{
    QImage image(220, 20, QImage::Format_RGB32);
    image.fill(QColor(0xff, 0xfd, 0xf4));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xc8, 0xb8, 0x8a), 1, Qt::DashLine));
    p.drawRect(QRectF(0.5, 0.5, 219, 19));
    QFont font = labelFont(12, false);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0x6b, 0x5e, 0x3c));
    p.drawText(QRect(0, 0, 220, 20), Qt::AlignCenter, QStringLiteral("Double click here and type"));
    return image;
}

// The wormhole beside an idea that leads to another card: a dark swirl on
// which the card's name is written in white.
QImage holePicture()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient swirl(QPointF(20, 10), 20);
    swirl.setColorAt(0, QColor(0x05, 0x08, 0x20));
    swirl.setColorAt(0.6, QColor(0x1a, 0x3a, 0x8c));
    swirl.setColorAt(1, QColor(0x6f, 0x9c, 0xe8));
    p.setBrush(swirl);
    p.setPen(QPen(QColor(0x10, 0x20, 0x50), 1));
    p.drawEllipse(QRectF(0.5, 0.5, 39, 19));
    return image;
}

QImage iconPicture(const IconLook &look)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = QColor::fromRgb(look.colour);
    QLinearGradient shade(0, 0, 0, 20);
    shade.setColorAt(0, base.lighter(135));
    shade.setColorAt(1, base);
    QPainterPath tag;
    tag.addRoundedRect(QRectF(0.5, 0.5, 39, 19), 5, 5);
    p.fillPath(tag, shade);
    p.setPen(QPen(base.darker(140), 1));
    p.drawPath(tag);
    p.setFont(labelFont(11, true));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 40, 20), Qt::AlignCenter, QString::fromLatin1(look.type).toUpper());
    return image;
}

// The template defaults: an empty drawing, so that new cards and ideas start
// plain until the learner makes a default of their own.
QByteArray emptyDrawing()
{
    platform::CMetaDraw canvas;
    QByteArray bytes;
    canvas.SetCurrentHandle(kWholeDrawing);
    EXPECT_TRUE(canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing));
    return bytes;
}

void saveBmp(const QImage &image, const QString &name)
{
    ASSERT_TRUE(image.save(shipped(QStringLiteral("program/") + name), "BMP")) << name.toStdString();
}

const ProgramFolderFile *entry(const QString &name)
{
    for (const ProgramFolderFile &file : ProgramFolderFiles())
        if (file.name == name)
            return &file;
    return nullptr;
}

QString freshProgramFolder(const char *name) { return testenv::freshFolder(QLatin1String(name)) + u'/'; }

} // namespace

TEST(ProgramFolderFiles, DISABLED_WriteTheShippedFiles)
{
    QDir().mkpath(shipped(QStringLiteral("program")));
    saveBmp(promptPicture(), QStringLiteral("DefaultNewDataPrompt.bmp"));
    saveBmp(holePicture(), QStringLiteral("Hole.bmp"));
    for (const IconLook &look : kIconLooks)
        saveBmp(iconPicture(look), QStringLiteral("ce%1.bmp").arg(QLatin1String(look.type)));
    for (const char *name : {"TempCardDefault.ocx", "TempIdeasDefault.ocx"}) {
        QFile file(shipped(QStringLiteral("program/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(emptyDrawing());
    }
    // The palette is the default one with our colours added, as a learner
    // adds them through " Add ".
    const QString palette = shipped(QStringLiteral("program/ColorPallete.ocx"));
    QFile::remove(palette);
    DlgPickColor picker({}, {}, palette);
    picker.resize(480, 320);
    for (platform::COLORREF colour : kPaletteColours)
        picker.QueueAddedColor(colour);
    picker.TakeAddedColors();
    ASSERT_TRUE(QFileInfo(palette).isFile());
}

// Every file the program reads from its folder ships and is what its reader
// takes: the pictures load, the palette has its controls and our swatches,
// the template defaults are drawings.
TEST(ProgramFolderFiles, EveryShippedFileIsUsable)
{
    ASSERT_FALSE(ProgramFolderFiles().empty());
    for (const ProgramFolderFile &file : ProgramFolderFiles()) {
        SCOPED_TRACE(file.name.toStdString());
        const QString path = shipped(file.resource);
        ASSERT_TRUE(QFileInfo(path).isFile());
        if (file.name.endsWith(u".bmp")) {
            platform::CMetaDraw canvas;
            EXPECT_EQ(canvas.LoadObjects(path, kLoadInsert, kFormatSniff), 1);
            const QImage picture(path);
            EXPECT_EQ(picture.size(), file.name == u"DefaultNewDataPrompt.bmp" ? QSize(220, 20) : QSize(40, 20));
        } else if (file.name.endsWith(u".ocx")) {
            platform::CMetaDraw canvas;
            EXPECT_EQ(canvas.LoadObjects(bytesOf(path), kLoadReplace, kFormatDrawing), 1);
        } else {
            EXPECT_TRUE(bytesOf(path).startsWith(";")); // the tips file's own header comment
        }
    }
    for (const char *type : embeddedFileIconTypes())
        EXPECT_NE(entry(QStringLiteral("ce%1.bmp").arg(QLatin1String(type))), nullptr) << type;

    const QString palette = shipped(entry(QStringLiteral("ColorPallete.ocx"))->resource);
    platform::CMetaDraw canvas;
    ASSERT_EQ(canvas.LoadObjects(bytesOf(palette), kLoadReplace, kFormatDrawing), 1);
    const Drawing &d = canvas.drawing();
    ASSERT_EQ(d.count(), DlgPickColor::kFirstSwatchPosition - 1 + int(std::size(kPaletteColours)));
    for (int i = 0; i < int(std::size(kPaletteColours)); ++i) {
        const CanvasObject &swatch = d.at(DlgPickColor::kFirstSwatchPosition - 1 + i);
        EXPECT_EQ(swatch.type, kTypeRectangle);
        EXPECT_EQ(swatch.bounds.width(), DlgPickColor::kSwatchSize);
        EXPECT_EQ(swatch.attr.fillColor, kPaletteColours[i]) << i;
    }
    // The three controls in front make it a palette the picker keeps.
    EXPECT_EQ(d.at(0).tagName, QStringLiteral("Recent"));
    EXPECT_EQ(d.at(1).tagName, QStringLiteral("Add"));
    EXPECT_EQ(d.at(2).tagName, QStringLiteral("Delete"));
}

// A start on an empty folder leaves every file there, byte for byte the
// shipped one; a start on a folder with the learner's own versions keeps
// each of them as it was.
TEST(ProgramFolderFiles, StartCopiesWhatIsMissingAndKeepsTheLearnersOwn)
{
    const QString empty = freshProgramFolder("empty-program-folder");
    EXPECT_EQ(copyMissingProgramFiles(empty), QStringList());
    for (const ProgramFolderFile &file : ProgramFolderFiles())
        EXPECT_EQ(bytesOf(empty + file.name), bytesOf(shipped(file.resource))) << file.name.toStdString();

    const QString own = freshProgramFolder("learners-program-folder");
    for (const ProgramFolderFile &file : ProgramFolderFiles()) {
        QFile mine(own + file.name);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("the learner's own " + file.name.toUtf8());
    }
    EXPECT_EQ(copyMissingProgramFiles(own), QStringList());
    for (const ProgramFolderFile &file : ProgramFolderFiles())
        EXPECT_EQ(bytesOf(own + file.name), "the learner's own " + file.name.toUtf8()) << file.name.toStdString();
    // A second start changes nothing either.
    EXPECT_EQ(copyMissingProgramFiles(empty), QStringList());
}

// What stands at a file's name other than a file: a link to a file elsewhere
// is the learner's and stays; a link to nothing is replaced by a regular
// file in the folder, and nothing is written where it pointed; a folder is
// left and reported.
TEST(ProgramFolderFiles, LinksAndFoldersAtTheNameAreNotWrittenThrough)
{
    const QString folder = freshProgramFolder("linked-program-folder");
    const QString outside = freshProgramFolder("outside-program-folder");
    const QString name = QStringLiteral("DefaultNewDataPrompt.bmp");
    const QString resource = entry(name)->resource;

    QFile theirs(outside + QStringLiteral("mine.bmp"));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("mine");
    theirs.close();
    ASSERT_TRUE(QFile::link(theirs.fileName(), folder + name));
    EXPECT_TRUE(platform::AppPaths::copyResourceIfMissing(resource, folder + name));
    EXPECT_TRUE(QFileInfo(folder + name).isSymLink());
    EXPECT_EQ(bytesOf(theirs.fileName()), "mine");

    ASSERT_TRUE(QFile::remove(folder + name));
    const QString nowhere = outside + QStringLiteral("nowhere.bmp");
    ASSERT_TRUE(QFile::link(nowhere, folder + name));
    EXPECT_TRUE(platform::AppPaths::copyResourceIfMissing(resource, folder + name));
    EXPECT_FALSE(QFileInfo(folder + name).isSymLink());
    EXPECT_EQ(bytesOf(folder + name), bytesOf(shipped(resource)));
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    const QString tips = QStringLiteral("Tips.tip");
    ASSERT_TRUE(QDir().mkpath(folder + tips));
    EXPECT_FALSE(platform::AppPaths::copyResourceIfMissing(entry(tips)->resource, folder + tips));
    EXPECT_TRUE(QFileInfo(folder + tips).isDir());
}

// With the shipped prompt picture in the program folder an idea without text
// is made, showing the picture at the size the idea takes for it, and no box.
TEST(ProgramFolderFiles, ANewIdeaFindsItsPromptPicture)
{
    const QString folder = platform::AppPaths::programFolder();
    QFile::remove(folder + QStringLiteral("DefaultNewDataPrompt.bmp"));
    ASSERT_EQ(copyMissingProgramFiles(folder), QStringList());
    testenv::CardWorld world;
    platform::CMetaDraw &canvas = world.canvas;
    Idea *idea = world.card.AddIdea(canvas, QPoint(8000, 8000), nullptr, false);
    ASSERT_NE(idea, nullptr);
    EXPECT_EQ(world.ui->boxTexts(), QStringList());
    int l = 0, t = 0, r = 0, b = 0;
    canvas.SetCurrentHandle(idea->canvasHandle(2));
    ASSERT_TRUE(canvas.GetObjectBounds(l, t, r, b));
    EXPECT_EQ(QSize(r - l, b - t), QSize(220, 20));
}
