/*
 * Moves captured card records from the hand-over file to the importer without losing one on the
 * way. claim() first looks for a claim file that is still there, then takes the hand-over file
 * under its lock: it copies the content, saves the claim file and only then empties the queue.
 * After the import, finishClaim appends what was not used and drops the claim file, while
 * keepDamagedRecords collects unusable bytes separately.
 */
#include "model/CapturedCardFile.h"

#include "model/CapturedCard.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/WaitingFileLock.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace capturedcard {

namespace {

// The size of a regular file that is not a link; -1 for anything else.
qint64 regularFileSize(const QString &path)
{
    struct stat info;
    // lstat looks at a link itself instead of its target, so a link gives -1 like a missing file,
    // while an empty regular file gives 0.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
}

bool readRegularFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The read has a bound of its own, so a file that grew after its size was taken is still not
    // loaded without limit.
    bytes = file.read(kMaxFileBytes + 1);
    return true;
}

} // namespace

QString handOverPath()
{
    return platform::AppPaths::programFolder() + QStringLiteral("NewCard_FromPickwell.pkw");
}

QString claimPathFor(const QString &handOverPath) { return handOverPath + QStringLiteral(".importing"); }

bool appendRecord(const QString &path, const QByteArray &recordBytes, QString *error)
{
    platform::WaitingFileLock lock;
    if (!lock.lock(path, kLockTimeoutMs, error))
        return false;
    return lock.append(recordBytes, error);
}

Claim claim(const QString &path)
{
    Claim result;
    const QString claimPath = claimPathFor(path);
    const qint64 leftSize = regularFileSize(claimPath);
    if (leftSize > kMaxFileBytes) {
        result.state = Claim::State::SetAside;
        result.keptAs = platform::keepDamagedFile(claimPath, platform::KeepDamaged::Move);
        return result;
    }
    if (leftSize >= 0) {
        // An import that did not finish: its cards come first.
        if (!readRegularFile(claimPath, result.bytes)) {
            result.state = Claim::State::Busy;
            return result;
        }
        result.state = result.bytes.isEmpty() ? Claim::State::Nothing : Claim::State::Claimed;
        // An empty claim file holds no cards, so it is removed and the hand-over file gets its
        // turn.
        if (result.state == Claim::State::Nothing)
            QFile::remove(claimPath);
        else
            return result;
    }
    // exists() follows links, so a link whose target is gone is caught only by the second test.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return result;

    platform::WaitingFileLock lock;
    if (!lock.lock(path, kLockTimeoutMs, &result.error)) {
        result.state = Claim::State::Busy;
        return result;
    }
    const qint64 size = lock.size();
    if (size == 0)
        return result;
    if (size > kMaxFileBytes) {
        // Kept whole for the learner, never read into memory.
        lock.unlock();
        result.state = Claim::State::SetAside;
        result.keptAs = platform::keepDamagedFile(path, platform::KeepDamaged::Move);
        return result;
    }
    // The order matters: the queue is emptied only once the claim file is written. If a step
    // fails, the claim file goes, because the cards are still queued and would otherwise be
    // imported twice.
    if (!lock.readAll(result.bytes) || !platform::saveAtomically(claimPath, result.bytes, &result.error)
        || !lock.truncate()) {
        QFile::remove(claimPath);
        result.bytes.clear();
        result.state = Claim::State::Busy;
        return result;
    }
    result.state = Claim::State::Claimed;
    return result;
}

bool finishClaim(const QString &path, const QByteArray &unused, QString *error)
{
    // Records put back go to the end of the queue, behind cards captured during the import.
    if (!unused.isEmpty() && !appendRecord(path, unused, error))
        return false;
    QFile::remove(claimPathFor(path));
    return true;
}

QString keepDamagedRecords(const QString &path, const QByteArray &records)
{
    const QString kept = path + QStringLiteral(".damaged");
    if (!platform::appendAtomically(kept, records, kMaxFileBytes))
        return {};
    return kept;
}

} // namespace capturedcard
