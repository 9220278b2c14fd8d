#include "setup/ProgramFilesCopy.h"

#include "setup/InstallRules.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/UiServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace installcopy {

namespace {

bool readWhole(const QFileInfo &source, QByteArray &bytes)
{
    if (!source.isFile() || source.isSymLink() || source.size() > kMaxFileBytes)
        return false;
    QFile file(source.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.read(kMaxFileBytes + 1);
    return file.error() == QFileDevice::NoError && bytes.size() <= kMaxFileBytes;
}

bool mayReplace(const QString &name, const QString &target)
{
    const QFileInfo existing(target);
    if (!existing.exists() && !existing.isSymLink())
        return true;
    const std::optional<QString> question = installrules::OverwriteQuestion(name);
    if (!question)
        return true;
    return platform::ui().messageBox(*question + target, QString(), platform::MsgButtons::YesNo,
                                     platform::MsgIcon::Question) == platform::MsgResult::Yes;
}

// Makes the folders of `relative` under `root` one by one, never through a
// link or over a file; gives the folder that could not be made, or "".
QString madeFolderFor(const QString &root, const QString &relative)
{
    QString folder = root;
    const QStringList parts = relative.split(u'/');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += parts[i];
        const QFileInfo info(folder);
        if (info.isSymLink() || (info.exists() && !info.isDir()) || (!info.exists() && !QDir().mkdir(folder)))
            return folder;
        folder += u'/';
    }
    return QString();
}

void stop(const QString &text, const QString &path)
{
    platform::ui().messageBox(text, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning, path);
}

} // namespace

QString ReadFailure() { return QStringLiteral("A file of the program could not be read, so the installation stopped."); }

QString WriteFailure()
{
    return QStringLiteral("A file of the program could not be written into the chosen folder, so the installation "
                          "stopped.");
}

bool CopyProgramFiles(const QString &distribution, const QString &installFolder, QStringList *copied)
{
    // Links are left out: the install holds its own files, never a
    // distribution's pointer to somewhere else.
    const QFileInfoList entries =
        QDir(distribution).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    QList<QFileInfo> files;
    QStringList names; // relative to both folders
    for (const QFileInfo &entry : entries)
        if (installrules::IsCopiedFile(entry.fileName())) {
            files << entry;
            names << entry.fileName();
        }
    // The bundled files, sub-folders kept; a link (to a file or a folder) is
    // not followed, so nothing from outside the distribution comes along.
    const QString resources = distribution + QLatin1String(kResourceFolder);
    const QFileInfo resourceInfo(resources);
    if (resourceInfo.isDir() && !resourceInfo.isSymLink()) {
        QStringList found;
        QDirIterator it(resources, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext() && found.size() <= kMaxResourceFiles)
            found << it.next();
        if (found.size() > kMaxResourceFiles) {
            stop(ReadFailure(), resources);
            return false;
        }
        found.sort();
        for (const QString &path : found) {
            files << QFileInfo(path);
            names << QLatin1String(kResourceFolder) + path.mid(resources.size());
        }
    }

    const std::unique_ptr<platform::Progress> progress = platform::ui().progress(
        QStringLiteral("Installing Quillarbor"), QStringLiteral("Copying the program files..."), int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo &source = files[i];
        if (progress) {
            progress->setValue(i);
            // The learner stopped it: what was copied stays whole.
            if (progress->wasCanceled())
                return false;
        }
        QByteArray bytes;
        if (!readWhole(source, bytes)) {
            stop(ReadFailure(), source.absoluteFilePath());
            return false;
        }
        const QString target = installFolder + names[i];
        if (names[i].contains(u'/')) {
            const QString folder = madeFolderFor(installFolder, names[i]);
            if (!folder.isEmpty()) {
                stop(WriteFailure(), folder);
                return false;
            }
        } else if (!mayReplace(names[i], target)) {
            continue;
        }
        QString error;
        if (!platform::saveAtomically(target, bytes, &error)) {
            stop(WriteFailure(), target + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
            return false;
        }
        // The saved file is ours and regular: give it the source's mode,
        // but no one else may change an installed program.
        if (!QFileInfo(target).isSymLink())
            QFile::setPermissions(target, source.permissions() & ~QFileDevice::WriteOther);
        if (copied)
            *copied << names[i];
    }
    if (progress)
        progress->setValue(int(files.size()));
    return true;
}

} // namespace installcopy
