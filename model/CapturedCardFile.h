#pragma once
// The hand-over file "NewCard_FromPickwell.pkw" as a queue between the two
// programs. The capture tool appends whole records under the file's lock.
// The study program claims what is there: under the lock it copies the
// content into a claim file beside it and empties the hand-over file, so a
// card written meanwhile waits for the next import, and a crash during the
// import leaves the claim file to be imported first at the next start.
#include <QByteArray>
#include <QString>

namespace capturedcard {

// How long either program waits for the other to release the file.
constexpr int kLockTimeoutMs = 2000;

// The hand-over file in the program folder, and its claim file.
QString handOverPath();
QString claimPathFor(const QString &handOverPath);

// Adds one record's bytes at the end of the file. False, with `error` set,
// when the file could not be locked or written: nothing was added then.
bool appendRecord(const QString &handOverPath, const QByteArray &recordBytes, QString *error = nullptr);

struct Claim {
    enum class State {
        Nothing,   // no cards waiting
        Claimed,   // `bytes` holds them, the claim file too
        Busy,      // the file could not be locked or read; it stays for later
        SetAside,  // too large to read: kept as `keptAs`, a new queue begins
    };
    State state = State::Nothing;
    QByteArray bytes;
    QString keptAs;
    QString error;
};

// Takes the waiting cards: a claim file left by an earlier import first,
// else the hand-over file's content. The caller imports `bytes` and then
// calls finishClaim.
Claim claim(const QString &handOverPath);
// Ends a claim: `unused` (records that did not become cards) goes back into
// the hand-over file, and the claim file is removed once that succeeded.
// False when putting back failed; the claim file then stays.
bool finishClaim(const QString &handOverPath, const QByteArray &unused, QString *error = nullptr);
// Keeps records that cannot be used in "<hand-over file>.damaged", after any
// kept before; gives that file's path, or empty when it cannot be written.
QString keepDamagedRecords(const QString &handOverPath, const QByteArray &records);

} // namespace capturedcard
