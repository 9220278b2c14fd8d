#include "model/Chapter.h"

#include "model/Assoc.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "model/ModelServices.h"
#include "model/ModifiedFlags.h"
#include "model/RegularFile.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "model/TextBufferPool.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"
#include "platform/system/ThreadPlacement.h"
#include "platform/system/UiServices.h"
#include "platform/system/WorkCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNewNameText = QStringLiteral("Type your NEW Chapter Name");
QString g_chapterFolder;

void showBox(const QString &text) { platform::ui().message(text); }

// The detail of a failed save: the file and, when known, why.
QString saveFailureDetail(const QString &path, const QString &reason)
{
    QStringList lines;
    if (!path.isEmpty())
        lines << QStringLiteral("File: %1").arg(path);
    if (!reason.isEmpty())
        lines << reason;
    return lines.join(u'\n');
}

// The chapters whose folders a load swept for their leftover temporaries in
// this run, by canonical path. A save of ours that fails takes its temporary
// away, and one killed part way leaves its lock file behind (only a holder
// that lets go removes it), so after the first sweep of a run a chapter's
// folder is listed again only when a holder of the chapter ended without
// letting go, or after a save of it failed in this run.
std::mutex g_sweptLock;
QSet<QString> g_swept;

// Removes what interrupted saves of the chapter at `canonicalPath` left
// beside it, when this run has not yet, or when `holderLeftLock`.
void sweepLeftoversOf(const QString &canonicalPath, bool holderLeftLock)
{
    {
        std::lock_guard<std::mutex> locked(g_sweptLock);
        if (!holderLeftLock && g_swept.contains(canonicalPath))
            return;
        g_swept.insert(canonicalPath);
    }
    const QFileInfo canonical(canonicalPath);
    const QString name = canonical.fileName();
    if (!name.contains(u'*') && !name.contains(u'?') && !name.contains(u'['))
        platform::removeLeftoverTemporaries(canonical.absolutePath(), {name});
}

// After a failed save of the chapter at `canonicalPath`: its next load looks
// for what the save may have left.
void forgetSweepOf(const QString &canonicalPath)
{
    std::lock_guard<std::mutex> locked(g_sweptLock);
    g_swept.remove(canonicalPath);
}

// A chapter file's raw UTF-16LE code units, read into a text from the pool
// (touched before, so reading costs no fresh pages) a part at a time: the
// reader goes through each part while it is still in the processor's cache,
// instead of bringing the whole file in from memory a second time. An odd
// last byte cannot be part of the text and is noted.
//
// The text starts where, in its page, it lies half a page from the file's
// bytes in theirs: the system's copy into it then runs at full speed. A few
// bytes past them (as a heap block starts) some processors copy up to three
// times slower, longer than the rest of the load takes.
//
// A large file is read ahead on a thread of its own while the cards already
// read in are being read, so that the system's copy of the bytes and the
// reading of the cards overlap instead of adding up. The thread writes only
// past what it has handed over and the loader reads only what was handed
// over; the thread is joined before the text or the file goes.
class ChapterFileText
{
public:
    // The units the text may start into its buffer: a page's worth.
    static constexpr qsizetype kLeadMost = 2048;

    ChapterFileText() = default;
    ChapterFileText(const ChapterFileText &) = delete;
    ChapterFileText &operator=(const ChapterFileText &) = delete;
    ~ChapterFileText() { Close(); }

    bool Open(const QString &path, LoadReport &report, QString &error)
    {
        if (!checkRegularFile(path, &error))
            return false;
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return Fail(error, QString::fromLocal8Bit(std::strerror(errno)));
        struct stat st{};
        if (::fstat(m_fd, &st) != 0)
            return Fail(error, QString::fromLocal8Bit(std::strerror(errno)));
        if (!S_ISREG(st.st_mode)) // replaced since the check
            return Fail(error, QStringLiteral("'%1' is not a regular file, so it cannot be read.").arg(path));
        if (std::uint64_t(st.st_size) >= 0xFFFFFFFFu)
            return Fail(error, QStringLiteral("The file is too large."));
        m_size = qsizetype(st.st_size / 2);
        m_text = TextBufferPool::Take(m_size + kLeadMost);
        if (m_text.size() != m_size + kLeadMost)
            return Fail(error, QStringLiteral("There is not enough memory to read the file."));
        // Taken while nobody else holds the text: once cards share it, a
        // write access through the text would copy it whole.
        char16_t *const buffer = reinterpret_cast<char16_t *>(m_text.data());
        const std::uintptr_t inPage = reinterpret_cast<std::uintptr_t>(buffer) % 4096;
        m_units = buffer + (4096 + 2048 - inPage) % 4096 / 2;
        if (st.st_size % 2 != 0)
            report.note(QStringLiteral("The file's length was odd; its last byte was ignored."));
        return true;
    }

    // Reads at least `units` more code units, or up to the end. False on a
    // read error, with `error` set and the file closed.
    bool readMore(qsizetype units, QString &error)
    {
        const qsizetype until = std::min(m_size, m_read + std::max(units, qsizetype(1)));
        if (m_read == 0 && m_fd >= 0 && m_size >= Chapter::kReadAheadFromUnits && !m_ahead.joinable())
            startReadingAhead();
        if (m_ahead.joinable())
            return takeReadAhead(until, error);
        while (m_fd >= 0 && m_read < until) {
            const Part part = readPart(m_read, m_oddByte, until);
            if (part.failed)
                return Fail(error, part.error);
            if (part.ended) { // the file got shorter while it was read
                Close();
                break;
            }
            m_read = part.read;
            m_oddByte = part.oddByte;
        }
        if (m_read == m_size)
            Close();
        return true;
    }

    // What has been read so far, as a view into Text().
    QStringView Read() const { return QStringView(m_units, m_read); }
    // The buffer the text lies in.
    const QString &Text() const { return m_text; }
    // The file's length in code units.
    qsizetype Size() const { return m_size; }
    // The text, for the pool; its content past Read() is undefined.
    QString Release()
    {
        Close();
        m_units = nullptr;
        return std::move(m_text);
    }

private:
    // What one read of the file gave: the code units read in all, and the
    // byte of a unit not yet whole.
    struct Part
    {
        qsizetype read = 0;
        qsizetype oddByte = 0;
        bool ended = false;
        bool failed = false;
        QString error;
    };

    // One read of the file from `read` units and `oddByte` bytes towards
    // `until` units, turned into code units of this machine.
    Part readPart(qsizetype read, qsizetype oddByte, qsizetype until) const
    {
        Part part;
        part.read = read;
        part.oddByte = oddByte;
        const qsizetype bytesDone = read * 2 + oddByte;
        ssize_t n = -1;
        do {
            n = ::read(m_fd, reinterpret_cast<char *>(m_units) + bytesDone, std::size_t(until * 2 - bytesDone));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            part.failed = true;
            part.error = QString::fromLocal8Bit(std::strerror(errno));
            return part;
        }
        if (n == 0) {
            part.ended = true;
            return part;
        }
        const qsizetype whole = (bytesDone + n) / 2;
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            qFromLittleEndian<quint16>(m_units + read, whole - read, m_units + read);
        part.oddByte = (bytesDone + n) % 2;
        part.read = whole;
        return part;
    }

    // Brings in the fresh pages that begin inside bytes [from, until) of the
    // text before the system's copy writes there. A page first met inside a
    // read is brought in while the read holds the lock of the process's
    // whole memory map, for as long as the system takes to clear it (in a
    // virtual machine, for a page the host took back, many times longer),
    // and every growth of the loader's heap for the cards it reads waits
    // behind it. Met here, in the thread's own code, it takes the lock of
    // this one mapping only, where the system locks mappings one by one
    // (Linux since 6.4). The bytes written are read over at once; a page
    // that holds bytes already handed over is never written.
    void touchPagesFrom(qsizetype from, qsizetype until) const
    {
        constexpr std::uintptr_t kPage = 4096;
        char *const bytes = reinterpret_cast<char *>(m_units);
        const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(bytes + until);
        for (std::uintptr_t page = (reinterpret_cast<std::uintptr_t>(bytes + from) + kPage - 1) & ~(kPage - 1);
             page < end; page += kPage)
            *reinterpret_cast<volatile char *>(page) = 0;
    }

    void startReadingAhead()
    {
        m_stop = false;
        m_aheadDone = false;
        m_aheadRead = m_read;
        try {
            // Side by side with the loader, not on its processor: a load of a
            // few milliseconds ends before the system would move either.
            m_ahead = std::thread([this, from = m_read, oddByte = m_oddByte, total = m_size,
                                   loader = platform::currentProcessor()] {
                platform::moveOffProcessor(loader);
                readAhead(from, oddByte, total);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the file is read here, part by part.
        }
    }

    // The read-ahead thread: the file's units from `read` (and `oddByte`
    // bytes) to `total`, a part at a time, each handed over as soon as it is
    // read. What the loader has is never read here.
    void readAhead(qsizetype read, qsizetype oddByte, qsizetype total)
    {
        Part part;
        while (read < total && !m_stop.load(std::memory_order_relaxed)) {
            const qsizetype until = std::min(total, read + Chapter::kReadPartUnits);
            touchPagesFrom(read * 2 + oddByte, until * 2);
            part = readPart(read, oddByte, until);
            if (part.failed || part.ended)
                break;
            read = part.read;
            oddByte = part.oddByte;
            std::lock_guard<std::mutex> locked(m_aheadLock);
            m_aheadRead = read;
            m_aheadOddByte = oddByte;
            m_aheadReady.notify_one();
        }
        std::lock_guard<std::mutex> locked(m_aheadLock);
        if (part.failed)
            m_aheadError = part.error;
        m_aheadDone = true;
        m_aheadReady.notify_one();
    }

    // Waits until the read-ahead has `until` units or has stopped, and takes
    // all it has.
    bool takeReadAhead(qsizetype until, QString &error)
    {
        QString failure;
        bool done = false;
        {
            std::unique_lock<std::mutex> locked(m_aheadLock);
            m_aheadReady.wait(locked, [&] { return m_aheadDone || m_aheadRead >= until; });
            m_read = m_aheadRead;
            m_oddByte = m_aheadOddByte;
            done = m_aheadDone;
            failure = m_aheadError;
        }
        if (!failure.isEmpty())
            return Fail(error, failure);
        if (done || m_read == m_size)
            Close();
        return true;
    }

    bool Fail(QString &error, const QString &why)
    {
        Close();
        error = why;
        return false;
    }
    void Close()
    {
        if (m_ahead.joinable()) {
            m_stop = true;
            m_ahead.join();
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    QString m_text;
    char16_t *m_units = nullptr;
    qsizetype m_size = 0;
    qsizetype m_read = 0;
    qsizetype m_oddByte = 0;

    std::thread m_ahead;
    std::atomic<bool> m_stop{false};
    std::mutex m_aheadLock;
    std::condition_variable m_aheadReady;
    // Guarded by m_aheadLock: what the read-ahead has handed over.
    qsizetype m_aheadRead = 0;
    qsizetype m_aheadOddByte = 0;
    bool m_aheadDone = false;
    QString m_aheadError;
};

} // namespace

const QString Chapter::kNameRefused =
    QStringLiteral("Cannot have the following list of characters in the name of the chapter.\r\n"
                   "' /\\:*?\"<>|.  ' \r\n   AND \r\n There are certain reserved chapternames that you "
                   "cannot use.");

Chapter::Chapter() : m_cards(std::make_unique<PtrList>(60)), m_uid(newModelUID()) {}

Chapter::~Chapter() { DeleteAllCards(); }

std::unique_ptr<Card> Chapter::NewCard() { return std::make_unique<Card>(); }

namespace {

// Where a new chapter goes: beside the last one opened or named, else in the
// learner's documents folder (else home), never wherever the program was
// started from.
QString folderForNewChapters()
{
    if (!g_chapterFolder.isEmpty())
        return g_chapterFolder;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString Chapter::NewNamePrompt() const { return folderForNewChapters() + kNewNameText; }

void Chapter::DeleteAllCards()
{
    for (Card *card : Cards())
        delete card;
    m_cards->SetCount(0);
    m_kept.clear();
    // The old file's unreadable end belongs to the cards just destroyed.
    m_unreadTail.clear();
    listChanged();
}

QString Chapter::ChapterFolder() { return g_chapterFolder; }

void Chapter::setChapterFolder(const QString &folder) { g_chapterFolder = folder; }

void Chapter::AssignNewUID()
{
    m_uid = newModelUID();
    m_modified = true;
}

void Chapter::listChanged() { m_depthsValid = false; }

// ---- reading ----

bool Chapter::Load()
{
    m_report.clear();
    m_lastError.clear();
    m_lock.Unlock();
    if (m_path.isEmpty() || !checkRegularFile(m_path, &m_lastError))
        return false;
    // A lock file there before the lock is taken was left by a holder that
    // never let go: killed or crashed, perhaps part way through a save.
    const bool holderLeftLock = ChapterLock::lockFileBeside(m_path);
    ChapterLock lock;
    if (!lock.Lock(m_path, &m_lastError))
        return false;
    // A save of this chapter killed between naming its new file and the
    // rename leaves that file behind; with the lock held no save of ours is
    // running, so it can go.
    sweepLeftoversOf(lock.CanonicalPath(), holderLeftLock);
    ChapterFileText file;
    if (!file.Open(lock.CanonicalPath(), m_report, m_lastError)
        || !file.readMore(Chapter::kReadPartUnits, m_lastError))
        return false;
    // A chapter file names its UID near its start; a file that does not is
    // read whole before it is refused, as any file without one is.
    if (!file.Read().contains(u"<UID1>")
        && (!file.readMore(file.Size(), m_lastError) || !file.Read().contains(u"<UID1>"))) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("The file is not a chapter file.");
        TextBufferPool::Give(file.Release());
        return false;
    }
    bool readFailed = false;
    ReadText(file.Read(), &file.Text(), [&](qsizetype units) {
        readFailed = readFailed || !file.readMore(units, m_lastError);
        return file.Read().size();
    });
    // Cards keep views into the text while their drawings stay as stored;
    // the pool hands the buffer out again once the last of them lets go.
    TextBufferPool::Give(file.Release());
    if (readFailed) {
        DeleteAllCards(); // a part of a chapter is no chapter
        return false;
    }
    if (!m_path.contains(u"Hands_On_Tutorial.chp"))
        g_chapterFolder = DirOfPath(m_path);
    m_lock = std::move(lock);
    ModelServices::Repair().RepairChapter(*this);
    return true;
}

void Chapter::ReadText(QStringView text) { ReadText(text, nullptr, {}); }

void Chapter::ReadText(QStringView text, const QString *owner, const std::function<qsizetype(qsizetype)> &more)
{
    DeleteAllCards(); // a second load replaces what the first one read
    // Views into the text: a card body is read where it stands, and only
    // what is kept is copied.
    QStringView tag, value;
    qsizetype pos = 0, next = 0;
    const Card *lastRead = nullptr;
    // Where the "<" of the element just found stand: its card reader finds
    // the card's elements among them and searches the drawing only once.
    TagMarkList marks;
    for (;;) {
        if (!xmlNextElementInGrowingText(text, pos, tag, value, next, marks)) {
            // Perhaps only not read in yet. An element found in a part of
            // the text is the one found in all of it, so only a miss is
            // tried again, and the search goes on where it stopped; at
            // least as much again as is pending is read, so that however
            // long an element, trying again stays linear.
            const qsizetype read = more ? more(std::max(kReadPartUnits, text.size() - pos)) : text.size();
            if (read <= text.size())
                break;
            text = QStringView(text.data(), read);
            continue;
        }
        pos = next;
        if (tagIs(tag, u"Card")) {
            std::unique_ptr<Card> card = NewCard();
            const bool read = marks.complete ? card->readXmlMarked(owner, value, marks.view(), &m_report)
                              : owner        ? card->readXmlSharing(*owner, value, &m_report)
                                             : card->ReadXml(value, &m_report);
            if (read) {
                lastRead = card.get();
                m_cards->Add(card.release());
                continue;
            }
            // Dropping the record would erase it from disk at the next save,
            // and with it the parent of its child cards.
            m_kept.push_back({lastRead, card->GetUID(), value.toString()});
            m_report.note(QStringLiteral("A card without any idea could not be read; it is kept unchanged in the file."));
        } else if (tagIs(tag, u"UID1")) {
            m_uid.uid1 = platform::num::parseUInt(value);
        } else if (tagIs(tag, u"UID2")) {
            m_uid.uid2 = platform::num::parseUInt(value);
        } else if (tagIs(tag, u"VersionQuillarborThatSavedThis")) {
            m_savedByVersion = platform::num::parseInt(value);
        } else {
            HandleUnknownTag(tag.toString(), value.toString());
        }
    }
    m_lastTextSize = text.size();
    const QStringView rest = text.mid(pos).trimmed();
    if (!rest.isEmpty()) {
        m_unreadTail = text.mid(pos).toString();
        m_report.note(QStringLiteral("The end of the file could not be read; it is kept unchanged in the file."));
    }
    checkTree();
    listChanged();
}

bool Chapter::hasKeptRecordWithUID(const CompUID &uid) const
{
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const KeptRecord &k) { return k.uid == uid; });
}

// Notes repeated card UIDs (the chapter repair renews them) and breaks loops
// of parent links, which would leave their cards outside the tree and send
// every upward walk round for ever.
void Chapter::checkTree()
{
    const int n = m_cards->GetCount();
    QHash<quint64, int> first;
    first.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (first.contains(Card::uidKey(CardAt(i)->GetUID())))
            m_report.note(QStringLiteral("A card had the same UID as another card."));
        else
            first.insert(Card::uidKey(CardAt(i)->GetUID()), i);
    }
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(std::size_t(n), Unseen);
    std::vector<int> path;
    for (int start = 0; start < n; ++start) {
        path.clear();
        int i = start;
        while (i >= 0 && state[std::size_t(i)] == Unseen) {
            state[std::size_t(i)] = OnPath;
            path.push_back(i);
            const CompUID parent = CardAt(i)->GetParentUID();
            const auto found = parent.uid1 == 0 ? first.constEnd() : first.constFind(Card::uidKey(parent));
            i = found == first.constEnd() ? -1 : found.value();
        }
        if (i >= 0 && state[std::size_t(i)] == OnPath) {
            // The last card on the path points back into it: cut that link.
            CardAt(path.back())->setParentUID(CompUID{});
            m_report.note(QStringLiteral("Cards whose parents formed a loop were moved to the top level."));
        }
        for (int p : path)
            state[std::size_t(p)] = Done;
    }
}

// ---- writing ----

Chapter::Text Chapter::buildText()
{
    Text result;
    result.text.reserve(m_lastTextSize + m_lastTextSize / 8 + 256);
    result.ideaLessCards = buildTextInto(result.text);
    return result;
}

int Chapter::buildTextInto(QString &out)
{
    int ideaLessCards = 0;
    XmlWriteUInt(QStringLiteral("UID1"), m_uid.uid1, out);
    XmlWriteUInt(QStringLiteral("UID2"), m_uid.uid2, out);
    XmlWriteInt(QStringLiteral("VersionQuillarborThatSavedThis"), kVersion, out);
    WriteExtraTags(out);
    // The kept records by the card they follow, found once per save: a
    // search of all of them after every card made saving quadratic.
    QHash<const Card *, std::vector<std::size_t>> keptAfter;
    keptAfter.reserve(qsizetype(m_kept.size()));
    for (std::size_t k = 0; k < m_kept.size(); ++k)
        keptAfter[m_kept[k].after].push_back(k);
    platform::WorkCount::add(2 * m_kept.size()); // the index and the last walk
    std::vector<bool> written(m_kept.size(), false);
    const auto writeKeptAfter = [&](const Card *card) {
        const auto found = keptAfter.constFind(card);
        platform::WorkCount::add(1);
        if (found == keptAfter.constEnd())
            return;
        platform::WorkCount::add(found.value().size());
        for (std::size_t k : found.value()) {
            out += u"\r\n<Card>";
            out += m_kept[k].body;
            out += u"</Card>\r\n";
            written[k] = true;
        }
    };
    writeKeptAfter(nullptr);
    for (Card *card : Cards()) {
        if (!card->IsDeleted() && !card->hasLiveIdea())
            ++ideaLessCards;
        card->WriteXml(out);
        writeKeptAfter(card);
    }
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        if (!written[k])
            out += QStringLiteral("\r\n<Card>") + m_kept[k].body + QStringLiteral("</Card>\r\n");
    }
    out += m_unreadTail;
    return ideaLessCards;
}

bool Chapter::writeTo(const QString &path)
{
    // Built in a buffer the pool keeps from save to save (no fresh pages for
    // a text of a hundred megabytes) and written straight from it, a
    // megabyte at a time: larger calls gain nothing measurable, and this way
    // the bytes written so far show in the process's I/O counts.
    QString text = TextBufferPool::Take(m_lastTextSize + m_lastTextSize / 8 + 256);
    text.truncate(0); // the room stays
    buildTextInto(text);
    m_lastTextSize = text.size();
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        char16_t *p = reinterpret_cast<char16_t *>(text.data());
        qToLittleEndian<quint16>(p, text.size(), p);
    }
    const bool written = platform::saveAtomically(
        path,
        [&](const std::function<bool(const char *, qint64)> &write) {
            constexpr qint64 kSlice = qint64(1) << 20;
            const char *const bytes = reinterpret_cast<const char *>(text.constData());
            const qint64 size = qint64(text.size()) * 2;
            for (qint64 at = 0; at < size; at += kSlice) {
                if (!write(bytes + at, std::min(kSlice, size - at)))
                    return false;
            }
            return true;
        },
        &m_lastError);
    TextBufferPool::Give(std::move(text));
    if (!written)
        forgetSweepOf(path);
    return written;
}

bool Chapter::Save() { return saveIntoFile() == SaveOutcome::Saved; }

Chapter::SaveOutcome Chapter::saveIntoFile()
{
    if (!m_lock.IsLocked()) {
        showBox(QStringLiteral("Failed Save ") + GetTypeName() + QStringLiteral(" As No File Opened!"));
        return SaveOutcome::Failed;
    }
    if (m_path.isEmpty())
        return SaveOutcome::Failed;
    if (!writeTo(m_lock.CanonicalPath())) {
        const QString folder = QFileInfo(m_lock.CanonicalPath()).absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            // Nothing is lost: the chapter stays modified and in memory.
            const QString question = QStringLiteral("The chapter cannot be saved, because the folder '%1' "
                                                    "cannot be written to.\r\nSave it somewhere else?")
                                         .arg(folder);
            if (!platform::ui().askYesNo(question))
                return SaveOutcome::Declined;
            return ChooseNameAndCreate(false) ? SaveOutcome::Saved : SaveOutcome::Failed;
        }
        platform::ui().messageWithDetail(QStringLiteral("FailedToSaveChapter"),
                                         saveFailureDetail(m_path, m_lastError));
        return SaveOutcome::Failed;
    }
    m_lock.rekey();
    SetModified(false);
    return SaveOutcome::Saved;
}

bool Chapter::SaveWithRetry()
{
    if (!IsModified())
        return true;
    for (;;) {
        const SaveOutcome outcome = hasOpenFile()      ? saveIntoFile()
                                    : ChooseNameAndCreate(false) ? SaveOutcome::Saved
                                                                 : SaveOutcome::Failed;
        if (outcome == SaveOutcome::Saved)
            return true;
        // Trying again would only ask the same question of the same folder.
        if (outcome == SaveOutcome::Declined)
            return false;
        if (platform::ui().messageBox(QStringLiteral("FailedToSaveChapterTryAgain?"), QString(),
                                      platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                                      saveFailureDetail(m_path, m_lastError))
            != platform::MsgResult::Yes)
            return false;
    }
}

// ---- naming ----

bool Chapter::ChooseNameAndCreate(bool useCurrentPath)
{
    const QString prompt = NewNamePrompt();
    QString path = m_path;
    if (!useCurrentPath) {
        const QString ext = GetExtension();
        const QString filter = QStringLiteral("Quillarbor %1 Files (*.%2)").arg(GetTypeName(), ext);
        const QString title =
            QStringLiteral("       ***** Confirm Name And Location for ") + GetTypeName() + QStringLiteral(" *****");
        path = platform::ui().saveFileName(title, m_path.isEmpty() ? prompt : m_path, filter);
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().compare(ext, Qt::CaseInsensitive) != 0)
            path += u'.' + ext; // the dialog's default extension
    }
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        showBox(u'\'' + path + QStringLiteral("' ") + GetTypeName() + QStringLiteral(" Name Already In Use - cancelling"));
        return false;
    }
    g_chapterFolder = DirOfPath(path);
    const QString title = FileTitleOfPath(path);
    if (title.isEmpty() || title == kNewNameText)
        return false;
    if (!isAcceptableName(title)) {
        showBox(kNameRefused);
        return false;
    }
    // The new file is locked and made exclusively before anything is
    // written, and only a finished save moves the chapter onto it: until
    // then the chapter keeps its old file and that file's lock.
    ChapterLock lock;
    QString error;
    const QByteArray created = QFile::encodeName(ChapterLock::canonicalOf(path));
    const int fd = lock.Lock(path, &error) ? ::open(created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                                          : -1;
    if (fd < 0) {
        m_lastError = error.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : error;
        showBox(QStringLiteral("FailedToOpenNewFileToSaveTo"));
        return false;
    }
    ::close(fd);
    if (!writeTo(lock.CanonicalPath())) {
        ::unlink(created.constData());
        platform::ui().messageWithDetail(QStringLiteral("FailedToSaveChapter"), saveFailureDetail(path, m_lastError));
        return false;
    }
    lock.rekey();
    m_lock = std::move(lock);
    m_path = path;
    SetModified(false);
    return true;
}

bool Chapter::isAcceptableName(QStringView name)
{
    // A separator or a dot would let the name reach out of the folder
    // ("../x", "a/b") or change the extension; a control character makes a
    // file the learner cannot tell apart or type.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return QStringView(u"<*?/\\|.").contains(c) || c.category() == QChar::Other_Control;
    });
}

bool Chapter::CreateFileWithName(const QString &name)
{
    // Decided on the name itself, before any path is built from it.
    if (name.isEmpty())
        return false;
    if (!isAcceptableName(name)) {
        showBox(kNameRefused);
        return false;
    }
    const QString former = m_path;
    if (m_path.isEmpty()) {
        m_path = folderForNewChapters() + name + u'.' + GetExtension();
    } else {
        const QFileInfo info(m_path);
        m_path = DirOfPath(m_path) + name + (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    }
    if (ChooseNameAndCreate(true))
        return true;
    m_path = former;
    return false;
}

QString Chapter::DisplayName(bool withTitle) const
{
    if (m_path.isEmpty())
        return kNewNameText;
    if (!withTitle)
        return m_path;
    return QStringLiteral("%1   (%2)").arg(FileTitleOfPath(m_path), m_path);
}

// ---- state and lookups ----

bool Chapter::IsModified() { return modified::wholeOrAnyPart(m_modified, Cards()); }

void Chapter::SetModified(bool value) { modified::setWhole(m_modified, value, Cards()); }

Card *Chapter::CardAt(int index) const { return m_cards->At<Card>(index); }

bool Chapter::IndexOfCard(const Card *card, int &index) const
{
    index = (card && !card->IsDeleted()) ? m_cards->IndexOf(card) : -1;
    return index >= 0;
}

int Chapter::IndexOfCard(const Card *card) const
{
    int index = -1;
    IndexOfCard(card, index);
    return index;
}

Card *Chapter::FindCardByUID(const CompUID &uid) const
{
    Card *found = nullptr;
    platform::guarded(221, [&] {
        for (Card *card : Cards()) {
            if (!card->IsDeleted() && card->GetUID() == uid) {
                found = card;
                return;
            }
        }
    });
    return found;
}

// ---- the tree ----

void Chapter::ComputeDepths()
{
    if (m_depthsValid && m_depthsEpoch == Card::treeEpoch())
        return;
    platform::guarded(125, [&] {
        const int n = m_cards->GetCount();
        QSet<quint64> known;
        known.reserve(n);
        for (const Card *card : Cards())
            known.insert(Card::uidKey(card->GetUID()));
        // The parents of the levels walked into, top level first: the
        // recursion of a pre-order walk, kept on the heap.
        std::vector<CompUID> parents{CompUID{}};
        for (int i = 0; i < n; ++i) {
            Card *card = CardAt(i);
            CompUID parent = card->GetParentUID();
            // A parent that is no card here (a record kept unread, or one
            // the repair has not mended yet) puts the card at the top level,
            // so that one such card does not end the walk for all after it.
            if (parent.uid1 == 0 || !known.contains(Card::uidKey(parent)))
                parent = CompUID{};
            for (;;) {
                const CompUID &level = parents.back();
                if ((parent.uid1 == 0 && level.uid1 == 0) || parent == level)
                    break;
                if (i > 0 && parent == CardAt(i - 1)->GetUID()) {
                    parents.push_back(parent);
                    break;
                }
                if (parents.size() == 1) {
                    parent = CompUID{}; // out of pre-order: the top level
                    break;
                }
                parents.pop_back();
            }
            card->m_depth = std::int32_t(parents.size());
        }
        m_depthsValid = true;
        m_depthsEpoch = Card::treeEpoch();
    });
}

Card *Chapter::NextCardAtDepth(const Card *card, Card *&higher)
{
    higher = nullptr;
    Card *next = nullptr;
    const bool ok = platform::guarded(126, [&] {
        ComputeDepths();
        const int index = IndexOfCard(card);
        if (index < 0)
            return;
        for (int i = index + 1; i < m_cards->GetCount(); ++i) {
            Card *other = CardAt(i);
            if (other->IsDeleted() || other->Depth() > card->Depth())
                continue;
            if (other->Depth() == card->Depth())
                next = other;
            else
                higher = other;
            return;
        }
    });
    if (!ok)
        higher = nullptr;
    return ok ? next : nullptr;
}

std::vector<Card *> Chapter::childCards(const Card *parent)
{
    ComputeDepths();
    std::vector<Card *> children;
    int from = 0;
    std::int32_t depth = 1;
    if (parent) {
        from = IndexOfCard(parent);
        if (from < 0)
            return children;
        depth = parent->Depth() + 1;
        ++from;
    }
    for (int i = from; i < m_cards->GetCount(); ++i) {
        Card *card = CardAt(i);
        if (card->Depth() < depth)
            break;
        if (card->Depth() == depth && !card->IsDeleted())
            children.push_back(card);
    }
    return children;
}

int Chapter::subtreeEnd(int index)
{
    ComputeDepths();
    const std::int32_t depth = CardAt(index)->Depth();
    int end = index + 1;
    while (end < m_cards->GetCount() && CardAt(end)->Depth() > depth)
        ++end;
    return end;
}

int Chapter::placeFor(Card &card, Card *reference, int mode)
{
    // Positions are in the full list, deleted cards included, because that
    // is the list the card goes into.
    const int refIndex = (reference && !reference->IsDeleted()) ? m_cards->IndexOf(reference) : -1;
    switch (mode) {
    case 0:
        if (refIndex < 0)
            return -1;
        card.setParentUID(reference->GetUID());
        return refIndex + 1;
    case 1: {
        if (refIndex < 0)
            return -1;
        card.setParentUID(reference->GetParentUID());
        Card *higher = nullptr;
        const Card *sibling = NextCardAtDepth(reference, higher);
        const Card *before = sibling ? sibling : higher;
        return before ? m_cards->IndexOf(before) : m_cards->GetCount();
    }
    case -1:
        if (refIndex < 0)
            return -1;
        card.setParentUID(reference->GetParentUID());
        return refIndex;
    case 2:
        return reference ? -1 : m_cards->GetCount();
    default:
        return -2;
    }
}

bool Chapter::InsertCard(std::unique_ptr<Card> &card, Card *reference, int mode)
{
    if (!card)
        return false;
    const int at = placeFor(*card, reference, mode);
    if (at == -2)
        return true;
    if (at < 0 || !m_cards->InsertAt(at, card.get()))
        return false;
    card.release();
    m_modified = true;
    listChanged();
    return true;
}

std::unique_ptr<Card> Chapter::takeCard(Card *card)
{
    const int index = card ? m_cards->IndexOf(card) : -1;
    if (index < 0)
        return nullptr;
    // Records kept after it now follow the card before it.
    const Card *before = index > 0 ? CardAt(index - 1) : nullptr;
    for (KeptRecord &kept : m_kept) {
        if (kept.after == card)
            kept.after = before;
    }
    m_cards->RemoveAt(index);
    m_modified = true;
    listChanged();
    return std::unique_ptr<Card>(card);
}

bool Chapter::moveCard(Card *card, Card *reference, int mode)
{
    const int from = IndexOfCard(card);
    if (from < 0 || (mode != 0 && mode != 1 && mode != -1 && mode != 2))
        return false;
    if (mode == 2 ? reference != nullptr : IndexOfCard(reference) < 0)
        return false;
    const int end = subtreeEnd(from);
    const int refIndex = reference ? m_cards->IndexOf(reference) : -1;
    if (refIndex >= from && refIndex < end)
        return false;
    std::vector<Card *> block;
    block.reserve(std::size_t(end - from));
    for (int i = from; i < end; ++i)
        block.push_back(CardAt(i));
    const CompUID parent = card->GetParentUID();
    const auto putBack = [&](int at) {
        for (std::size_t k = 0; k < block.size(); ++k)
            m_cards->InsertAt(at + int(k), block[k]);
    };
    for (int i = end - 1; i >= from; --i)
        m_cards->RemoveAt(i);
    listChanged();
    const int at = placeFor(*card, reference, mode);
    if (at < 0) {
        putBack(from);
        card->setParentUID(parent);
        listChanged();
        return false;
    }
    putBack(at);
    m_modified = true;
    listChanged();
    return true;
}

bool Chapter::reorderCards(const std::vector<Card *> &order)
{
    platform::WorkCount::add(3 * std::uint64_t(m_cards->GetCount()));
    QSet<const Card *> live;
    std::vector<Card *> deleted;
    for (Card *card : Cards()) {
        if (card->IsDeleted())
            deleted.push_back(card);
        else
            live.insert(card);
    }
    if (qsizetype(order.size()) != live.size())
        return false;
    QSet<const Card *> seen;
    seen.reserve(live.size());
    for (const Card *card : order) {
        if (!live.contains(card) || seen.contains(card))
            return false;
        seen.insert(card);
    }
    auto list = std::make_unique<PtrList>(m_cards->Step());
    for (Card *card : order)
        list->Add(card);
    for (Card *card : deleted)
        list->Add(card);
    if (list->GetCount() != m_cards->GetCount())
        return false; // the list could not grow; nothing changed
    m_cards = std::move(list);
    m_modified = true;
    listChanged();
    return true;
}

void Chapter::UnscheduleAllItems()
{
    platform::guarded(549, [&] {
        for (Card *card : Cards()) {
            if (!card->IsDeleted())
                card->UnscheduleAllItems();
        }
    });
}

void Chapter::RenewAllUIDs()
{
    platform::guarded(373, [&] {
        const int n = m_cards->GetCount();
        const QHash<quint64, int> index = Card::indexByUID(Cards());
        for (Card *card : Cards()) {
            card->ReferencesToIndices(index);
            card->RenewObjectUIDs();
        }
        // The parent's position, or -1 for a parent that is no card of the
        // list (top level, or a record kept unread), whose link stays.
        std::vector<int> parentAt(std::size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            const CompUID parent = CardAt(i)->GetParentUID();
            if (parent.uid1 != 0)
                parentAt[std::size_t(i)] = index.value(Card::uidKey(parent), -1);
            CardAt(i)->AssignNewUID();
        }
        for (int i = 0; i < n; ++i) {
            Card *card = CardAt(i);
            card->IndicesToReferences(Cards());
            if (const Card *parent = CardAt(parentAt[std::size_t(i)]))
                card->setParentUID(parent->GetUID());
            card->SetModified(true);
        }
    });
}
