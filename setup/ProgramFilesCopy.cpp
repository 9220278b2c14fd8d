#include "setup/ProgramFilesCopy.h"

#include "setup/InstallManifest.h"
#include "setup/InstallRules.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/UiServices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installcopy {

namespace {

// Copies `source` to `target` atomically in pieces, hashing what it
// writes; the source is read without following a link or blocking on
// anything that is not a regular file, and never past kMaxFileBytes.
bool copyFile(const QFileInfo &source, const QString &target, qint64 &size, QByteArray &digest, bool &readFailed,
              QString &error)
{
    readFailed = true;
    if (!source.isFile() || source.isSymLink() || source.size() > kMaxFileBytes)
        return false;
    const int fd = ::open(QFile::encodeName(source.absoluteFilePath()).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    size = 0;
    bool sourceOk = true;
    const bool saved = platform::saveAtomically(
        target,
        [&](const std::function<bool(const char *, qint64)> &write) {
            QByteArray chunk(kCopyChunkBytes, Qt::Uninitialized);
            for (;;) {
                const ssize_t got = ::read(fd, chunk.data(), size_t(chunk.size()));
                if (got == 0)
                    return true;
                if (got < 0 || size + got > kMaxFileBytes)
                    return sourceOk = false;
                hash.addData(QByteArrayView(chunk.constData(), got));
                size += got;
                if (!write(chunk.constData(), got))
                    return false;
            }
        },
        &error);
    ::close(fd);
    readFailed = !sourceOk;
    digest = hash.result().toHex();
    return saved && sourceOk;
}

// Whether an existing target may be replaced. A file that holds the
// shipped bytes already, or that the earlier install made and nobody
// changed since, is the installer's to replace; a file the learner may have
// made or changed is replaced only on the learner's Yes, and the question's
// default keeps it.
bool mayReplace(const QString &root, const QString &name, qint64 shippedSize, const QByteArray &shippedDigest,
                const InstallManifest &earlier)
{
    const QString target = root + name;
    const QFileInfo existing(target);
    if (!existing.exists() && !existing.isSymLink())
        return true;
    // Only a file that would be asked about is read: a program is replaced
    // in any case.
    if (!installrules::replaceQuestion(name, false, false))
        return true;
    qint64 size = 0;
    QByteArray digest;
    const bool same = InstallManifest::DigestOf(target, size, digest) && size == shippedSize && digest == shippedDigest;
    const std::optional<QString> question =
        installrules::replaceQuestion(name, same, !same && earlier.isInstallersFile(root, name));
    if (!question)
        return true;
    return platform::ui().messageBox(*question + target, QString(), platform::MsgButtons::YesNoKeep,
                                     platform::MsgIcon::Question) == platform::MsgResult::Yes;
}

// The folders of `relative` under `root` that do not exist yet, outermost
// first, in `missing`; gives the folder that stands in the way (a link or a
// file where a folder goes), or "".
QString missingFoldersFor(const QString &root, const QString &relative, QStringList &missing)
{
    missing.clear();
    QString folder = root;
    const QStringList parts = relative.split(u'/');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += parts[i];
        const QFileInfo info(folder);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return folder;
        if (!info.exists())
            missing << parts.mid(0, i + 1).join(u'/');
        folder += u'/';
    }
    return QString();
}

void stop(const QString &text, const QString &path)
{
    platform::ui().messageBox(text, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning, path);
}

} // namespace

QString readFailure() { return QStringLiteral("A file of the program could not be read, so the installation stopped."); }

QString writeFailure()
{
    return QStringLiteral("A file of the program could not be written into the chosen folder, so the installation "
                          "stopped.");
}

bool CopyProgramFiles(const QString &distribution, const QString &installFolder, QStringList *copied,
                      const CopyObserver &observe)
{
    // Links are left out: the install holds its own files, never a
    // distribution's pointer to somewhere else.
    const QFileInfoList entries =
        QDir(distribution).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    QList<QFileInfo> files;
    QStringList names; // relative to both folders
    for (const QFileInfo &entry : entries)
        if (installrules::isCopiedFile(entry.fileName())) {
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
            stop(readFailure(), resources);
            return false;
        }
        found.sort();
        for (const QString &path : found) {
            files << QFileInfo(path);
            names << QLatin1String(kResourceFolder) + path.mid(resources.size());
        }
    }

    // The install step decides again, on the folder as it is now: the page
    // that chose it may have been left open a long time.
    if (const std::optional<QString> refusal = installrules::installFolderRefusal(installFolder)) {
        stop(*refusal, installFolder);
        return false;
    }
    // What an earlier install made, to tell its files from the learner's;
    // the new record keeps its entries for files not replaced now. An
    // install that stopped half way is settled first, and a record that
    // claims what the program writes (an older installer recorded the
    // settings file) gives that up: it is the learner's.
    InstallManifest manifest;
    InstallManifest::Load(installFolder, manifest);
    manifest.removeLeftoverSaves(installFolder);
    manifest.settlePending(installFolder);
    manifest.forgetWhere(&installrules::isProgramWrittenFile);
    const InstallManifest earlier = manifest;
    const auto save = [&] {
        QString error;
        if (manifest.Save(installFolder, &error))
            return true;
        stop(writeFailure(), installFolder + InstallManifest::FileName() + QStringLiteral("\n") + error);
        return false;
    };
    // Whatever happens, the record lists what was made so far, so that the
    // uninstaller (and a second try) knows these files.
    const auto finish = [&](bool ok) {
        manifest.settlePending(installFolder);
        return save() && ok;
    };
    // The record is there before the first file, and is saved again before
    // each file is written with the bytes that file is to get: a stop at any
    // moment, a kill included, leaves no file of the installer's unknown.
    if (!save())
        return false;

    const std::unique_ptr<platform::Progress> progress = platform::ui().progress(
        QStringLiteral("Installing Quillarbor"), QStringLiteral("Copying the program files..."), int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo &source = files[i];
        if (progress) {
            progress->setValue(i);
            // The learner stopped it: what was copied stays whole.
            if (progress->wasCanceled())
                return finish(false);
        }
        if (!InstallManifest::isRecordablePath(names[i])) {
            stop(readFailure(), source.absoluteFilePath());
            return finish(false);
        }
        const QString target = installFolder + names[i];
        QStringList missing;
        if (const QString inTheWay = missingFoldersFor(installFolder, names[i], missing); !inTheWay.isEmpty()) {
            stop(writeFailure(), inTheWay);
            return finish(false);
        }
        qint64 shippedSize = 0;
        QByteArray shippedDigest;
        if (source.isSymLink() || source.size() > kMaxFileBytes
            || !InstallManifest::DigestOf(source.absoluteFilePath(), shippedSize, shippedDigest)) {
            stop(readFailure(), source.absoluteFilePath());
            return finish(false);
        }
        if (!mayReplace(installFolder, names[i], shippedSize, shippedDigest, earlier))
            continue;
        for (const QString &folder : missing)
            manifest.addFolder(folder);
        manifest.addPending(names[i], shippedSize, shippedDigest);
        if (!save())
            return false;
        if (observe)
            observe(names[i], CopyStep::Recorded);
        for (const QString &folder : missing) {
            if (!QDir().mkdir(installFolder + folder)) {
                stop(writeFailure(), installFolder + folder);
                return finish(false);
            }
        }
        qint64 size = 0;
        QByteArray digest;
        bool readFailed = false;
        QString error;
        if (!copyFile(source, target, size, digest, readFailed, error)) {
            if (readFailed)
                stop(readFailure(), source.absoluteFilePath());
            else
                stop(writeFailure(), target + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
            return finish(false);
        }
        manifest.AddFile(names[i], size, digest);
        // The saved file is ours and regular: give it the source's mode,
        // but no one else may change an installed program.
        if (!QFileInfo(target).isSymLink())
            QFile::setPermissions(target, source.permissions() & ~QFileDevice::WriteOther);
        if (copied)
            *copied << names[i];
        if (observe)
            observe(names[i], CopyStep::Copied);
    }
    if (progress)
        progress->setValue(int(files.size()));
    return finish(true);
}

} // namespace installcopy
