#include "controller/ProgramFolderFiles.h"

#include "platform/system/AppPaths.h"

#include <vector>

namespace {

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

} // namespace

std::span<const ProgramFolderFile> ProgramFolderFiles()
{
    static const std::vector<ProgramFolderFile> files = makeList();
    return files;
}

std::span<const char *const> EmbeddedFileIconTypes() { return kIconTypes; }

QStringList CopyMissingProgramFiles(const QString &folder)
{
    QStringList failed;
    for (const ProgramFolderFile &file : ProgramFolderFiles())
        if (!platform::AppPaths::copyResourceIfMissing(file.resource, folder + file.name))
            failed << file.name;
    return failed;
}
