#pragma once
// The Export Center and the Print Center as the command executor reaches
// them: each is made on first use, without a parent, and kept until this
// object goes.
#include "controller/OutputCentres.h"

#include <memory>

class DlgExportCenter;
class DlgPrintCenter;
class ChapterRegistry;

class OutputCentreWindows final : public OutputCentres
{
public:
    // `controller` outlives this object.
    explicit OutputCentreWindows(ChapterRegistry &chapters);
    ~OutputCentreWindows() override;

    void ShowExportCenter() override;
    void ShowPrintCenter(const QString &cardUid) override;

    // The windows, made when missing.
    DlgExportCenter &ExportCenter();
    DlgPrintCenter &PrintCenter();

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
    std::unique_ptr<DlgExportCenter> m_export;
    std::unique_ptr<DlgPrintCenter> m_print;
};
