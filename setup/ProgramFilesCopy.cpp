#include "setup/ProgramFilesCopy.h"

#include "setup/InstallRules.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/UiServices.h"

#include <QDir>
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
    for (const QFileInfo &entry : entries)
        if (installrules::IsCopiedFile(entry.fileName()))
            files << entry;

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
        const QString target = installFolder + source.fileName();
        if (!mayReplace(source.fileName(), target))
            continue;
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
            *copied << source.fileName();
    }
    if (progress)
        progress->setValue(int(files.size()));
    return true;
}

} // namespace installcopy
