#include "controller/ChapterCardImportTarget.h"

#include "controller/CardWindows.h"
#include "controller/ChapterCommands.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/ProgramController.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/treelist/CTList.h"

ChapterCardImportTarget::ChapterCardImportTarget(ProgramController &controller, ChapterCommands &commands,
                                                 CardWindows &windows,
                                                 std::function<platform::CMetaDraw *()> activeCanvas)
    : m_controller(controller)
    , m_commands(commands)
    , m_windows(windows)
    , m_activeCanvas(std::move(activeCanvas))
{
}

QString ChapterCardImportTarget::CurrentChapterPath() const { return m_commands.CurrentChapterPath(); }

bool ChapterCardImportTarget::OpenChapter(const QString &path)
{
    QString tail = path;
    m_commands.OpenChapters(false, &tail);
    return true;
}

bool ChapterCardImportTarget::SelectOnlyCardInTree(Chapter &chapter, Card &card)
{
    KnowledgeTreePane *tree = m_windows.KnowledgeTree(false);
    if (!tree)
        return false;
    const int cardRow = tree->RowOfUid(card.GetCompUID());
    const int chapterRow = tree->RowOfUid(chapter.GetCompUID());
    if (cardRow < 0)
        return false;
    platform::CTList &list = tree->List();
    list.clearSelection(); // in one call: a loop over a shrinking selection skips rows
    if (chapterRow >= 0)
        list.setExpanded(chapterRow, true);
    list.setSelected(cardRow, true);
    m_controller.flags().SetTreeFocus(true);
    return true;
}

Card *ChapterCardImportTarget::AddCardAfter()
{
    Card *card = nullptr;
    if (!m_commands.AddCardRelative(ChapterCommands::kAfter, false, &card))
        return nullptr;
    return card;
}

platform::CMetaDraw *ChapterCardImportTarget::ActiveCanvas() { return m_activeCanvas ? m_activeCanvas() : nullptr; }

bool ChapterCardImportTarget::SaveChapter(Chapter &chapter)
{
    m_windows.CommitAll(); // the card windows' drawings into their cards
    return chapter.Save();
}
