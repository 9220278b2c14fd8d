#pragma once
// The files an install leaves in the program folder for the program to read:
// the prompt picture of a new idea, the colour palette, the wormhole and
// embedded-file icons, the template defaults and the tips. Each ships in
// resources/program/ (the tips in resources/tips/) as our own file.
#include <QString>
#include <QStringList>

#include <span>

struct ProgramFolderFile
{
    QString name;     // the name in the program folder
    QString resource; // the bundled file, relative to the resource folder
};

// Every file of the program folder that comes from the resources.
std::span<const ProgramFolderFile> ProgramFolderFiles();

// The file types (without the dot) whose embedded files have an icon of
// their own, "ce" + type + ".bmp"; a file of another type cannot be embedded.
std::span<const char *const> embeddedFileIconTypes();

// Copies each of ProgramFolderFiles() into `folder` (ending in "/") where it
// is missing, and never over a file the learner has there. Gives the names
// that could not be put there (empty when all is in place).
QStringList copyMissingProgramFiles(const QString &folder);

// The hands-on tutorial's chapter and its layout, copied into `folder` when
// the tutorial is first asked for. A chapter copied now has its associations
// scheduled from this moment, as new associations are, so the learner reads
// it undisturbed and meets a first due card a little later; a copy already
// there is the learner's and stays as it is. Gives the layout's path.
QString copyTutorialIfMissing(const QString &folder);
