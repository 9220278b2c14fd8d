/*
 * Runs a modeless window that writes one card, or each live card of a chapter, as an HTML page
 * beside a JPEG picture. Choosing a chapter refills the card list and choosing a card redraws the
 * preview. An export settles the destination, the busy flag and the replace question, then draws
 * cards one at a time into m_card and gathers their bytes in an ExportFiles. commitFiles puts that
 * set into the folder only when no failure was counted. The preview draws through the same m_card,
 * so a chapter run ends by drawing the chosen card again.
 */
#include "tools/DlgExportCenter.h"

#include "controller/ChapterRegistry.h"
#include "controller/ProgramFlags.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/CompUID.h"
#include "model/SystemUtils.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "tools/CardPictures.h"
#include "tools/ExportFiles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform::canvas;

namespace {

constexpr int kPlaceChapterList = 1201;
constexpr int kPlaceCardChange = 1202;
constexpr int kPlaceExport = 1203;
constexpr int kPreviewSide = 400;
constexpr int kPreviewMargin = 20;
// QComboBox::addItem keeps its second argument under Qt::UserRole, so chosenCard finds the UID
// only while this role stays the same.
constexpr int kUidRole = Qt::UserRole;
constexpr int kNoticeMs = 4000;

QString g_lastExportFolder; // the program-wide last folder of "..."

} // namespace

const QString DlgExportCenter::kTitle = QStringLiteral("Export Center");
const QString DlgExportCenter::kFinishedCard = QStringLiteral("Finished exporting card.\nDo you want to open it in Explorer?");
const QString DlgExportCenter::kFinishedChapter =
    QStringLiteral("Finished exporting chapter.\nDo you want to open first page in Explorer?");
const QString DlgExportCenter::kNoDestination = QStringLiteral("Please input destination file name.");
const QString DlgExportCenter::kChapterClosed =
    QStringLiteral("This chapter is no longer open. Choose a chapter from the list again.");
const QString DlgExportCenter::kCardGone =
    QStringLiteral("This card is no longer in the chapter. Choose a card from the list again.");
const QString DlgExportCenter::kNothingToExport = QStringLiteral("This card has no drawing to export.");
const QString DlgExportCenter::kReplaceOne =
    QStringLiteral("A file of this export's name is already there:\n%1\nDo you want to replace it?");
const QString DlgExportCenter::kReplaceMany = QStringLiteral(
    "%1 files of this export's names are already there. The first is:\n%2\nDo you want to replace them?");
const QString DlgExportCenter::kFolderKept =
    QStringLiteral("Nothing of the export was put into the folder: the files there are as they were.");

QString DlgExportCenter::lastExportFolder() { return g_lastExportFolder; }

DlgExportCenter::DlgExportCenter(ChapterRegistry &chapters, ProgramFlags &flags, cardpictures::DrawnCards &drawn,
                                 exportpages::PageSettings settings, QWidget *parent)
    : QDialog(parent), m_chapters(chapters), m_flags(flags), m_drawn(drawn), m_settings(std::move(settings)),
      m_card(std::make_unique<platform::CMetaDraw>()), m_preview(std::make_unique<platform::CMetaDraw>())
{
    setObjectName(QStringLiteral("DlgExportCenter"));
    setWindowTitle(kTitle);
    setModal(false);

    // m_card is the off-screen canvas for the preview as well as for the JPEG. Without undo steps
    // or events it is a plain surface, cleared and reused for the next card.
    m_card->SetDrawingWidth(20000.0f);
    m_card->SetDrawingHeight(20000.0f);
    m_card->SetUndoLevels(0);
    m_card->SetEventMask(kEventMaskNone);

    m_preview->SetDrawTool(0);
    m_preview->SetDrawingWidth(kPreviewSide);
    m_preview->SetDrawingHeight(kPreviewSide);
    m_preview->SetViewWidth(kPreviewSide);
    m_preview->SetViewHeight(kPreviewSide);
    m_preview->SetExtentLeft(0);
    m_preview->SetExtentTop(0);
    m_preview->SetExtentRight(kPreviewSide);
    m_preview->SetExtentBottom(kPreviewSide);
    m_preview->SetZoom(1.0f);
    m_preview->SetUndoLevels(0);
    QFrame *previewFrame = cardpictures::framedPreview(*m_preview, QSize(kPreviewSide, kPreviewSide), this, m_previewView);

    chapterCombo = new QComboBox(this);
    chapterCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chapterCombo->setMinimumContentsLength(40);
    cardCombo = new QComboBox(this);
    cardCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cardCombo->setMinimumContentsLength(40);
    destination = new QLineEdit(this);
    destination->setMinimumWidth(destination->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    browseButton = new QPushButton(QStringLiteral("..."), this);
    browseButton->setToolTip(QStringLiteral("Choose where the pages go"));
    exportCardButton = new QPushButton(QStringLiteral("Export Card"), this);
    exportChapterButton = new QPushButton(QStringLiteral("Export Chapter"), this);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Chapter:"), this), 0, 0);
    fields->addWidget(chapterCombo, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Card:"), this), 1, 0);
    fields->addWidget(cardCombo, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Export To:"), this), 2, 0);
    fields->addWidget(destination, 2, 1);
    fields->addWidget(browseButton, 2, 2);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(exportCardButton);
    buttons->addWidget(exportChapterButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(new QLabel(QStringLiteral("Each card becomes a web page with a picture of the card.\n"
                                              "A chapter's pages link to the next and previous card."),
                               this));
    left->addStretch(1);
    left->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(previewFrame, 0, Qt::AlignTop);

    connect(chapterCombo, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded(kPlaceChapterList, [this] { onChapterChanged(); }); });
    connect(cardCombo, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded(kPlaceCardChange, [this] { onCardChanged(); }); });
    connect(browseButton, &QPushButton::clicked, this, [this] { platform::guarded(kPlaceExport, [this] { onBrowse(); }); });
    connect(exportCardButton, &QPushButton::clicked, this,
            [this] { platform::guarded(kPlaceExport, [this] { ExportCard(); }); });
    connect(exportChapterButton, &QPushButton::clicked, this,
            [this] { platform::guarded(kPlaceExport, [this] { ExportChapter(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
    refreshChapters();
}

// The view is a widget inside the window, and Qt would delete it in the base class destructor,
// after the unique_ptr members have already destroyed the canvas. Deleting it here reverses that
// order, and a deleted child leaves its parent's list, so it is not deleted twice.
DlgExportCenter::~DlgExportCenter()
{
    delete m_previewView; // before the canvas it shows
    m_previewView = nullptr;
}

void DlgExportCenter::RefreshAndShow()
{
    refreshChapters();
    show();
    raise();
    activateWindow();
}

void DlgExportCenter::refreshChapters()
{
    {
        // Clearing, adding the first item and setting the index could each signal a change. With
        // the signals blocked, onChapterChanged runs once, by the call below, when the new list is
        // complete; that call also covers an empty list, where index -1 leaves nothing chosen.
        const QSignalBlocker block(chapterCombo);
        chapterCombo->clear();
        for (const auto &chapter : m_chapters.Chapters())
            if (chapter)
                chapterCombo->addItem(chapter->DisplayName(false));
        chapterCombo->setCurrentIndex(chapterCombo->count() > 0 ? 0 : -1);
    }
    onChapterChanged();
}

// Compares the combo's text with DisplayName(false) of each open chapter, so the list must be
// filled with that same form of the name. The pointer is good only until the event loop turns
// again, since a chapter may be closed then.
Chapter *DlgExportCenter::chosenChapter() const
{
    const QString text = chapterCombo->currentText();
    if (text.isEmpty())
        return nullptr;
    for (const auto &chapter : m_chapters.Chapters())
        if (chapter && chapter->DisplayName(false) == text)
            return chapter.get();
    return nullptr;
}

// Resolves the UID stored with the list entry rather than its position, so cards added, moved or
// deleted since the list was filled cannot shift the choice onto another card. An empty list, an
// unreadable UID and a deleted card all give nullptr.
Card *DlgExportCenter::chosenCard(const Chapter &chapter) const
{
    CompUID uid;
    if (cardCombo->currentIndex() < 0 || !ParseCompUID(cardCombo->currentData(kUidRole).toString(), uid))
        return nullptr;
    Card *card = chapter.FindCardByUID(uid);
    return card && !card->IsDeleted() ? card : nullptr;
}

// After the refill the combo stands on the first open chapter, yet nullptr is still returned: the
// learner must press the button again, so an export does not slip over to a chapter that was not
// chosen.
Chapter *DlgExportCenter::chapterToExport()
{
    Chapter *chapter = chosenChapter();
    if (!chapter) {
        platform::ui().notice(kChapterClosed, kNoticeMs);
        refreshChapters();
    }
    return chapter;
}

void DlgExportCenter::clearPreview()
{
    m_card->Clear();
    m_preview->Clear();
}

void DlgExportCenter::onChapterChanged()
{
    // The blocker lasts to the end of the method, so neither the filling nor setCurrentIndex
    // reaches onCardChanged by signal; it is called directly once the list stands.
    const QSignalBlocker block(cardCombo);
    cardCombo->clear();
    clearPreview();
    const QString text = chapterCombo->currentText();
    destination->setText(exportpages::defaultDestination(text));
    Chapter *chapter = chosenChapter();
    if (text.isEmpty() || !chapter) {
        destination->clear();
        return;
    }
    // Only live cards, numbered as the pages of a chapter export will be;
    // each entry keeps its own card's UID.
    int number = 0;
    // The title goes in last, so a title that itself contains "%1" is kept as it is: by then only
    // the %2 marker is left to fill, and the inserted text is not scanned again. The first live
    // card reads "1 - Title".
    for (Card *card : cardpictures::liveCards(*chapter))
        cardCombo->addItem(QStringLiteral("%1 - %2").arg(++number).arg(card->DisplayTitle()), card->GetCompUID());
    if (cardCombo->count() > 0) {
        cardCombo->setCurrentIndex(0);
        onCardChanged();
    }
}

void DlgExportCenter::onCardChanged()
{
    clearPreview();
    Chapter *chapter = chosenChapter();
    Card *card = chapter ? chosenCard(*chapter) : nullptr;
    if (!card || !m_drawn.drawInto(*card, *m_card))
        return;
    cardpictures::copyFitted(*m_card, *m_preview, kPreviewMargin, kPreviewMargin, kPreviewSide - kPreviewMargin,
                             kPreviewSide - kPreviewMargin);
    m_preview->Refresh();
}

// The suggestion is written to the field before the dialog opens, so cancelling leaves the default
// there rather than earlier text. The dialog starts in the last chosen folder with the suggested
// base name: with "D:/out/" and the base "Biology" it offers "D:/out/Biology.htm".
void DlgExportCenter::onBrowse()
{
    const QString suggested = exportpages::defaultDestination(chapterCombo->currentText());
    destination->setText(suggested);
    const QString start = g_lastExportFolder.isEmpty() ? suggested
                                                       : g_lastExportFolder + exportpages::splitDestination(suggested).base
                                                             + QStringLiteral(".htm");
    const QString chosen = platform::ui().saveFileName(QStringLiteral("Export To"), start,
                                                       QStringLiteral("Quillarbor Export Files (*.htm)"));
    if (chosen.isEmpty())
        return;
    g_lastExportFolder = DirOfPath(chosen);
    destination->setText(chosen);
}

bool DlgExportCenter::haveDestination()
{
    if (!destination->text().isEmpty())
        return true;
    platform::ui().message(kNoDestination);
    destination->setFocus();
    return false;
}

void DlgExportCenter::Failures::add(const QString &path, const QString &why)
{
    if (count++ == 0) {
        first = path;
        reason = why;
    }
}

void DlgExportCenter::reportFailures(const Failures &failures)
{
    const QString text = failures.count == 1
        ? QStringLiteral("A file could not be written:\n%1").arg(failures.first)
        : QStringLiteral("%1 files could not be written. The first was:\n%2").arg(failures.count).arg(failures.first);
    const QString why = failures.reason.isEmpty() ? kFolderKept : failures.reason + QStringLiteral("\n") + kFolderKept;
    platform::ui().messageBox(text, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning, why);
}

// Has to be asked before the export makes its own BusyScope, or the export would find itself busy
// and refuse.
bool DlgExportCenter::refusedWhileBusy()
{
    if (!m_flags.isBusy())
        return false;
    platform::ui().message(ProgramFlags::busyText());
    return true;
}

// The question box turns the event loop, so card and chapter pointers taken before the call must
// be found again after it. Closing the box any other way than with Yes counts as a refusal.
bool DlgExportCenter::mayReplace(const QString &folder, const QStringList &names)
{
    const QStringList there = ExportFiles::existing(folder, names);
    if (there.isEmpty())
        return true;
    const QString text = there.size() == 1 ? kReplaceOne.arg(folder + there.first())
                                           : kReplaceMany.arg(there.size()).arg(folder + there.first());
    return platform::ui().messageBox(text, kTitle, platform::MsgButtons::YesNoKeep, platform::MsgIcon::Question)
        == platform::MsgResult::Yes;
}

bool DlgExportCenter::WritePage(const QString &chapterText, const QString &cardText, const QString &base, int k,
                                bool last, ExportFiles &files, QString *error)
{
    const QByteArray page = exportpages::buildPage(m_settings, chapterText, cardText, base, k, last);
    return files.add(exportpages::pageFileName(base, k), page, error);
}

// Picture and page are tried separately: a failed picture does not skip the page, so one card can
// count two failures. True is returned only when both were added.
bool DlgExportCenter::writeCard(Card &card, const QString &chapterName, const QString &cardText,
                                const exportpages::Destination &d, int k, bool last, ExportFiles &files,
                                Failures &failures)
{
    QString error;
    const QString picture = exportpages::pictureFileName(d.base, k);
    QByteArray jpeg;
    // ok is reassigned inside the condition below: jpegBytes runs first, and files.add only when
    // it succeeded, so error holds the reason of the step that failed.
    bool ok = m_drawn.drawInto(card, *m_card);
    if (!ok)
        failures.add(d.folder + picture, kNothingToExport);
    else if (!(ok = cardpictures::jpegBytes(*m_card, jpeg, &error) && files.add(picture, jpeg, &error)))
        failures.add(d.folder + picture, error);
    if (!WritePage(chapterName, cardText, d.base, k, last, files, &error)) {
        failures.add(d.folder + exportpages::pageFileName(d.base, k), error);
        ok = false;
    }
    return ok;
}

// The set goes into the folder whole, or nothing of it when any file of it
// failed: the learner's folder never holds old pages beside new ones.
void DlgExportCenter::commitFiles(ExportFiles &files, const QString &folder, Failures &failures)
{
    if (failures.count > 0)
        return;
    QString name;
    QString error;
    if (!files.commit(&name, &error))
        failures.add(folder + name, error);
}

// Empty lists end it silently, an empty destination or another run with a box. Only then is the
// busy flag taken, which BusyScope holds through every return below.
void DlgExportCenter::ExportCard()
{
    const QString chapterText = chapterCombo->currentText();
    const QString cardText = cardCombo->currentText();
    if (chapterText.isEmpty() || cardText.isEmpty() || !haveDestination() || refusedWhileBusy())
        return;
    // Nothing the export reads can be closed under it, the question included.
    const BusyScope busy(m_flags);
    const exportpages::Destination d = exportpages::splitDestination(destination->text());
    // The chapter and the card are found before the question, so a closed
    // one is said first, and again after it, whose box turned the event loop.
    const auto find = [this](Card *&card) {
        // Three outcomes: a closed chapter gives nullptr, a missing card gives the chapter with
        // card set to nullptr and the list refilled, and success gives both. Callers therefore
        // test both values.
        Chapter *chapter = chapterToExport();
        card = chapter ? chosenCard(*chapter) : nullptr;
        if (chapter && !card) {
            platform::ui().notice(kCardGone, kNoticeMs);
            onChapterChanged();
        }
        return chapter;
    };
    Card *card = nullptr;
    if (!find(card) || !card)
        return;
    if (!mayReplace(d.folder, {exportpages::pictureFileName(d.base, 0), exportpages::pageFileName(d.base, 0)}))
        return;
    Chapter *chapter = find(card);
    if (!chapter || !card)
        return;
    // Drawn once here so that a card without a drawing ends in a plain message instead of a file
    // failure; writeCard draws it again for the picture.
    if (!m_drawn.drawInto(*card, *m_card)) {
        platform::ui().message(kNothingToExport);
        return;
    }
    Failures failures;
    ExportFiles files(d.folder);
    writeCard(*card, exportpages::chapterTitle(chapter->GetPath()), cardText, d, 0, true, files, failures);
    commitFiles(files, d.folder, failures);
    if (failures.count > 0) {
        reportFailures(failures);
        return;
    }
    if (platform::ui().messageBox(kFinishedCard, QStringLiteral("Quillarbor"), platform::MsgButtons::YesNo,
                                  platform::MsgIcon::Question)
        == platform::MsgResult::Yes)
        OpenWithShell(d.folder + exportpages::pageFileName(d.base, 0));
}

// Gathers the card UIDs and file names first, asks once, then writes card by card behind a
// progress window and commits the whole set at the end. Failures do not stop the loop, so the
// report can count them all.
void DlgExportCenter::ExportChapter()
{
    const QString chapterText = chapterCombo->currentText();
    if (chapterText.isEmpty() || !haveDestination() || refusedWhileBusy())
        return;
    // The progress window turns the event loop: for the whole run nothing
    // closes, deletes or reloads the chapter, and the cards are held by
    // their UIDs and found again after each turn, never by pointer.
    const BusyScope busy(m_flags);
    Chapter *chapter = chapterToExport();
    if (!chapter)
        return;
    const exportpages::Destination d = exportpages::splitDestination(destination->text());
    // The path is the key by which the loop finds the chapter again, and the chapter pointer is
    // not used once the UIDs are taken.
    const QString chapterPath = chapter->GetPath();
    const QString chapterName = exportpages::chapterTitle(chapterPath);
    QList<CompUID> uids;
    for (const Card *card : cardpictures::liveCards(*chapter))
        uids.append(card->GetUID());
    const int n = int(uids.size());
    if (n == 0)
        return;
    // Two names a card, numbered from 1: three cards with base B give B_1.jpg, B_1.htm and so on
    // to B_3.htm, six in all.
    QStringList names;
    for (int k = 1; k <= n; ++k)
        names << exportpages::pictureFileName(d.base, k) << exportpages::pageFileName(d.base, k);
    if (!mayReplace(d.folder, names))
        return;
    Failures failures;
    int written = 0;
    // A cancelled run still commits the cards finished so far when none of its files would replace
    // an existing one; otherwise written falls to 0 and the message says that none were exported.
    bool cancelled = false;
    ExportFiles files(d.folder);
    {
        const auto progress =
            platform::ui().progress(kTitle, QStringLiteral("Exporting the chapter's cards..."), n);
        for (int i = 0; i < n; ++i) {
            if (progress)
                progress->setValue(i);
            // setValue can turn the event loop, which is when a press on Cancel arrives, so the
            // test comes after it and before the next card is drawn.
            if (progress && progress->wasCanceled()) {
                cancelled = true;
                break;
            }
            // With three cards, i = 2 gives k = 3, and k >= n marks the last page, which has no
            // next one.
            const int k = i + 1;
            const Chapter *now = m_chapters.FindChapterByPath(chapterPath);
            Card *card = now ? now->FindCardByUID(uids[i]) : nullptr;
            // Counting the missing card as a failure also stops the commit, since a chapter
            // without one page would leave its neighbours' links without a target.
            if (!card) {
                failures.add(d.folder + exportpages::pictureFileName(d.base, k), kCardGone);
                continue;
            }
            written += writeCard(*card, chapterName, card->DisplayTitle(), d, k, k >= n, files, failures) ? 1 : 0;
        }
        // A cancelled export that would replace some of the learner's files
        // puts nothing in: the old pages stay whole rather than mixed.
        if (cancelled && files.replacesAny())
            written = 0;
        else
            commitFiles(files, d.folder, failures);
        if (progress && !cancelled)
            progress->setValue(n);
    }
    // The preview shows the chosen card again.
    onCardChanged();
    // Past this check the commit has gone through or was left out with written at 0, so the count
    // shown after a cancel is the number of cards really put into the folder.
    if (failures.count > 0) {
        reportFailures(failures);
        return;
    }
    if (cancelled) {
        platform::ui().message(QStringLiteral("Export stopped: %1 of %2 cards were exported.").arg(written).arg(n));
        return;
    }
    if (platform::ui().messageBox(kFinishedChapter, QStringLiteral("Quillarbor"), platform::MsgButtons::YesNo,
                                  platform::MsgIcon::Question)
        == platform::MsgResult::Yes)
        OpenWithShell(d.folder + exportpages::pageFileName(d.base, 1));
}
