/*
 * Keeps a card's full drawing in a file beside the digest of the picture bytes it was made from,
 * and clears out such files once they are old. Saving and loading both go through the name check
 * and the private folder to one path; saving then puts a header before the drawing, and loading
 * gives the drawing back only if that header matches the card's present bytes. The card's picture
 * bytes must therefore be set before its drawing is saved here. The clean-up knows no card: it
 * goes by the form of the names, the owner and the time of last access.
 */
#include "model/CardDrawingCache.h"

#include <algorithm>

#include "model/Card.h"
#include "model/RegularFile.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file starts with this line, then the hex SHA-256 of the picture bytes
// it belongs to and a line break; the drawing follows.
const QByteArray kMagic = QByteArrayLiteral("QBQCD1\n");
// SHA-256 gives 32 bytes, so 64 hex digits. With the 7 bytes of kMagic and the closing line break
// the header is 72 bytes.
constexpr int kDigestHexLength = 64;
constexpr int kDrawingFormat = 10;

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The result borrows the card's buffer without a copy, so use it at once and never keep it past a
// change of the picture bytes.
QByteArray pictureBytesOf(const Card &card)
{
    const SBuffer &picture = card.PictureBytes();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(picture.Data()), qsizetype(picture.Size()));
}

} // namespace

QString CardDrawingCache::Folder()
{
    const QString folder = platform::AppPaths::tempFolder() + QStringLiteral("cards-%1/").arg(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST is the usual case after the first call; the checks below then decide whether the
    // folder found can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st{};
    // Not followed: a link planted in place of the folder is not ours.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    // Any right for group or others is taken away: 0755 & 077 leaves 055, so the mode is set to
    // 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return folder;
}

bool CardDrawingCache::isOwnName(const Card &card, const QString &name)
{
    const QString own = card.GetCompUID();
    // An empty UID text must stop here, because every name ends with an empty string and "mdf12"
    // would pass the test below.
    if (name.size() > kMaxNameLength || own.isEmpty())
        return false;
    if (name == own)
        return true;
    // The size test asks for at least one digit in between. For the UID text "10002000",
    // "mdf77710002000" leaves "777", while "mdf10002000" is refused.
    if (!name.startsWith(u"mdf") || !name.endsWith(own) || name.size() <= 3 + own.size())
        return false;
    const QStringView digits = QStringView(name).mid(3, name.size() - 3 - own.size());
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString CardDrawingCache::pathFor(const Card &card)
{
    const QString &name = card.getLastSavedFullPictureFilename();
    if (!isOwnName(card, name))
        return QString();
    const QString folder = Folder();
    return folder.isEmpty() ? QString() : folder + name + QStringLiteral(".qcd");
}

QByteArray CardDrawingCache::Encode(const QByteArray &pictureBytes, const QByteArray &drawing)
{
    QByteArray file;
    file.reserve(kMagic.size() + kDigestHexLength + 1 + drawing.size());
    file += kMagic;
    file += digestOf(pictureBytes);
    file += '\n';
    file += drawing;
    return file;
}

std::optional<QByteArray> CardDrawingCache::Decode(const QByteArray &file, const QByteArray &pictureBytes)
{
    // The size is tested first, so that at(71) stays inside the file. A file of exactly 72 bytes
    // with the right digest gives an empty drawing, which is not the same as nullopt.
    const qsizetype headerSize = kMagic.size() + kDigestHexLength + 1;
    if (file.size() < headerSize || !file.startsWith(kMagic) || file.at(headerSize - 1) != '\n')
        return std::nullopt;
    if (file.mid(kMagic.size(), kDigestHexLength) != digestOf(pictureBytes))
        return std::nullopt;
    return file.mid(headerSize);
}

std::optional<QByteArray> CardDrawingCache::Load(const Card &card)
{
    if (card.PictureBytes().Size() == 0)
        return std::nullopt;
    const QString path = pathFor(card);
    if (path.isEmpty() || !QFileInfo::exists(path) || !checkRegularFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    // Asking for one byte over the limit shows up a file that grew after the size test, instead of
    // passing on a cut-off drawing.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    return Decode(bytes, pictureBytesOf(card));
}

bool CardDrawingCache::Store(Card &card, platform::CMetaDraw &canvas, QString *error)
{
    // Must come before pathFor, which reads the name back from the card.
    if (!isOwnName(card, card.getLastSavedFullPictureFilename()))
        card.setLastSavedFullPictureFilename(card.GetCompUID());
    const QString path = pathFor(card);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The temporary card drawings folder cannot be used.");
        return false;
    }
    QByteArray drawing;
    if (!canvas.SaveObjects(drawing, 0, kDrawingFormat)) {
        if (error)
            *error = canvas.LastError();
        return false;
    }
    return platform::saveAtomically(path, Encode(pictureBytesOf(card), drawing), error);
}

bool CardDrawingCache::isCacheFileName(const QString &name)
{
    // A UID text is two decimal numbers, at least four digits in all; an
    // unfinished save of a cache file counts as one.
    static const QRegularExpression cache(QStringLiteral("^(mdf[0-9]+)?[0-9]{4,40}\\.qcd$"));
    // Leaves room beyond the longest card name for the endings, and keeps overlong names away from
    // the pattern.
    if (name.size() > kMaxNameLength + 32)
        return false;
    const QString unfinished = platform::temporaryBaseOf(name);
    return cache.match(unfinished.isEmpty() ? name : unfinished).hasMatch();
}

int CardDrawingCache::removeStale(const QString &tempFolder, std::int64_t nowSeconds, std::int64_t maxAgeSeconds)
{
    static const QRegularExpression folderName(QStringLiteral("^cards-[0-9]{1,10}$"));
    int removed = 0;
    // The temp folder itself is opened without following a link; each
    // cache folder below it is then reached through that descriptor, so a
    // name swapped for a link meanwhile leads nowhere.
    const int temp = ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (temp < 0)
        return 0;
    // Only the names are taken from this listing; each folder is opened anew below temp and
    // checked there.
    const QStringList folders = QDir(tempFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        if (!folderName.match(folder).hasMatch())
            continue;
        const QByteArray folderBytes = QFile::encodeName(folder);
        const int fd = ::openat(temp, folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        DIR *dir = ::fdopendir(fd); // owns fd from here
        if (!dir) {
            ::close(fd);
            continue;
        }
        bool keptAny = false;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat file{};
            // The name is tested first, so other entries cost no stat call; file is filled in
            // whenever ours is true.
            const bool ours = isCacheFileName(QFile::decodeName(name))
                              && ::fstatat(::dirfd(dir), name.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0
                              && S_ISREG(file.st_mode) && file.st_uid == ::geteuid();
            if (!ours) {
                keptAny = true;
                continue;
            }
            // A file exactly maxAgeSeconds old stays, as does one with an access time in the
            // future, whose age is negative. A failed unlink counts as kept, so the folder stays
            // too.
            if (nowSeconds - std::int64_t(file.st_atime) > maxAgeSeconds
                && ::unlinkat(::dirfd(dir), name.constData(), 0) == 0)
                ++removed;
            else
                keptAny = true;
        }
        ::closedir(dir);
        // Only a folder holding nothing any more; rmdir refuses any other.
        if (!keptAny)
            ::unlinkat(temp, folderBytes.constData(), AT_REMOVEDIR);
    }
    ::close(temp);
    return removed;
}
