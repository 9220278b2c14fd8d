#pragma once
// The Export Center and the Print Center as the command executor reaches
// them: each is made on first use, owned by the window given (the main
// window, so they stay in front of it and are never lost behind it), and
// kept until this object goes. Both draw the cards from one DrawnCards, so a
// card printed after its export is not drawn again.
#include "controller/OutputCentres.h"
#include "tools/CardPictures.h"

#include <memory>

class DlgExportCenter;
class DlgPrintCenter;
class ChapterRegistry;
class ProgramFlags;
class QWidget;

class OutputCentreWindows final : public OutputCentres
{
public:
    // `chapters`, `flags` and `owner` (may be null) outlive this object.
    OutputCentreWindows(ChapterRegistry &chapters, ProgramFlags &flags, QWidget *owner = nullptr);
    ~OutputCentreWindows() override;

    void ShowExportCenter() override;
    void ShowPrintCenter(const QString &cardUid) override;

    // The windows, made when missing.
    DlgExportCenter &ExportCenter();
    DlgPrintCenter &PrintCenter();
    cardpictures::DrawnCards &drawnCards() { return m_drawn; }

    // The chapter path and the live position (from 1) of the card
    // `cardUid`; "" and 1 when it is in no open chapter.
    struct Start
    {
        QString chapterPath;
        int position = 1;
    };
    Start startFor(const QString &cardUid) const;

private:
    ChapterRegistry &m_chapters;
    ProgramFlags &m_flags;
    cardpictures::DrawnCards m_drawn;
    QWidget *m_owner;
    std::unique_ptr<DlgExportCenter> m_export;
    std::unique_ptr<DlgPrintCenter> m_print;
};
