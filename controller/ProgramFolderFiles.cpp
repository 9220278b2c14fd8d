/*
 * Fills the program folder from the bundled resources without replacing files already there. One
 * list, built on first use, pairs each target name with its resource and drives the copying of the
 * program files. The tutorial is handled apart, because a freshly copied chapter is also loaded,
 * rescheduled card by card and saved. Both copy functions join folder and name directly, so the
 * folder must end in "/".
 */
#include "controller/ProgramFolderFiles.h"

#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/system/AppPaths.h"

#include <QFileInfo>

#include <vector>

namespace {

// Each type also adds an icon to the copy list: "wav" gives "cewav.bmp", taken from
// "program/cewav.bmp". A new type therefore needs its bundled icon.
constexpr const char *kIconTypes[] = {"wav", "mp3", "ogg", "pdf", "txt", "doc", "docx",
                                      "odt", "htm", "html", "jpg", "png", "zip"};

std::vector<ProgramFolderFile> makeList()
{
    std::vector<ProgramFolderFile> files;
    for (const char *name : {"DefaultNewDataPrompt.bmp", "ColorPallete.ocx", "Hole.bmp", "TempCardDefault.ocx",
                             "TempIdeasDefault.ocx"})
        files.push_back({QLatin1String(name), QStringLiteral("program/") + QLatin1String(name)});
    files.push_back({QStringLiteral("Tips.tip"), QStringLiteral("tips/Tips.tip")});
    for (const char *type : kIconTypes) {
        const QString name = QStringLiteral("ce") + QLatin1String(type) + QStringLiteral(".bmp");
        files.push_back({name, QStringLiteral("program/") + name});
    }
    return files;
}

// Every association of the card scheduled from now, in its record and on
// the card's drawing, which the card window reads it back from.
void scheduleAsNew(Card &card)
{
    platform::CMetaDraw canvas;
    // A card that cannot be drawn keeps its old schedule in both places, as nothing has been reset
    // yet.
    if (!card.ShowOnCanvas(canvas, 0, true))
        return;
    bool any = false;
    for (CardObject *object : card.Objects()) {
        // The kind test must come first: it is what makes the cast to Assoc below valid.
        if (object->Kind() != CardObject::KindAssoc || object->IsDeleted())
            continue;
        static_cast<Assoc *>(object)->ResetSchedule();
        object->StoreInCanvas(canvas);
        any = true;
    }
    QByteArray bytes;
    canvas.SetCurrentHandle(platform::canvas::kWholeDrawing);
    // Without a rescheduled association the card's picture bytes stay untouched.
    if (any && canvas.SaveObjects(bytes, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing))
        card.setPictureBytes(bytes);
}

} // namespace

std::span<const ProgramFolderFile> ProgramFolderFiles()
{
    // Never changed after it is built, so the spans handed out stay valid.
    static const std::vector<ProgramFolderFile> files = makeList();
    return files;
}

std::span<const char *const> embeddedFileIconTypes() { return kIconTypes; }

QStringList copyMissingProgramFiles(const QString &folder)
{
    QStringList failed;
    for (const ProgramFolderFile &file : ProgramFolderFiles())
        if (!platform::AppPaths::copyResourceIfMissing(file.resource, folder + file.name))
            failed << file.name;
    return failed;
}

QString copyTutorialIfMissing(const QString &folder)
{
    const QString chapterName = QStringLiteral("Hands_On_Tutorial.chp");
    const QString target = folder + chapterName;
    // exists() follows links, so a dangling link needs the second test to count as present.
    const bool missing = !QFileInfo::exists(target) && !QFileInfo(target).isSymLink();
    if (missing && platform::AppPaths::copyResourceIfMissing(chapterName, target)) {
        Chapter chapter;
        chapter.SetPath(target);
        if (chapter.Load()) {
            for (Card *card : chapter.Cards())
                scheduleAsNew(*card);
            chapter.Save(); // a failure has been shown; the copy then stays unscheduled
        }
    }
    const QString layout = QStringLiteral("Tutorial_Layout.qlx");
    platform::AppPaths::copyResourceIfMissing(layout, folder + layout);
    return folder + layout;
}
