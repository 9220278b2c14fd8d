/*
 * Creates the export and print dialogs when they are first asked for and hands both the same
 * chapters, flags and store of drawn cards. Showing the print dialog starts from a card UID, which
 * startFor turns into a chapter path and a position before the dialog opens.
 */
#include "tools/OutputCentreWindows.h"

#include "controller/ChapterRegistry.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/system/AppPaths.h"
#include "tools/CardPictures.h"
#include "tools/DlgExportCenter.h"
#include "tools/DlgPrintCenter.h"

OutputCentreWindows::OutputCentreWindows(ChapterRegistry &chapters, ProgramFlags &flags, QWidget *owner)
    : m_chapters(chapters), m_flags(flags), m_owner(owner)
{
}

// Members go in reverse order of declaration, so both dialogs are destroyed before m_drawn, which
// they were given.
OutputCentreWindows::~OutputCentreWindows() = default;

DlgExportCenter &OutputCentreWindows::ExportCenter()
{
    if (!m_export)
        m_export = std::make_unique<DlgExportCenter>(
            m_chapters, m_flags, m_drawn, exportpages::loadPageSettings(platform::AppPaths::resourceFolder()),
            m_owner);
    return *m_export;
}

DlgPrintCenter &OutputCentreWindows::PrintCenter()
{
    if (!m_print)
        m_print = std::make_unique<DlgPrintCenter>(m_chapters, m_flags, m_drawn, m_owner);
    return *m_print;
}

void OutputCentreWindows::ShowExportCenter() { ExportCenter().RefreshAndShow(); }

OutputCentreWindows::Start OutputCentreWindows::startFor(const QString &cardUid) const
{
    Start start;
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (cardUid.isEmpty() || !m_chapters.FindElementByCompUid(cardUid, &card, &chapter, false) || !card
        || !chapter)
        return start;
    // The position counts only the cards that liveCards returns. A card found by UID but absent
    // from that list gets the default start.
    const qsizetype index = cardpictures::liveCards(*chapter).indexOf(card);
    if (index < 0)
        return start;
    start.chapterPath = chapter->GetPath();
    start.position = int(index) + 1;
    return start;
}

void OutputCentreWindows::ShowPrintCenter(const QString &cardUid)
{
    const Start start = startFor(cardUid);
    PrintCenter().ShowForChapter(start.chapterPath, start.position, 1);
}
