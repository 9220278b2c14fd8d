/*
 * Forwards the captured-card import's requests: the path, opening, reference card and insertion go
 * to the chapter commands, showing a card to the card windows. Both are held by reference and must
 * outlive this object.
 */
#include "controller/ChapterCardImportTarget.h"

#include "controller/CardWindows.h"
#include "controller/ChapterCommands.h"
#include "model/Card.h"
#include "model/Chapter.h"

ChapterCardImportTarget::ChapterCardImportTarget(ChapterCommands &commands, CardWindows &windows)
    : m_commands(commands)
    , m_windows(windows)
{
}

QString ChapterCardImportTarget::CurrentChapterPath() const { return m_commands.CurrentChapterPath(); }

bool ChapterCardImportTarget::OpenChapter(const QString &path)
{
    // A copy, because OpenChapters empties the string it is given. A non-empty path also keeps the
    // file dialog away and closes no chapter.
    QString tail = path;
    m_commands.OpenChapters(false, &tail);
    return true;
}

Card *ChapterCardImportTarget::currentCardOf(const Chapter &chapter) { return m_commands.referenceCardIn(chapter); }

bool ChapterCardImportTarget::insertCardAfter(Chapter &chapter, std::unique_ptr<Card> &card, Card &reference)
{
    return m_commands.insertNewCard(chapter, card, reference, ChapterCommands::kAfter);
}

void ChapterCardImportTarget::ShowCard(const QString &cardUid) { m_windows.OpenCard(cardUid); }

bool ChapterCardImportTarget::saveChapter(Chapter &chapter)
{
    m_windows.CommitAll(); // what the card windows show of this chapter's other cards
    return chapter.Save();
}
