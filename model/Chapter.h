#pragma once
// One chapter file: a tree of cards held as a flat list in tree pre-order.
// A chapter holds its file locked for exclusive use from the moment it is
// loaded or created until it is destroyed, so that no second window or
// program edits the same file; every save replaces the file atomically.
#include "model/CompUID.h"
#include "model/LoadReport.h"
#include "model/PtrList.h"
#include "platform/system/FileLock.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class Card;

class Chapter
{
public:
    static constexpr int kVersion = 3007;

    // An empty chapter with a fresh UID pair and no file.
    Chapter();
    virtual ~Chapter();
    Chapter(const Chapter &) = delete;
    Chapter &operator=(const Chapter &) = delete;

    // Locks and reads the file at the path. False (no file held, reason in
    // LastError) when it is in use, unreadable or no chapter file. What had
    // to be mended or kept aside while reading is in GetLoadReport.
    virtual bool Load();
    // Writes the whole chapter atomically into its file. False, after the
    // box "FailedToSaveChapter", when that fails; the old file stays whole.
    virtual bool Save();
    // A new empty card, owned by the caller.
    virtual std::unique_ptr<Card> NewCard();
    virtual QString GetExtension() const { return QStringLiteral("chp"); }
    virtual void HandleUnknownTag(const QString &tag, const QString &value) {}
    virtual void WriteExtraTags(QString &out) const {}
    virtual QString GetTypeName() const { return QStringLiteral("Chapter"); }
    virtual QString NewNamePrompt() const;
    // Destroys every card (deleted ones too) and empties the list.
    virtual void DeleteAllCards();

    // The chapter file's text, as Save writes it. Idea-less cards are left
    // out (counted in LeftOutCards).
    QString BuildText();
    // Reads a chapter file's text in place of this chapter's cards; never
    // fails.
    void ReadText(QStringView text);

    // Saves a modified chapter, asking to try again while saving fails.
    void SaveWithRetry();
    // Names a new file (asking, unless `useCurrentPath`), locks it and saves
    // into it. False when cancelled, refused (with the box saying why) or
    // when the save fails. An existing file is never overwritten.
    bool ChooseNameAndCreate(bool useCurrentPath);
    // Saves the chapter under `name` in its folder; the former file stays.
    bool CreateFileWithName(const QString &name);

    const QString &GetPath() const { return m_path; }
    void SetPath(const QString &path) { m_path = path; }
    QString DisplayName(bool withTitle) const;
    bool HasOpenFile() const { return m_lock.isLocked(); }

    void GetUID(CompUID &uid) const { uid = m_uid; }
    CompUID GetUID() const { return m_uid; }
    QString GetCompUID() const { return FormatCompUID(m_uid); }
    void AssignNewUID();
    std::int32_t SavedByVersion() const { return m_savedByVersion; }

    bool IsModified();
    void SetModified(bool modified);

    PtrList &GetCards() { return *m_cards; }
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
    // Sets every card's depth from the pre-order list (1 at the top level).
    // Works without recursion, so any depth of tree is safe.
    void ComputeDepths();
    // The card's next sibling, or null with `higher` set to the first card
    // after its subtree (null when there is none).
    Card *NextCardAtDepth(const Card *card, Card *&higher);
    // Takes `list` (its cards must be this chapter's); the old list is freed
    // but not its cards. Gives the new list.
    PtrList *ReplaceCardList(std::unique_ptr<PtrList> list);
    // New UID pairs for every card and object, keeping every link and the
    // card tree.
    void RenewAllUIDs();

    const LoadReport &GetLoadReport() const { return m_report; }
    const QString &LastError() const { return m_lastError; }
    int LeftOutCards() const { return m_leftOut; }
    // Card records that could not be read are kept and written back as they
    // were; a card's parent may be one of them.
    bool HasKeptRecordWithUID(const CompUID &uid) const;
    int KeptRecordCount() const { return int(m_kept.size()); }

    // The folder the chapter file dialogs start in (program-wide).
    static QString ChapterFolder();
    static void SetChapterFolder(const QString &folder);

private:
    struct KeptRecord
    {
        const Card *after = nullptr; // written after this card; first when null
        CompUID uid;
        QString body;
    };

    void CheckTree();
    void WriteKeptAfter(const Card *card, QString &out, std::vector<bool> &written) const;
    bool WriteFile(const QString &text, QString &error) const;

    QString m_path;
    std::int32_t m_savedByVersion = 0;
    std::unique_ptr<PtrList> m_cards;
    CompUID m_uid;
    platform::FileLock m_lock;
    bool m_modified = false;
    LoadReport m_report;
    QString m_lastError;
    std::vector<KeptRecord> m_kept;
    QString m_unreadTail;
    qsizetype m_lastTextSize = 0;
    int m_leftOut = 0;
};
