#include "model/Chapter.h"

#include "model/Card.h"
#include "model/ModelHost.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"
#include "platform/system/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>

namespace {

const QString kNewNameText = QStringLiteral("Type your NEW Chapter Name");
QString g_chapterFolder;

void showBox(const QString &text) { platform::ui().message(text); }

// Reads the raw UTF-16LE code units of a file. An odd last byte cannot be
// part of the text and is noted.
bool readFileText(const QString &path, QString &text, LoadReport &report, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (size >= qint64(0xFFFFFFFFu)) {
        error = QStringLiteral("The file is too large.");
        return false;
    }
    text.resize(qsizetype(size / 2));
    auto *units = reinterpret_cast<char *>(text.data());
    if (file.read(units, size / 2 * 2) != size / 2 * 2) {
        error = file.errorString();
        return false;
    }
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        char16_t *p = reinterpret_cast<char16_t *>(text.data());
        qFromLittleEndian<quint16>(p, text.size(), p);
    }
    if (size % 2 != 0)
        report.note(QStringLiteral("The file's length was odd; its last byte was ignored."));
    return true;
}

} // namespace

Chapter::Chapter() : m_cards(std::make_unique<PtrList>(60)), m_uid(modelHost().NewUID()) {}

Chapter::~Chapter() { DeleteAllCards(); }

std::unique_ptr<Card> Chapter::NewCard() { return std::make_unique<Card>(); }

QString Chapter::NewNamePrompt() const { return g_chapterFolder + kNewNameText; }

void Chapter::DeleteAllCards()
{
    for (int i = 0; i < m_cards->GetCount(); ++i)
        delete m_cards->At<Card>(i);
    m_cards->SetCount(0);
    m_kept.clear();
}

QString Chapter::ChapterFolder() { return g_chapterFolder; }

void Chapter::SetChapterFolder(const QString &folder) { g_chapterFolder = folder; }

void Chapter::AssignNewUID() { m_uid = modelHost().NewUID(); }

// ---- reading ----

bool Chapter::Load()
{
    m_report.clear();
    m_lastError.clear();
    m_lock.unlock();
    platform::FileLock lock;
    if (m_path.isEmpty() || !lock.tryLock(m_path, &m_lastError))
        return false;
    QString text;
    if (!readFileText(m_path, text, m_report, m_lastError))
        return false;
    if (!text.contains(u"<UID1>")) {
        m_lastError = QStringLiteral("The file is no chapter file.");
        return false;
    }
    ReadText(text);
    text.clear();
    if (!m_path.contains(u"Hands_On_Tutorial.chp"))
        g_chapterFolder = DirOfPath(m_path);
    m_lock = std::move(lock);
    modelHost().RepairChapter(*this);
    return true;
}

void Chapter::ReadText(QStringView text)
{
    DeleteAllCards(); // a second load replaces what the first one read
    m_unreadTail.clear();
    m_lastTextSize = text.size();
    QString tag, value;
    qsizetype pos = 0, next = 0;
    const Card *lastRead = nullptr;
    while (XmlNextElement(text, pos, tag, value, next, false)) {
        pos = next;
        if (tag == u"Card") {
            std::unique_ptr<Card> card = NewCard();
            if (card->ReadXml(value, &m_report)) {
                lastRead = card.get();
                m_cards->Add(card.release());
                continue;
            }
            // Dropping the record would erase it from disk at the next save,
            // and with it the parent of its child cards.
            m_kept.push_back({lastRead, card->GetUID(), value});
            m_report.note(QStringLiteral("A card without any idea could not be read; it is kept unchanged in the file."));
        } else if (tag == u"UID1") {
            m_uid.uid1 = platform::num::parseUInt(value);
        } else if (tag == u"UID2") {
            m_uid.uid2 = platform::num::parseUInt(value);
        } else if (tag == u"VersionQuillarborThatSavedThis") {
            m_savedByVersion = platform::num::parseInt(value);
        } else {
            HandleUnknownTag(tag, value);
        }
    }
    const QStringView rest = text.mid(pos).trimmed();
    if (!rest.isEmpty()) {
        m_unreadTail = text.mid(pos).toString();
        m_report.note(QStringLiteral("The end of the file could not be read; it is kept unchanged in the file."));
    }
    CheckTree();
}

bool Chapter::HasKeptRecordWithUID(const CompUID &uid) const
{
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const KeptRecord &k) { return k.uid == uid; });
}

// Notes repeated card UIDs (the chapter repair renews them) and breaks loops
// of parent links, which would leave their cards outside the tree and send
// every upward walk round for ever.
void Chapter::CheckTree()
{
    const int n = m_cards->GetCount();
    QHash<quint64, int> first;
    first.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (first.contains(Card::UidKey(CardAt(i)->GetUID())))
            m_report.note(QStringLiteral("A card had the same UID as another card."));
        else
            first.insert(Card::UidKey(CardAt(i)->GetUID()), i);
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
            const auto found = parent.uid1 == 0 ? first.constEnd() : first.constFind(Card::UidKey(parent));
            i = found == first.constEnd() ? -1 : found.value();
        }
        if (i >= 0 && state[std::size_t(i)] == OnPath) {
            // The last card on the path points back into it: cut that link.
            CardAt(path.back())->SetParentUID(CompUID{});
            m_report.note(QStringLiteral("Cards whose parents formed a loop were moved to the top level."));
        }
        for (int p : path)
            state[std::size_t(p)] = Done;
    }
}

// ---- writing ----

QString Chapter::BuildText()
{
    QString out;
    out.reserve(m_lastTextSize + m_lastTextSize / 8 + 256);
    XmlWriteUInt(QStringLiteral("UID1"), m_uid.uid1, out);
    XmlWriteUInt(QStringLiteral("UID2"), m_uid.uid2, out);
    XmlWriteInt(QStringLiteral("VersionQuillarborThatSavedThis"), kVersion, out);
    WriteExtraTags(out);
    std::vector<bool> written(m_kept.size(), false);
    WriteKeptAfter(nullptr, out, written);
    m_leftOut = 0;
    for (int i = 0; i < m_cards->GetCount(); ++i) {
        Card *card = CardAt(i);
        const qsizetype before = out.size();
        card->WriteXml(out);
        if (!card->IsDeleted() && out.size() == before)
            ++m_leftOut;
        WriteKeptAfter(card, out, written);
    }
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        if (!written[k])
            out += QStringLiteral("\r\n<Card>") + m_kept[k].body + QStringLiteral("</Card>\r\n");
    }
    out += m_unreadTail;
    return out;
}

void Chapter::WriteKeptAfter(const Card *card, QString &out, std::vector<bool> &written) const
{
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        if (!written[k] && m_kept[k].after == card) {
            out += u"\r\n<Card>";
            out += m_kept[k].body;
            out += u"</Card>\r\n";
            written[k] = true;
        }
    }
}

bool Chapter::WriteFile(const QString &text, QString &error) const
{
    // Straight from the text's code units, a slice at a time, so that a
    // large chapter is not copied whole once more.
    constexpr qsizetype kSlice = 1 << 16;
    std::vector<char16_t> slice(std::size_t(std::min(kSlice, text.size())));
    return platform::saveAtomically(
        m_path,
        [&](const std::function<bool(const char *, qint64)> &write) {
            for (qsizetype at = 0; at < text.size(); at += kSlice) {
                const qsizetype n = std::min(kSlice, text.size() - at);
                qToLittleEndian<quint16>(text.utf16() + at, n, slice.data());
                if (!write(reinterpret_cast<const char *>(slice.data()), n * 2))
                    return false;
            }
            return true;
        },
        &error);
}

bool Chapter::Save()
{
    if (!m_lock.isLocked()) {
        showBox(QStringLiteral("Failed Save ") + GetTypeName() + QStringLiteral(" As No File Opened!"));
        return false;
    }
    if (m_path.isEmpty())
        return false;
    const QString text = BuildText();
    if (m_leftOut > 0)
        platform::ui().notice(QStringLiteral("%1 card(s) without any idea were left out of the saved chapter.")
                                  .arg(m_leftOut),
                              5000);
    if (!WriteFile(text, m_lastError)) {
        showBox(QStringLiteral("FailedToSaveChapter"));
        return false;
    }
    SetModified(false);
    return true;
}

void Chapter::SaveWithRetry()
{
    if (!IsModified())
        return;
    for (;;) {
        const bool saved = HasOpenFile() ? Save() : ChooseNameAndCreate(false);
        if (saved)
            return;
        if (platform::ui().messageBox(QStringLiteral("FailedToSaveChapterTryAgain?"), m_path,
                                      platform::MsgButtons::YesNo, platform::MsgIcon::Question)
            != platform::MsgResult::Yes)
            return;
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
    if (QFileInfo::exists(path)) {
        showBox(u'\'' + path + QStringLiteral("' ") + GetTypeName() + QStringLiteral(" Name Already In Use - cancelling"));
        return false;
    }
    g_chapterFolder = DirOfPath(path);
    const QString title = FileTitleOfPath(path);
    if (title.isEmpty() || title == kNewNameText)
        return false;
    if (std::any_of(title.begin(), title.end(), [](QChar c) { return QStringView(u"<*?/\\|.").contains(c); })) {
        showBox(QStringLiteral("Cannot have the following list of characters in the name of the chapter.\r\n"
                               "' /\\:*?\"<>|.  ' \r\n   AND \r\n There are certain reserved chapternames that you "
                               "cannot use."));
        return false;
    }
    platform::FileLock lock;
    if (!lock.tryLock(path, &m_lastError)) {
        showBox(QStringLiteral("FailedToOpenNewFileToSaveTo"));
        return false;
    }
    m_lock = std::move(lock);
    m_path = path;
    return Save();
}

bool Chapter::CreateFileWithName(const QString &name)
{
    const QString former = m_path;
    if (m_path.isEmpty()) {
        m_path = g_chapterFolder + name + u'.' + GetExtension();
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

bool Chapter::IsModified()
{
    if (m_modified)
        return true;
    for (int i = 0; i < m_cards->GetCount(); ++i) {
        if (CardAt(i)->IsModified()) {
            m_modified = true;
            return true;
        }
    }
    return false;
}

void Chapter::SetModified(bool modified)
{
    m_modified = modified;
    if (modified)
        return;
    for (int i = 0; i < m_cards->GetCount(); ++i)
        CardAt(i)->SetModified(false);
}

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
        for (int i = 0; i < m_cards->GetCount() && !found; ++i) {
            Card *card = CardAt(i);
            if (!card->IsDeleted() && card->GetUID() == uid)
                found = card;
        }
    });
    return found;
}

PtrList *Chapter::ReplaceCardList(std::unique_ptr<PtrList> list)
{
    if (list)
        m_cards = std::move(list);
    return m_cards.get();
}

// ---- the tree ----

void Chapter::ComputeDepths()
{
    platform::guarded(125, [&] {
        const int n = m_cards->GetCount();
        if (n == 0)
            return;
        // The parents of the levels walked into, top level first: the
        // recursion of a pre-order walk, kept on the heap.
        std::vector<CompUID> parents{CompUID{}};
        CardAt(0)->depth = 1;
        for (int i = 1; i < n; ++i) {
            Card *card = CardAt(i);
            const CompUID parent = card->GetParentUID();
            for (;;) {
                const CompUID &level = parents.back();
                const bool sameParent = (parent.uid1 == 0 && level.uid1 == 0) || parent == level;
                if (sameParent)
                    break;
                if (parent == CardAt(i - 1)->GetUID()) {
                    parents.push_back(parent);
                    break;
                }
                parents.pop_back();
                if (parents.empty())
                    return; // a card that fits nowhere ends the walk
            }
            card->depth = std::int32_t(parents.size());
        }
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
            if (other->IsDeleted() || other->depth > card->depth)
                continue;
            if (other->depth == card->depth)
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

bool Chapter::InsertCard(std::unique_ptr<Card> &card, Card *reference, int mode)
{
    if (!card)
        return false;
    // Positions are in the full list, deleted cards included, because that
    // is the list the card goes into.
    const int refIndex = (reference && !reference->IsDeleted()) ? m_cards->IndexOf(reference) : -1;
    int at = -1;
    switch (mode) {
    case 0:
        if (refIndex < 0)
            return false;
        card->SetParentUID(reference->GetUID());
        at = refIndex + 1;
        break;
    case 1: {
        if (refIndex < 0)
            return false;
        card->SetParentUID(reference->GetParentUID());
        Card *higher = nullptr;
        const Card *sibling = NextCardAtDepth(reference, higher);
        const Card *before = sibling ? sibling : higher;
        at = before ? m_cards->IndexOf(before) : m_cards->GetCount();
        break;
    }
    case -1:
        if (refIndex < 0)
            return false;
        card->SetParentUID(reference->GetParentUID());
        at = refIndex;
        break;
    case 2:
        if (reference)
            return false;
        at = m_cards->GetCount();
        break;
    default:
        return true;
    }
    if (!m_cards->InsertAt(at, card.get()))
        return false;
    card.release();
    m_modified = true;
    return true;
}

void Chapter::RenewAllUIDs()
{
    platform::guarded(373, [&] {
        const int n = m_cards->GetCount();
        const QHash<quint64, int> index = Card::IndexByUID(*m_cards);
        for (int i = 0; i < n; ++i) {
            CardAt(i)->ReferencesToIndices(index);
            CardAt(i)->RenewObjectUIDs();
        }
        // The parent's position, or -1 for a parent that is no card of the
        // list (top level, or a record kept unread), whose link stays.
        std::vector<int> parentAt(std::size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            const CompUID parent = CardAt(i)->GetParentUID();
            if (parent.uid1 != 0)
                parentAt[std::size_t(i)] = index.value(Card::UidKey(parent), -1);
            CardAt(i)->AssignNewUID();
        }
        for (int i = 0; i < n; ++i) {
            Card *card = CardAt(i);
            card->IndicesToReferences(*m_cards);
            if (const Card *parent = CardAt(parentAt[std::size_t(i)]))
                card->SetParentUID(parent->GetUID());
            card->SetModified(true);
        }
    });
}
