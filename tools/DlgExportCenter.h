#pragma once
// The Export Center: one card, or every live card of a chapter, written as
// web pages beside JPEG pictures of the cards, the chapter's pages linked to
// their neighbours. A modeless window made once and kept; closing it hides
// it.
//
// The window holds no chapter or card pointers between the learner's
// steps: the chosen chapter is found again by its path, and its cards by
// their UIDs, so a chapter closed while the window lists it is reported,
// never touched. Every file is saved atomically, all of an export made
// durable together before it finishes; a failed file is counted and named,
// and the finishing box shows only when every file was written.
#include "tools/ExportPages.h"

#include <QDialog>

#include <memory>

class Card;
class Chapter;
class ChapterRegistry;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class AtomicBatch;
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgExportCenter : public QDialog
{
public:
    // `controller` outlives the window.
    DlgExportCenter(ChapterRegistry &chapters, exportpages::PageSettings settings, QWidget *parent = nullptr);
    ~DlgExportCenter() override;

    // Texts the learner sees.
    static const QString kTitle;
    static const QString kFinishedCard;
    static const QString kFinishedChapter;
    static const QString kNoDestination;
    static const QString kChapterClosed;
    static const QString kCardGone;
    static const QString kNothingToExport;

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
    // Adds the page of card k (0 for a single card) in `folder` to `files`;
    // false with `error` set when it cannot be written.
    bool WritePage(const QString &chapterText, const QString &cardText, const QString &folder, const QString &base,
                   int k, bool last, platform::AtomicBatch &files, QString *error = nullptr);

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
    static void commitFiles(platform::AtomicBatch &files, Failures &failures);

    ChapterRegistry &m_chapters;
    exportpages::PageSettings m_settings;
    std::unique_ptr<platform::CMetaDraw> m_card;    // the card drawn for its picture, no view
    std::unique_ptr<platform::CMetaDraw> m_preview; // the card shown, fitted into 400 x 400
    platform::canvas::CanvasView *m_previewView = nullptr;
};
