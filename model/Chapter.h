#pragma once
// One chapter file: a tree of cards held as a flat list in tree pre-order.
// A chapter holds its file locked for exclusive use (ChapterLock: by the
// file's identity, so links cannot open it twice) from the moment it is
// loaded or created until it is destroyed; every save replaces the file
// atomically.
//
// Ownership: the chapter owns every card of its list, deleted ones too.
// InsertCard takes a card, takeCard hands one back, moveCard and reorderCards
// rearrange the list; nothing else adds or removes cards. A Card pointer stays
// valid until the chapter is destroyed, DeleteAllCards or Load runs, or the
// card is taken out. Card records that could not be read are kept as text and
// written back where they stood.
#include "model/ChapterLock.h"
#include "model/CompUID.h"
#include "model/LoadReport.h"
#include "model/PtrList.h"
#include "model/PtrListView.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Card;

class Chapter
{
public:
    static constexpr int kVersion = 3007;
    // The least a load reads of its file at a time (code units): small
    // enough that the part is still in the processor's cache when it is
    // read through.
    static constexpr qsizetype kReadPartUnits = qsizetype(1) << 19;
    // Files of at least this many code units are read ahead on a thread of
    // their own while their cards are read; smaller ones on the loader's.
    static constexpr qsizetype kReadAheadFromUnits = 2 * kReadPartUnits;

    // The chapter file's text and what it holds that a reader will not
    // read back as cards.
    struct Text
    {
        QString text;
        // Live cards without any live idea: written, and read back as cards
        // without a first object.
        int ideaLessCards = 0;
    };

    // An empty chapter with a fresh UID pair and no file.
    Chapter();
    virtual ~Chapter();
    Chapter(const Chapter &) = delete;
    Chapter &operator=(const Chapter &) = delete;

    // Locks and reads the file at the path. False (no file held, reason in
    // LastError) when it is in use, no regular file, unreadable or no
    // chapter file. What had to be mended or kept aside while reading is in
    // getLoadReport.
    virtual bool Load();
    // Writes the whole chapter atomically into its file. When that fails,
    // the box "FailedToSaveChapter", or, for a folder that cannot be
    // written, a question naming it that offers to save elsewhere; the old
    // file stays whole and the chapter stays modified.
    virtual bool Save();
    // A new empty card, owned by the caller.
    virtual std::unique_ptr<Card> NewCard();
    virtual QString GetExtension() const { return QStringLiteral("chp"); }
    virtual void HandleUnknownTag(const QString &tag, const QString &value) {}
    virtual void WriteExtraTags(QString &out) const {}
    virtual QString GetTypeName() const { return QStringLiteral("Chapter"); }
    virtual QString NewNamePrompt() const;
    // Destroys every card (deleted ones too) and everything kept unread.
    virtual void DeleteAllCards();

    // The chapter file's text, as Save writes it.
    Text buildText();
    // Reads a chapter file's text in place of this chapter's cards; never
    // fails.
    void ReadText(QStringView text);

    // Saves a modified chapter, asking to try again while saving fails.
    // True when the chapter is saved (or was not modified); false when the
    // learner gave up, and the chapter then stays modified. A learner who
    // declined to save a chapter of a read-only folder elsewhere has given
    // up: nothing more is asked.
    bool SaveWithRetry();
    // Names a new file (asking, unless `useCurrentPath`), creates and locks
    // it and saves into it. False when cancelled, refused (with the box
    // saying why) or when the save fails; the chapter then stays on the file
    // it had, still locked. An existing file is never overwritten, also one
    // made between the check and the save.
    bool ChooseNameAndCreate(bool useCurrentPath);
    // Saves the chapter under `name` in its folder; the former file stays.
    // A name that isAcceptableName refuses gives kNameRefused and false
    // before any path is made of it.
    bool CreateFileWithName(const QString &name);
    // Whether `name` (a file title, without folder and extension) may name a
    // chapter file: none of < * ? / \ | and no dot (so no path separator, no
    // "." or ".." and no second extension), no control character. The one
    // rule for every way a chapter is named.
    static bool isAcceptableName(QStringView name);
    // The box a refused name gives.
    static const QString kNameRefused;

    const QString &GetPath() const { return m_path; }
    void SetPath(const QString &path) { m_path = path; }
    QString DisplayName(bool withTitle) const;
    bool hasOpenFile() const { return m_lock.IsLocked(); }

    void GetUID(CompUID &uid) const { uid = m_uid; }
    CompUID GetUID() const { return m_uid; }
    QString GetCompUID() const { return FormatCompUID(m_uid); }
    // A new UID pair; marks the chapter modified.
    void AssignNewUID();
    std::int32_t savedByVersion() const { return m_savedByVersion; }

    bool IsModified();
    void SetModified(bool modified);

    // --- the cards
    // Every card in pre-order, deleted ones included.
    PtrListView<Card> Cards() const { return PtrListView<Card>(*m_cards); }
    int CardCount() const { return m_cards->GetCount(); }
    Card *CardAt(int index) const;
    // The card's position in the full list; false and -1 when it is absent
    // or deleted.
    bool IndexOfCard(const Card *card, int &index) const;
    int IndexOfCard(const Card *card) const;
    Card *FindCardByUID(const CompUID &uid) const;

    // Places `card` in the tree: mode 0 first child of `reference`, 1 its
    // next sibling, -1 before it, 2 at the end (no reference). On success
    // the chapter owns the card and `card` is empty; on false the caller
    // keeps it. A deleted reference counts as none. Other modes do nothing.
    bool InsertCard(std::unique_ptr<Card> &card, Card *reference, int mode);
    // Removes `card` alone from the list and gives it to the caller; null
    // when it is not this chapter's. Its children keep their parent link,
    // which the tree then treats as the top level.
    std::unique_ptr<Card> takeCard(Card *card);
    // Moves `card` with its whole subtree to the place InsertCard's `mode`
    // names relative to `reference`. False, changing nothing, when either
    // is not a live card of this chapter, the reference lies in the moved
    // subtree, or the mode is not 0, 1, -1 or 2 (2 takes no reference).
    bool moveCard(Card *card, Card *reference, int mode);
    // Puts the live cards in the order given (deleted ones follow them).
    // False, changing nothing, unless `order` holds every live card of this
    // chapter exactly once. Parents are the caller's to set.
    bool reorderCards(const std::vector<Card *> &order);

    // Sets every card's depth from the pre-order list (1 at the top level);
    // a parent that is no card of the list (unknown, or a record kept
    // unread) counts as the top level. Cheap when nothing changed since the
    // last time. Works without recursion, so any depth of tree is safe.
    void ComputeDepths();
    // The card's next sibling, or null with `higher` set to the first card
    // after its subtree (null when there is none).
    Card *NextCardAtDepth(const Card *card, Card *&higher);
    // The live children of `parent` in order; of the top level for null.
    std::vector<Card *> childCards(const Card *parent);
    // Every live association of every live card back to never scheduled.
    void UnscheduleAllItems();
    // New UID pairs for every card and object, keeping every link and the
    // card tree.
    void RenewAllUIDs();

    const LoadReport &getLoadReport() const { return m_report; }
    const QString &LastError() const { return m_lastError; }
    // Card records that could not be read are kept and written back as they
    // were; a card's parent may be one of them. The card reader reads every
    // record the writer makes, so only a reader refusing one lands here.
    bool hasKeptRecordWithUID(const CompUID &uid) const;
    int keptRecordCount() const { return int(m_kept.size()); }

    // The folder the chapter file dialogs start in (program-wide).
    static QString ChapterFolder();
    static void setChapterFolder(const QString &folder);

private:
    struct KeptRecord
    {
        const Card *after = nullptr; // written after this card; first when null
        CompUID uid;
        QString body;
    };

    // ReadText where `text` lies within `owner` (when given), which the
    // cards then share for their stored drawings instead of copying them.
    // `more`, when given, reads at least the number of code units it is
    // passed more of the text (which continues where `text` ends, within
    // `owner`) and gives the length now read; the same length at the end.
    void ReadText(QStringView text, const QString *owner, const std::function<qsizetype(qsizetype)> &more);
    // Appends the chapter file's text to `out`; gives the number of live
    // cards without a live idea.
    int buildTextInto(QString &out);
    void checkTree();
    void listChanged();
    // Writes the text into `path` (a canonical path this chapter holds
    // locked); false with LastError set.
    bool writeTo(const QString &path);
    // Save, telling a failure from the learner's No to saving elsewhere.
    enum class SaveOutcome { Saved, Failed, Declined };
    SaveOutcome saveIntoFile();
    // Where InsertCard's mode puts a card (whose parent it sets); -1 when
    // refused, -2 for a mode that does nothing.
    int placeFor(Card &card, Card *reference, int mode);
    // The index after the last card of the subtree that starts at `index`.
    int subtreeEnd(int index);

    QString m_path;
    std::int32_t m_savedByVersion = 0;
    std::unique_ptr<PtrList> m_cards;
    CompUID m_uid;
    ChapterLock m_lock;
    bool m_modified = false;
    LoadReport m_report;
    QString m_lastError;
    std::vector<KeptRecord> m_kept;
    QString m_unreadTail;
    qsizetype m_lastTextSize = 0;
    bool m_depthsValid = false;
    std::uint64_t m_depthsEpoch = 0;
};
