#pragma once
// The Back and Forward list of the cards the learner has visited. The main
// window pushes an entry whenever a card window becomes the current one; its
// Back and Forward commands step through the list. The main window records a
// card once per visit: a card that is the current entry already adds none.
// Entries of cards deleted later stay: activating one then reports that the
// card is not found.
#include <QString>

#include <memory>
#include <vector>

struct CardHistoryEntry
{
    QString first;   // left empty by the main window
    QString cardUid; // composite UID text of the visited card
};

class CCardHistory
{
public:
    CCardHistory();
    ~CCardHistory();
    CCardHistory(const CCardHistory &) = delete;
    CCardHistory &operator=(const CCardHistory &) = delete;

    // Empty list, current index -1.
    void Init();
    // The entry before the current one, which becomes current; null (and
    // nothing changes) at the start. The entry stays owned by the history
    // and lives until the next Push, Init or Destroy.
    const CardHistoryEntry *Back();
    // The entry after the current one, likewise; null at the end.
    const CardHistoryEntry *Forward();
    // Drops every entry after the current one, then appends `entry`, which
    // becomes current. The same card pushed twice gives two entries.
    void Push(std::unique_ptr<CardHistoryEntry> entry);
    // Frees every entry.
    void Destroy();

    int Count() const { return int(m_entries.size()); }
    int CurrentIndex() const { return m_current; }
    const CardHistoryEntry *At(int index) const;

private:
    std::vector<std::unique_ptr<CardHistoryEntry>> m_entries;
    int m_current = -1;
};
