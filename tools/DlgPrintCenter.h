#pragma once
// The Print Center: a chapter's live cards one, two, four or six to a page.
// A preview shows one page of 400 x 600 units; "Print" asks for a printer
// through UiServices and prints through the preview canvas, one page per
// Print call, to the printer the learner chose (the desktop's default
// printer is never changed). On a desktop without a printer it says so and
// offers to write the pages into a PDF file instead. A modeless window made
// once and kept; closing it hides it.
//
// The window keeps the chapter's path only: each page is laid out from the
// chapter found by that path at that moment. Each card is drawn as its card
// window shows it, texts included, once for the Print and Export Centers
// alike (cardpictures::DrawnCards); a print sets the busy flag while it runs.
#include <QDialog>

#include <memory>

class Chapter;
class ChapterRegistry;
class ProgramFlags;

namespace cardpictures {
class DrawnCards;
}
class QCheckBox;
class QComboBox;
class QPrinter;
class QPushButton;

namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgPrintCenter : public QDialog
{
public:
    // `chapters`, `flags` and `drawn` (the cards as output draws them,
    // shared with the Export Center) outlive the window.
    DlgPrintCenter(ChapterRegistry &chapters, ProgramFlags &flags, cardpictures::DrawnCards &drawn,
                   QWidget *parent = nullptr);
    ~DlgPrintCenter() override;

    // Texts the learner sees.
    static const QString kTitle;
    static const QString kNoChapter;
    static const QString kPrintFailed;
    static const QString kNoPrinter;
    static const QString kPdfTitle;
    static const QString kPdfFilter;
    static const QString kNoPdfThere;
    // Shown while pages are laid out.
    static const QString kProcessing;

    // Shows the window for the chapter at `chapterPath` at `start` (the
    // position of a card from 1) with `perPage` cards to a page; an empty
    // path says that a chapter must be chosen first.
    void ShowForChapter(const QString &chapterPath, int start, int perPage);
    // Lays out page `page` (from 1) of `chapter` with `perPage` cards to a
    // page on the preview; true when the page held at least one card
    // position.
    bool RenderPage(int page, int perPage, const Chapter &chapter);
    // "Print".
    void onPrint();
    // Prints to `printer` as "Print" does after the print dialog; false
    // (after the box) when the printer failed or would not start.
    bool printTo(QPrinter &printer);

    int cardsPerPage() const;
    const QString &ChapterPath() const { return m_chapterPath; }
    platform::CMetaDraw &Preview() const { return *m_preview; }

    QComboBox *perPageCombo = nullptr;
    QComboBox *pageCombo = nullptr;
    QCheckBox *transparent = nullptr;
    QCheckBox *singlePage = nullptr;
    QPushButton *printButton = nullptr;

private:
    // Lays out page `page` of the remembered chapter; gives the page used.
    int showPage(int page);
    void fillPageCombo(int start);
    // Where no printer is installed: the box that says so, then the file
    // dialog for a PDF file, set on `printer`. False when the learner
    // cancels either, or the file chosen cannot be written.
    bool choosePdfFile(QPrinter &printer);
    Chapter *chapter() const;
    void clearCanvases();
    // Sets the whole page as the preview's extents, so every printed page
    // is scaled alike however few cards it holds.
    void setPageExtents();

    ChapterRegistry &m_chapters;
    ProgramFlags &m_flags;
    cardpictures::DrawnCards &m_drawn;
    QString m_chapterPath;
    std::unique_ptr<platform::CMetaDraw> m_preview; // the page laid out
    platform::canvas::CanvasView *m_previewView = nullptr;
};
