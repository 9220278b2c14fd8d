/*
 * Runs the print window around one canvas, m_preview, which is both what the learner sees and the
 * source of the printed pages. Between events only the chapter's path is kept; chapter() turns it
 * into a Chapter when a page is needed, and RenderPage replaces the canvas content with one page.
 * The window's controls reach RenderPage through showPage, while printTo calls it page after page
 * until a page holds no card. Since that overwrites the preview, printTo lays the chosen page out
 * again at the end. m_chapterPath must be set before showPage or fillPageCombo can find any cards.
 */
#include "tools/DlgPrintCenter.h"

#include "controller/ChapterRegistry.h"
#include "controller/ProgramFlags.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "tools/CardPictures.h"
#include "tools/PrintLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace platform::canvas;
using namespace printlayout;

namespace {

constexpr int kPlacePrint = 1210;
// The notice stays until the pages are laid out, however long that takes.
constexpr int kProcessingMs = 999999;
constexpr int kPlaceCombos = 1211;
// The printable area assumed when the printer reports none, in its pixels.
constexpr int kFallbackLeft = 150, kFallbackTop = 150, kFallbackWidth = 2480, kFallbackHeight = 3508;
const int kPerPageChoices[] = {1, 2, 4, 6};

} // namespace

const QString DlgPrintCenter::kTitle = QStringLiteral("Print");
const QString DlgPrintCenter::kNoChapter = QStringLiteral("You must select an active chapter for printing.");
const QString DlgPrintCenter::kPrintFailed = QStringLiteral("The cards could not be printed.");
const QString DlgPrintCenter::kNoPrinter = QStringLiteral(
    "No printer is installed on this computer, so the cards cannot be printed on paper. They can be written to a "
    "PDF file instead, which you can print later on any computer: choose OK to pick the file.");
const QString DlgPrintCenter::kPdfTitle = QStringLiteral("Print to PDF File");
const QString DlgPrintCenter::kPdfFilter = QStringLiteral("PDF files (*.pdf)");
const QString DlgPrintCenter::kNoPdfThere =
    QStringLiteral("The PDF file cannot be written there: the name chosen is no ordinary file.");
const QString DlgPrintCenter::kProcessing = QStringLiteral("\r\n   Processing...... Please wait.     ");

// The signals are connected last, after the per-page choices are in, because a combo box that gets
// its first item moves from index -1 to 0 and reports that as a change.
DlgPrintCenter::DlgPrintCenter(ChapterRegistry &chapters, ProgramFlags &flags, cardpictures::DrawnCards &drawn,
                               QWidget *parent)
    : QDialog(parent), m_chapters(chapters), m_flags(flags), m_drawn(drawn),
      m_preview(std::make_unique<platform::CMetaDraw>())
{
    setObjectName(QStringLiteral("DlgPrintCenter"));
    setWindowTitle(kTitle);
    setModal(false);

    m_preview->SetDrawTool(0);
    m_preview->SetDrawingWidth(kPageWidth);
    m_preview->SetDrawingHeight(kPageHeight);
    m_preview->SetViewWidth(kPageWidth);
    m_preview->SetViewHeight(kPageHeight);
    m_preview->SetZoom(1.0f);
    setPageExtents();
    QFrame *previewFrame = cardpictures::framedPreview(*m_preview, QSize(kPageWidth, kPageHeight), this, m_previewView);

    perPageCombo = new QComboBox(this);
    for (int n : kPerPageChoices)
        perPageCombo->addItem(QString::number(n));
    pageCombo = new QComboBox(this);
    pageCombo->setMinimumContentsLength(4);
    transparent = new QCheckBox(QStringLiteral("Transparent"), this);
    singlePage = new QCheckBox(QStringLiteral("Print single page"), this);
    printButton = new QPushButton(QStringLiteral("Print..."), this);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Cards Per Page:"), this), 0, 0);
    fields->addWidget(perPageCombo, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Page or Set to start at..."), this), 1, 0);
    fields->addWidget(pageCombo, 1, 1);
    fields->addWidget(transparent, 2, 0, 1, 2);
    fields->addWidget(singlePage, 3, 0, 1, 2);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(new QLabel(QStringLiteral("With \"Print single page\" only the page\n"
                                              "shown is printed; without it, every page\n"
                                              "of the chapter."),
                               this));
    left->addStretch(1);
    left->addWidget(printButton);
    left->addWidget(closeButton);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(previewFrame, 0, Qt::AlignTop);

    // A new count changes how many pages there are, so the page list is rebuilt and the preview
    // returns to page 1. fillPageCombo blocks the page combo's signals, so showPage has to be
    // called here too.
    connect(perPageCombo, &QComboBox::currentIndexChanged, this, [this] {
        platform::guarded(kPlaceCombos, [this] {
            if (m_chapterPath.isEmpty())
                return;
            fillPageCombo(1);
            showPage(1);
        });
    });
    connect(pageCombo, &QComboBox::currentIndexChanged, this, [this] {
        platform::guarded(kPlaceCombos, [this] {
            if (pageCombo->currentIndex() >= 0)
                showPage(pageCombo->currentIndex() + 1);
        });
    });
    connect(printButton, &QPushButton::clicked, this, [this] { platform::guarded(kPlacePrint, [this] { onPrint(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
}

// The order is fixed: the canvas lets go of any printer, then the view goes while its canvas still
// exists. Left to Qt, the view would be deleted as a child widget in the base class destructor,
// which runs after the member m_preview has been destroyed.
DlgPrintCenter::~DlgPrintCenter()
{
    m_preview->SetPrinter(nullptr);
    delete m_previewView; // before the canvas it shows
    m_previewView = nullptr;
}

int DlgPrintCenter::cardsPerPage() const { return perPageCombo->currentText().toInt(); }

Chapter *DlgPrintCenter::chapter() const
{
    return m_chapterPath.isEmpty() ? nullptr : m_chapters.FindChapterByPath(m_chapterPath);
}

void DlgPrintCenter::setPageExtents()
{
    m_preview->SetExtentLeft(0);
    m_preview->SetExtentTop(0);
    m_preview->SetExtentRight(kPageWidth);
    m_preview->SetExtentBottom(kPageHeight);
}

void DlgPrintCenter::clearCanvases()
{
    m_preview->Clear();
}

void DlgPrintCenter::ShowForChapter(const QString &chapterPath, int start, int perPage)
{
    if (chapterPath.isEmpty()) {
        platform::ui().message(kNoChapter);
    } else {
        {
            // Without the block, a changed count would run the combo's handler and lay out page 1
            // of the chapter shown before, as m_chapterPath is set only further down.
            const QSignalBlocker block(perPageCombo);
            const int index = perPageCombo->findText(QString::number(perPage));
            // A count that is not offered falls back to the first choice: 3 is not found, gives
            // index -1 and so selects 1 card a page, while 4 is found at index 2.
            perPageCombo->setCurrentIndex(perPage == 1 || index < 0 ? 0 : index);
        }
        singlePage->setChecked(true);
        m_chapterPath = chapterPath;
        showPage(start);
        fillPageCombo(start);
    }
    show();
    raise();
    activateWindow();
}

// A page below 1 or above the number of cards becomes page 1, which also covers the 0 that an
// empty page combo gives (index -1 plus 1). With the chapter gone, the preview is emptied and 1 is
// returned.
int DlgPrintCenter::showPage(int page)
{
    const Chapter *found = chapter();
    if (!found) {
        clearCanvases();
        m_preview->Refresh();
        return 1;
    }
    const int cards = int(cardpictures::liveCards(*found).size());
    if (page <= 0 || page > cards)
        page = 1;
    RenderPage(page, cardsPerPage(), *found);
    return page;
}

void DlgPrintCenter::fillPageCombo(int start)
{
    // Adding the first item and setting the index would otherwise each lay out a page through the
    // combo's handler.
    const QSignalBlocker block(pageCombo);
    pageCombo->clear();
    const Chapter *found = chapter();
    const int cards = found ? int(cardpictures::liveCards(*found).size()) : 0;
    const int pages = PageCount(cards, cardsPerPage());
    for (int i = 1; i <= pages; ++i)
        pageCombo->addItem(QString::number(i));
    if (pages > 0)
        pageCombo->setCurrentIndex(pageIndexFor(start, cardsPerPage(), pages));
}

// The result says whether the page reached into the card list, not whether anything was drawn: a
// page of cards without drawings still gives true, so the loop in printTo goes on to the pages
// after it.
bool DlgPrintCenter::RenderPage(int page, int perPage, const Chapter &chapter)
{
    const int per = std::max(1, perPage);
    platform::ui().notice(kProcessing, kProcessingMs);
    // Listed after the notice, with nothing that turns the event loop
    // before the last card is laid out.
    const QList<Card *> cards = cardpictures::liveCards(chapter);
    // Closed however the layout ends, an exception from a card included.
    const auto closeNotice = qScopeGuard([] { platform::ui().closeNotice(kProcessing); });
    clearCanvases();
    bool any = false;
    {
        platform::CanvasBatch batch(*m_preview);
        for (int slot = 0; slot < per; ++slot) {
            // With 4 cards a page, page 3 starts at index 4 * 2 + 0 = 8; of 10 cards it takes 8
            // and 9 and stops at 10. Page 4 starts at 12 and finds no card, so the result stays
            // false. The product is made in 64 bits so that a large page number cannot overflow
            // it.
            const qint64 index = qint64(per) * (page - 1) + slot;
            if (index < 0 || index >= cards.size())
                break;
            any = true;
            // The card as drawn for output, put on the page as its selection;
            // a card without a drawing leaves its slot empty.
            if (!m_drawn.addTo(*cards[int(index)], *m_preview))
                continue;
            int l = 0, t = 0, r = 0, b = 0;
            if (!m_preview->GetObjectBounds(l, t, r, b))
                continue;
            const std::optional<QRect> to = SlotRect(slot, per, r - l, b - t);
            if (!to) {
                m_preview->DeleteObject(kSelection); // nothing drawn: the slot stays empty
                continue;
            }
            // The right edge is left plus width, since QRect::right() gives one less: left 10 and
            // width 100 give 110 here but 109 there.
            m_preview->SetObjectBounds(to->left(), to->top(), to->left() + to->width(), to->top() + to->height());
            m_preview->SetCurrentHandle(kSelection);
            m_preview->SetSelected(false);
        }
    }
    setPageExtents();
    m_preview->Refresh();
    return any;
}

void DlgPrintCenter::onPrint()
{
    if (m_flags.isBusy()) {
        platform::ui().message(ProgramFlags::busyText());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (platform::ui().printerInstalled() ? !platform::ui().choosePrinter(printer) : !choosePdfFile(printer))
        return;
    printTo(printer);
}

bool DlgPrintCenter::choosePdfFile(QPrinter &printer)
{
    if (platform::ui().messageBox(kNoPrinter, kTitle, platform::MsgButtons::OkCancel, platform::MsgIcon::Information)
        != platform::MsgResult::Ok)
        return false;
    // Beside the chapter, named after it.
    QString proposed;
    if (!m_chapterPath.isEmpty()) {
        const QFileInfo chapter(m_chapterPath);
        proposed = chapter.dir().filePath(chapter.completeBaseName() + QStringLiteral(".pdf"));
    }
    QString path = platform::ui().saveFileName(kPdfTitle, proposed, kPdfFilter);
    if (path.isEmpty())
        return false;
    // The file is written in place: a link could lead anywhere, and a device
    // or a folder is no file of the learner's.
    const auto writable = [](const QString &p) {
        const QFileInfo target(p);
        return !target.isSymLink() && (!target.exists() || target.isFile());
    };
    bool usable = writable(path);
    // The name with the suffix added is a different file from the one just checked, so it is
    // checked as well: "cards" may be free while "cards.pdf" is a folder. A name that already has
    // a suffix, such as cards.v2, is kept as typed.
    if (usable && QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
        usable = writable(path);
    }
    if (!usable) {
        platform::ui().messageBox(kNoPdfThere, kTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning, path);
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

// The steps form one job: output options and print area, then SetPrinter, the pages, and
// SetPrinter(nullptr) to end it. The printer belongs to the caller, so the canvas must let go of
// it before this returns.
bool DlgPrintCenter::printTo(QPrinter &printer)
{
    // A printer that is gone (or none was chosen) would take the pages and
    // print nothing.
    if (!printer.isValid()) {
        platform::ui().messageBox(kPrintFailed, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning,
                                  printer.printerName());
        return false;
    }
    m_preview->SetCurrentHandle(kWholeDrawing);
    m_preview->SetOutputOptions(kOutputPrint | (transparent->isChecked() ? kOutputTransparent : 0));
    // The printable area within the margins, from the paper's corner; the
    // painter then starts at that corner too.
    QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    if (area.width() <= 0 || area.height() <= 0)
        area = QRect(kFallbackLeft, kFallbackTop, kFallbackWidth, kFallbackHeight);
    printer.setFullPage(true);
    m_preview->SetPrintLeft(area.left());
    m_preview->SetPrintTop(area.top());
    m_preview->SetPrintWidth(area.width());
    m_preview->SetPrintHeight(area.height());
    m_preview->PutProperty31(11);
    m_preview->SetPrinter(&printer);
    // The chapter is found once the print dialog has gone, and stays open
    // until the last page is printed.
    const BusyScope busy(m_flags);
    const Chapter *found = chapter();
    // The single page is whatever the preview holds now, so nothing is laid out and the chapter is
    // not needed.
    if (singlePage->isChecked()) {
        setPageExtents();
        m_preview->Print(-1);
    } else if (found) {
        const int per = cardsPerPage();
        // RenderPage is both the layout and the end test: it gives false for the first page past
        // the last card and has emptied the canvas by then. With 10 cards at 4 a page, pages 1 to
        // 3 are printed and page 4 ends the loop.
        for (int page = 1; RenderPage(page, per, *found); ++page) {
            setPageExtents();
            m_preview->Print(-1);
        }
    }
    const bool drawn = !m_preview->PrintFailed();
    m_preview->SetPrinter(nullptr); // ends the job
    m_preview->PutProperty31(0);
    // The loop left an empty page on the preview, so the page picked in the combo is laid out
    // again.
    if (!singlePage->isChecked() && found)
        showPage(pageCombo->currentIndex() + 1);
    // The printer's own state is asked after the job has ended, so an error or abort that shows up
    // only then is reported too.
    if (!drawn || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        platform::ui().messageBox(kPrintFailed, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return false;
    }
    return true;
}
