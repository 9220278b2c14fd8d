#pragma once
// The full drawing cache: a card's drawing with its idea text pictures, kept
// in the temp folder so that showing the card again needs no rendering.
//
// A cache file is only ever a shortcut. It is kept in a folder private to
// the user, and it carries the digest of the card's picture bytes it was
// made from: a cache that belongs to other bytes (a restored backup, a
// copied chapter, a file someone else put there) is ignored and the card's
// own bytes are shown. Its name comes from the chapter file, so only a name
// made for this very card is used, read or deleted (isOwnName).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class Card;
namespace platform {
class CMetaDraw;
}

class CardDrawingCache
{
public:
    // Largest cache file read: far above any card's drawing.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;
    // Longest accepted name.
    static constexpr int kMaxNameLength = 100;

    // The user's private cache folder, ending in "/", made 0700 when
    // missing; empty when it cannot be made or belongs to someone else.
    static QString Folder();
    // The cache file of `card` (".qcd" after its LastSavedFullPictureFilename);
    // empty when the card has no usable name or there is no folder.
    static QString pathFor(const Card &card);
    // The one rule for a cache name taken from the chapter file: the card's
    // UID text alone, or "mdf", digits and the card's UID text (the name a
    // commit draws). Nothing else, and so never a path, is joined into a
    // file name that is read, written or deleted.
    static bool isOwnName(const Card &card, const QString &name);

    // The cached drawing bytes of `card`, when its file exists, is a regular
    // file within the size limit and belongs to exactly the card's current
    // picture bytes; nothing otherwise.
    static std::optional<QByteArray> Load(const Card &card);
    // Saves `canvas` as the card's cache, matched to the card's current
    // picture bytes, atomically. A card without a usable name is given its
    // UID text as the name (a change of the card). False when it could not
    // be written; `error` says why.
    static bool Store(Card &card, platform::CMetaDraw &canvas, QString *error = nullptr);

    // The clean-up of the caches under `tempFolder` (the program folder's
    // "temp/"), at start as for the rest of it: in every folder there named
    // "cards-" and digits that is a real folder of this user (a link is
    // never followed), the cache files and unfinished saves of them the
    // program made are removed once not read for more than `maxAgeSeconds`
    // before `nowSeconds`, and a folder left empty goes too. Anything else
    // in there is left alone, and so is the folder holding it. Gives the
    // number of files removed.
    static int removeStale(const QString &tempFolder, std::int64_t nowSeconds, std::int64_t maxAgeSeconds);
    // Whether `name` is one the program gives a cache file (a card's UID
    // text or "mdf", digits and it, then ".qcd") or an unfinished save of
    // one.
    static bool isCacheFileName(const QString &name);

    // The file's bytes for `drawing` matched to `pictureBytes`, and back.
    static QByteArray Encode(const QByteArray &pictureBytes, const QByteArray &drawing);
    static std::optional<QByteArray> Decode(const QByteArray &file, const QByteArray &pictureBytes);
};
