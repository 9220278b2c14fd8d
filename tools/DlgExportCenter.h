#pragma once
// The Export Center: one card, or every live card of a chapter, written as
// web pages beside JPEG pictures of the cards, the chapter's pages linked to
// their neighbours. A modeless window made once and kept; closing it hides
// it.
//
// The window holds no chapter or card pointers between the learner's
// steps: the chosen chapter is found again by its path, and its cards by
// their UIDs, so a chapter closed while the window lists it is reported,
// never touched. An export is a run of its own: the busy flag is set while
// it lasts, so the chapter it walks cannot be closed under it, and its cards
// are found again by UID after every turn of the event loop. Every file of
// an export goes into the folder together (ExportFiles), after one question
// when some of the learner's files there have the export's names; a failed
// file is counted and named, the folder then keeps its files as they were,
// and the finishing box shows only when every file was written.
#include "tools/ExportPages.h"

#include <QDialog>

#include <memory>

class Card;
class Chapter;
class ChapterRegistry;
class ExportFiles;
class ProgramFlags;

namespace cardpictures {
class DrawnCards;
}
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgExportCenter : public QDialog
{
public:
    // `chapters`, `flags` and `drawn` (the cards as output draws them,
    // shared with the Print Center) outlive the window.
    DlgExportCenter(ChapterRegistry &chapters, ProgramFlags &flags, cardpictures::DrawnCards &drawn,
                    exportpages::PageSettings settings, QWidget *parent = nullptr);
    ~DlgExportCenter() override;

    // Texts the learner sees.
    static const QString kTitle;
    static const QString kFinishedCard;
    static const QString kFinishedChapter;
    static const QString kNoDestination;
    static const QString kChapterClosed;
    static const QString kCardGone;
    static const QString kNothingToExport;
    static const QString kReplaceOne;
    static const QString kReplaceMany;
    static const QString kFolderKept;

    // Refills the chapter list from the open chapters, then shows the window.
    void RefreshAndShow();
    // Refills the chapter list (the first chapter chosen).
    void refreshChapters();
    // "Export Card": the chosen card as page B.htm and picture B.jpg.
    void ExportCard();
    // "Export Chapter": every live card k (from 1) as B_k.htm and B_k.jpg.
    void ExportChapter();
    // "...": a file dialog for the destination.
    void onBrowse();
    // Adds the page of card k (0 for a single card) to `files`; false with
    // `error` set when it cannot be written.
    bool WritePage(const QString &chapterText, const QString &cardText, const QString &base, int k, bool last,
                   ExportFiles &files, QString *error = nullptr);

    // The folder of the last destination chosen with "...", for the whole run.
    static QString lastExportFolder();

    QComboBox *chapterCombo = nullptr;
    QComboBox *cardCombo = nullptr;
    QLineEdit *destination = nullptr;
    QPushButton *browseButton = nullptr;
    QPushButton *exportCardButton = nullptr;
    QPushButton *exportChapterButton = nullptr;
    platform::CMetaDraw &Preview() const { return *m_preview; }

private:
    void onChapterChanged();
    void onCardChanged();
    // The open chapter the chapter combo names; nullptr when it is closed.
    Chapter *chosenChapter() const;
    Card *chosenCard(const Chapter &chapter) const;
    // The chosen chapter for an export; when it was closed meanwhile, the
    // learner is told and the chapter list filled again, and nullptr.
    Chapter *chapterToExport();
    // Checks the destination; false (after the box) when it is empty.
    bool haveDestination();
    void clearPreview();
    // Counts a file that could not be written, keeping the first.
    struct Failures
    {
        int count = 0;
        QString first;
        QString reason;
        void add(const QString &path, const QString &why);
    };
    void reportFailures(const Failures &failures);
    // The picture and the page of card k added to `files`; false (each
    // failure counted) when either could not be.
    bool writeCard(Card &card, const QString &chapterName, const QString &cardText, const exportpages::Destination &d,
                   int k, bool last, ExportFiles &files, Failures &failures);
    static void commitFiles(ExportFiles &files, const QString &folder, Failures &failures);
    // "Events Occuring... Busy" while another run walks the chapters; true
    // when refused.
    bool refusedWhileBusy();
    // One question (No the default) when some of `names` stand in `folder`;
    // true when nothing is there or the learner lets them be replaced.
    bool mayReplace(const QString &folder, const QStringList &names);

    ChapterRegistry &m_chapters;
    ProgramFlags &m_flags;
    cardpictures::DrawnCards &m_drawn;
    exportpages::PageSettings m_settings;
    std::unique_ptr<platform::CMetaDraw> m_card;    // the card drawn for its picture, no view
    std::unique_ptr<platform::CMetaDraw> m_preview; // the card shown, fitted into 400 x 400
    platform::canvas::CanvasView *m_previewView = nullptr;
};
