/*
 * Shows the open chapters and their cards as one tree below a band of buttons, and turns clicks,
 * keys, edits and menu choices into queued requests. The registry supplies the rows through Fill
 * and takes a dropped order back through reorderFromRows. Rows carry the UID of their chapter or
 * card, and the current card is remembered by UID, so a refill does not lose it. A card's row
 * index equals its scratch cardNumber, and InsertCardRow refills the tree when a new row breaks
 * that. A restarted single-shot timer asks for backups.
 */
#include "tools/DlgKnowledgeTree.h"

#include "controller/ChapterRegistry.h"
#include "controller/MessageNotifier.h"
#include "controller/ProgramFlags.h"
#include "controller/ProgramFolders.h"
#include "controller/ProgramMode.h"
#include "controller/RequestQueue.h"
#include "controller/RequestRunner.h"
#include "controller/StudyResults.h"
#include "controller/StudyResultsSlot.h"
#include "controller/StudySchedule.h"
#include "editor/CImageButton.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Requests.h"
#include "platform/system/ColorRef.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "platform/treelist/CTList.h"
#include "platform/treelist/VirtualKeys.h"

#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

constexpr int kPlaceSetRowPicture = 204;
constexpr int kPlaceMarkCurrentRow = 307;
constexpr int kPlaceInsertCardRow = 121;
constexpr int kPlaceDeleteCardRow = 250;
constexpr int kPlaceSetRowText = 123;
constexpr int kPlaceExpandRow = 1396;
constexpr int kPlaceButtonColour = 512;
constexpr int kPlaceDragStart = 643;
constexpr int kPlaceKey = 635;
constexpr int kPlaceEvent = 644;
constexpr int kPlaceFill = 120;
constexpr int kPlaceReorder = 27;

constexpr int kButtonNoise = 8;
constexpr int kButtonHover = 10;
constexpr int kButtonTint = 50;

// The row pictures, 17 x 16: a bound book for a chapter, a page for a card,
// a page with a green corner for a card in its second state, and an
// outlined, lit page for the current card. Drawn for device ratios 1 and 2,
// so they stay sharp on a high-density screen.
QPixmap drawPicture(int kind, int ratio)
{
    // At ratio 2 the pixmap has 34 x 32 real pixels, but the painter still works in the 17 x 16
    // units below, so one set of coordinates serves both ratios. It must be made transparent
    // first, since a new pixmap's contents are undefined.
    QPixmap pixmap(17 * ratio, 16 * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, ratio > 1);
    if (kind == DlgKnowledgeTree::kChapterPicture) {
        p.fillRect(QRectF(2, 2, 13, 12), QColor(0x3a, 0x5f, 0xa0));
        p.fillRect(QRectF(2, 2, 3, 12), QColor(0x24, 0x3c, 0x6a));
        p.fillRect(QRectF(7, 5, 6, 2), QColor(0xf0, 0xf0, 0xf0));
    } else {
        const bool current = kind == DlgKnowledgeTree::kCurrentPicture;
        p.setPen(QPen(current ? QColor(0xc0, 0x60, 0x00) : QColor(0x70, 0x70, 0x70), 1.0));
        p.setBrush(current ? QColor(0xff, 0xe8, 0x90) : QColor(0xff, 0xff, 0xff));
        p.drawRect(QRectF(3.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1.0));
        for (int y = 4; y <= 10; y += 3)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
        if (kind == DlgKnowledgeTree::kSecondStatePicture)
            p.fillRect(QRectF(9, 10, 4, 4), QColor(0x30, 0xa0, 0x40));
    }
    return pixmap;
}

QIcon picture(int kind)
{
    QIcon icon;
    icon.addPixmap(drawPicture(kind, 1));
    icon.addPixmap(drawPicture(kind, 2));
    return icon;
}

} // namespace

const QString DlgKnowledgeTree::kChapterNameMessage =
    QStringLiteral("To edit Chapter Name, please click on a card in that chapter and select 'Save As'");
const QString DlgKnowledgeTree::kDeleteCardNotice = QStringLiteral(
    "For safety's sake, in Quillarbor if you wish to entirely delete a card,\n1. Navigate to that card\n2. Using the "
    "mouse drag, select multiple items.\n3. Click 'Delete' button\n4. Choose 'Yes'\n\nBe careful you don't delete "
    "things you don't mean to!");
const QString DlgKnowledgeTree::kOpenOneNotice = QStringLiteral("Please double click on \nTitle of one item to open");

DlgKnowledgeTree::DlgKnowledgeTree(const ProgramJobs &jobs, const ProgramMode &mode, RequestRunner &runner,
                                   const StudyResultsSlot &results, QWidget *parent)
    : QWidget(parent), m_jobs(jobs), m_mode(mode), m_runner(runner), m_results(results),
      m_tree(new platform::CTList(this)),
      m_review(new CImageButton(QStringLiteral("Revision Testing"), this)),
      m_search(new CImageButton(QStringLiteral("Search"), this)),
      m_earlierTests(new QPushButton(QStringLiteral("tNextTest"), this))
{
    setObjectName(QStringLiteral("KnowledgeTree"));
    // The order is fixed: PictureOf reads this list at kind + 1, so the first entry answers to
    // kind -1.
    m_pictures = {picture(kChapterPicture), picture(kCardPicture), picture(kSecondStatePicture),
                  picture(kCurrentPicture)};
    m_tree->setObjectName(QStringLiteral("Tree1006"));
    m_tree->setDragMoveEnabled(true);
    m_review->setObjectName(QStringLiteral("Button1040"));
    m_search->setObjectName(QStringLiteral("Button1008"));
    m_earlierTests->setObjectName(QStringLiteral("Button%1").arg(kEarlierTestsButton));
    m_earlierTests->hide();
    connect(m_earlierTests, &QPushButton::clicked, this,
            [this] { platform::guarded(kPlaceEvent, [&] { bringTestsForward(); }); });
    m_search->SetTooltipText(QStringLiteral("Search Opened Chapters..."));
    m_review->SetTooltipText(QStringLiteral("Review your study progress...."));
    m_search->setGeometry(6, 8, 90, 40);
    m_review->setGeometry(102, 8, 130, 40);
    m_search->BuildImages(CImageButton::kStyleCushion, kButtonNoise, kButtonHover, 0, 0);
    // A tree made again (closed and reopened) shows the test due at once,
    // not only from the next change of it.
    SetReviewButtonColour(m_jobs.schedule.NextDueColour());

    using platform::CTList;
    connect(m_tree, &CTList::rowDoubleClicked, this, [this] { platform::guarded(kPlaceEvent, [&] { ActivateSelected(); }); });
    connect(m_tree, &CTList::keyPressed, this, &DlgKnowledgeTree::onKey);
    connect(m_tree, &CTList::mousePressed, this, &DlgKnowledgeTree::onMousePressed);
    connect(m_tree, &CTList::mouseReleased, this, &DlgKnowledgeTree::onMouseReleased);
    connect(m_tree, &CTList::editAccepting, this, &DlgKnowledgeTree::onEditAccepting);
    connect(m_tree, &CTList::dragStarting, this, &DlgKnowledgeTree::onDragStarting);
    connect(m_tree, &CTList::dragMoving, this, &DlgKnowledgeTree::onDragMoving);
    // The rows are read back the moment they land, so no request can meet
    // rows whose numbers no longer match the cards'.
    connect(m_tree, &CTList::rowsDropped, this, [this] { platform::guarded(kPlaceReorder, [&] { reorderFromRows(); }); });
    connect(m_search, &QPushButton::clicked, this, [this] {
        platform::guarded(kPlaceEvent, [&] {
            m_jobs.requests.Send(toRequest(requests::DoCommand{QStringLiteral("FileSearch")}));
        });
    });
    connect(m_review, &QPushButton::clicked, this, [this] {
        platform::guarded(kPlaceEvent, [&] {
            m_jobs.requests.Send(
                toRequest(requests::ActivateDockWindow{QStringLiteral("Revision and Testing")}));
        });
    });

    ApplyModeBackground();
    m_autoSave.setSingleShot(true);
    connect(&m_autoSave, &QTimer::timeout, this, [this] { platform::guarded(kPlaceEvent, [&] { onAutoSave(); }); });
    m_autoSave.start(autoSavePeriodMs(m_jobs.folders.Data().tStandardBackupInMins));
}

DlgKnowledgeTree::~DlgKnowledgeTree() = default;

// Turns minutes into a timer period between one minute and the largest int. 10 gives 600000 ms,
// and 0 is raised to 1, giving 60000. The product is made in 64 bits, because from 35792 minutes
// on it passes 2147483647 and is then held at that value.
int DlgKnowledgeTree::autoSavePeriodMs(std::int32_t minutes)
{
    // Zero or less would save on every tick; the timer holds an int of ms.
    const std::int64_t ms = std::int64_t(std::max<std::int32_t>(minutes, 1)) * 60000;
    return int(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

void DlgKnowledgeTree::Notice(const QString &text, int ms) { m_jobs.notifier.ShowMessage(text, QString(), 0, ms); }

void DlgKnowledgeTree::Box(const QString &text) { platform::ui().message(text); }

// Chapters are the rows without a parent. An index outside the list gives false, so false alone
// does not mean that the row is a card.
bool DlgKnowledgeTree::IsChapterRow(int row) const
{
    return row >= 0 && row < m_tree->rowCount() && m_tree->parentRow(row) < 0;
}

// A linear search over the rows, as row indexes do not survive a refill but UIDs do. The empty UID
// is turned away first, so having no current card never matches a row without data.
int DlgKnowledgeTree::rowOfUid(const QString &uid) const
{
    if (uid.isEmpty())
        return -1;
    for (int row = 0, n = m_tree->rowCount(); row < n; ++row)
        if (m_tree->rowData(row) == uid)
            return row;
    return -1;
}

const QIcon &DlgKnowledgeTree::PictureOf(int kind) const { return m_pictures[std::size_t(kind + 1)]; }

const QIcon &DlgKnowledgeTree::cardPicture(const QString &cardUid) const
{
    return PictureOf(cardUid == m_currentUid ? kCurrentPicture : kCardPicture);
}

// ---- filling ----

void DlgKnowledgeTree::Fill()
{
    platform::guarded(kPlaceFill, [&] {
        // Expanded rows stay expanded across a refill.
        QSet<QString> expanded;
        // Expansion is remembered by UID, because row indexes can change between the old list and
        // the new one. A row not seen before, such as that of a chapter just opened, comes in
        // collapsed.
        for (int row = 0, n = m_tree->rowCount(); row < n; ++row)
            if (m_tree->isExpanded(row))
                expanded.insert(m_tree->rowData(row));
        const QList<ChapterRegistry::TreeRow> rows = m_jobs.chapters.knowledgeTreeRows();
        platform::TreeListRows list;
        list.reserve(std::size_t(rows.size()));
        for (const auto &row : rows)
            list.push_back({row.parent, row.text, {}, row.uid, expanded.contains(row.uid)});
        m_tree->setRedraw(false);
        m_tree->importRows(list);
        // Icons are set by index, which relies on importRows keeping the rows in the order in
        // which the registry gave them.
        for (int row = 0, n = int(rows.size()); row < n; ++row)
            m_tree->setRowIcon(row, rows[row].parent < 0 ? PictureOf(kChapterPicture) : cardPicture(rows[row].uid));
        m_tree->setRedraw(true);
    });
}

void DlgKnowledgeTree::SetRowPicture(int row, int kind)
{
    platform::guarded(kPlaceSetRowPicture, [&] {
        // PictureOf has no bounds check, so a kind outside the four pictures is dropped here.
        if (kind < kChapterPicture || kind > kCurrentPicture)
            return;
        m_tree->setRowIcon(row, PictureOf(kind));
    });
}

void DlgKnowledgeTree::ExpandRow(int row)
{
    platform::guarded(kPlaceExpandRow, [&] { m_tree->setExpanded(row, true); });
}

int DlgKnowledgeTree::CurrentRow() const { return rowOfUid(m_currentUid); }

void DlgKnowledgeTree::ForgetCurrentRow()
{
    // The picture has to be reset before the UID is cleared, as the row is found through it.
    if (const int row = CurrentRow(); row >= 0)
        SetRowPicture(row, kCardPicture);
    m_currentUid.clear();
}

// Moves the current mark to another row. The value of how says what the row left behind gets: 0
// the plain card picture, 1 the second-state picture, and with other values it keeps what it has.
// Nothing happens when the row is already current.
void DlgKnowledgeTree::MarkCurrentRow(int row, int how)
{
    platform::guarded(kPlaceMarkCurrentRow, [&] {
        if (row < 0 || row >= m_tree->rowCount())
            return;
        const QString uid = m_tree->rowData(row);
        if (!m_currentUid.isEmpty() && uid == m_currentUid)
            return;
        // The old row is looked up before m_currentUid takes the new value, as CurrentRow searches
        // by that UID.
        if (const int old = CurrentRow(); old >= 0 && (how == 0 || how == 1))
            SetRowPicture(old, how == 1 ? kSecondStatePicture : kCardPicture);
        m_tree->setExpanded(row, true);
        SetRowPicture(row, kCurrentPicture);
        m_tree->clearSelection();
        m_tree->setSelected(row, true);
        m_currentUid = uid;
    });
}

bool DlgKnowledgeTree::AddChapterRow(const Chapter &chapter)
{
    const int row = m_tree->addRow(chapter.DisplayName(true), -1);
    m_tree->setRowIcon(row, PictureOf(kChapterPicture));
    m_tree->setRowData(row, chapter.GetCompUID());
    return true;
}

// Adds one row for a card without refilling the tree. The caller must already have numbered the
// cards with the new one included, because cardNumber is taken as the row the card has to land on.
// When a step fails, Fill rebuilds all rows, so false means that the quick way did not work, not
// that the tree is left half changed.
bool DlgKnowledgeTree::InsertCardRow(const Card &card, const Card *reference, int mode)
{
    bool ok = false;
    const bool finished = platform::guarded(kPlaceInsertCardRow, [&] {
        const int c = card.scratch().cardNumber;
        if (c < 1)
            return;
        const Chapter *chapter = m_jobs.chapters.FindChapterOfCard(&card);
        if (!chapter)
            return;
        const int chapterRow = rowOfUid(chapter->GetCompUID());
        const int d = c - 1;
        const QString title = card.DisplayTitle();
        int added = -1;
        switch (mode) {
        // Makes the card the first child of the row above. With c = 5, d is 4: if row 4 already
        // has children, the new row is put in at 5, ahead of them; if not, it is added under row 4
        // and should land on 5 as well.
        case 0:
            added = m_tree->childCount(d) != 0 ? m_tree->insertRow(c, title) : m_tree->addRow(title, d);
            break;
        case 1:
            // The reference stands above the new row, so its number is the same before and after
            // the insertion. Without a reference, added stays -1 and the check below fails.
            if (reference)
                added = m_tree->addRowAfter(title, reference->scratch().cardNumber);
            break;
        case 2: added = m_tree->addRow(title, chapterRow); break;
        case -1: added = m_tree->insertRow(c, title); break;
        default: break;
        }
        // The row must stand where the card's number says, under its parent.
        int parentRow = chapterRow;
        if (const CompUID parent = card.GetParentUID(); !parent.isNull())
            if (const Card *p = chapter->FindCardByUID(parent); p && !p->IsDeleted())
                parentRow = p->scratch().cardNumber;
        // Three things must agree: the row landed on c, the chapter has a row, and the parent is
        // the expected one. Only then does the row get its UID, so a misplaced row never carries
        // one before Fill replaces it.
        if (added != c || chapterRow < 0 || m_tree->parentRow(c) != parentRow)
            return;
        m_tree->setRowData(c, card.GetCompUID());
        // Drawn as Fill draws a card's row: without its picture the text
        // would start where the pictures stand, a level too far left.
        m_tree->setRowIcon(c, cardPicture(card.GetCompUID()));
        ok = true;
    });
    // When finished is true the body ran through but a check turned the row down, which nothing
    // has reported yet, so it is done here. Either way the rows are built anew.
    if (!ok) {
        if (finished)
            platform::reportException(kPlaceInsertCardRow);
        Fill();
    }
    return ok;
}

// The UID must match as well as the index, so a call made against older rows cannot remove a
// different card. Chapter rows are refused silently, rows with children with a box.
bool DlgKnowledgeTree::DeleteCardRow(int row, const QString &cardUid)
{
    bool removed = false;
    platform::guarded(kPlaceDeleteCardRow, [&] {
        if (row < 0 || row >= m_tree->rowCount() || m_tree->rowData(row) != cardUid || IsChapterRow(row))
            return;
        if (m_tree->childCount(row) > 0) {
            Box(kHasChildrenMessage);
            return;
        }
        removed = m_tree->removeRow(row);
    });
    return removed;
}

bool DlgKnowledgeTree::SetRowText(int row, const QString &text)
{
    return platform::guarded(kPlaceSetRowText, [&] { m_tree->setRowText(row, text); });
}

void DlgKnowledgeTree::SetReviewButtonColour(std::uint32_t colour)
{
    platform::guarded(kPlaceButtonColour, [&] {
        // Colour 0 stands for no tint. For other colours blue loses 20 and stops at 0: 200 becomes
        // 180, and 10 becomes 0.
        if (colour == 0) {
            m_review->BuildImages(CImageButton::kStyleCushion, kButtonNoise, kButtonHover, 0, 0);
        } else {
            // The tint a little less blue, kept from wrapping into red.
            const platform::COLORREF tint = platform::rgb(platform::redOf(colour), platform::greenOf(colour),
                                                          std::max(0, platform::blueOf(colour) - 20));
            m_review->BuildImages(CImageButton::kStyleCushion, kButtonNoise, kButtonHover, kButtonTint, tint);
        }
        m_review->repaint();
    });
}

void DlgKnowledgeTree::ApplyModeBackground()
{
    m_modeBackground = m_mode.GetMode() == ProgramMode::DefineHyperlink;
    update();
}

void DlgKnowledgeTree::paintEvent(QPaintEvent *event)
{
    if (!m_modeBackground)
        return QWidget::paintEvent(event);
    QPainter p(this);
    p.fillRect(event->rect(), platform::toQColor(kHyperlinkBackground));
}

void DlgKnowledgeTree::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tree->setGeometry(0, kBandHeight, width(), std::max(0, height() - kBandHeight));
}

// Needs exactly one selected row, and ignores a chapter row silently. The card is not opened here:
// the request is queued and the runner works through it later, so callers cannot count on the card
// being current on return.
void DlgKnowledgeTree::ActivateSelected()
{
    if (m_tree->selectedCount() != 1) {
        Notice(kOpenOneNotice, 3000);
        return;
    }
    const int row = m_tree->selectedRow(0);
    if (IsChapterRow(row))
        return;
    m_jobs.requests.Send(toRequest(requests::ActivateCard{.cardUid = m_tree->rowData(row)}));
    // The learner's double click: the card opens on the next turn of the
    // event loop, not on the main window's next tick.
    m_runner.processRequestsSoon();
}

// Collects the live ideas of the selected cards; chapter rows and rows whose UID no longer
// resolves are skipped. With no StudyResults in the slot nothing is shown.
void DlgKnowledgeTree::openSelectedInResults()
{
    QList<CardObject *> ideas;
    for (int i = 0, n = m_tree->selectedCount(); i < n; ++i) {
        const int row = m_tree->selectedRow(i);
        Card *card = nullptr;
        Chapter *chapter = nullptr;
        if (IsChapterRow(row) || !m_jobs.chapters.FindElementByCompUid(m_tree->rowData(row), &card, &chapter, false) ||
            !card || !chapter)
            continue;
        for (CardObject *object : card->Objects()) {
            if (!object || object->IsDeleted() || object->Kind() != CardObject::KindIdea)
                continue;
            // The owners are noted on the object itself, as ShowResults receives only the object
            // pointers.
            object->scratch().owningCard = card;
            object->scratch().owningChapter = chapter;
            ideas << object;
        }
    }
    if (StudyResults *results = m_results.Results())
        results->ShowResults(ideas);
}

// Moves each nonzero test time earlier by kEarlierTestsSeconds, but never below 1. With a step of
// S, max(next, S + 1) - S is at least 1, so a nonzero time cannot become zero, the value this loop
// takes as nothing to move.
void DlgKnowledgeTree::bringTestsForward()
{
    for (const auto &chapter : m_jobs.chapters.Chapters()) {
        for (Card *card : chapter->Cards()) {
            for (CardObject *object : card->Objects()) {
                if (object->Kind() != CardObject::KindAssoc)
                    continue;
                auto *assoc = static_cast<Assoc *>(object);
                if (assoc->getNextTest() != 0)
                    assoc->setNextTest(std::max(assoc->getNextTest(), kEarlierTestsSeconds + 1) - kEarlierTestsSeconds);
            }
        }
    }
}

void DlgKnowledgeTree::RunCommand(int command)
{
    platform::guarded(kPlaceEvent, [&] {
        const char16_t *name = nullptr;
        switch (command) {
        case kInsertBefore: name = u"FileNewCardBefore"; break;
        case kInsertAfter: name = u"FileNewCardAfter"; break;
        case kInsertChild: name = u"FileNewCardAsChild"; break;
        case kEditTitle:
            if (m_tree->selectedCount() != 1)
                return;
            if (const int row = m_tree->selectedRow(0); IsChapterRow(row))
                Box(kChapterNameMessage);
            else
                m_tree->beginEdit(row);
            return;
        case kOpenInResults: openSelectedInResults(); return;
        default: return;
        }
        // The selected card becomes the current one before the new card is
        // placed relative to it.
        ActivateSelected();
        // ActivateSelected only queues; without this call the activation could still be waiting
        // when the insert command is sent.
        m_runner.ProcessRequestsNow();
        m_jobs.requests.Send(toRequest(requests::DoCommand{QStringView(name).toString()}));
    });
}

// Reads the rows back after a drop, each with its parent index and UID, and offers them to the
// registry as the new order. When it refuses, Fill puts the rows back from the registry, so the
// tree does not keep an order the chapters lack.
void DlgKnowledgeTree::reorderFromRows()
{
    QList<ChapterRegistry::TreeRow> rows;
    const platform::TreeListRows exported = m_tree->exportRows();
    rows.reserve(qsizetype(exported.size()));
    for (const auto &row : exported)
        rows.append({row.parent, row.text, row.data});
    if (!m_jobs.chapters.reorderFromKnowledgeTreeRows(rows))
        Fill();
}

// ---- events ----

void DlgKnowledgeTree::onAutoSave()
{
    m_autoSave.stop();
    if (m_mode.GetMode() != ProgramMode::Navigation) {
        // Saving waits until the learner is back in navigation.
        m_autoSave.start(kRetryAutoSaveMs);
        return;
    }
    m_jobs.requests.Send(toRequest(requests::NotifyTimeForStandardBackup{}));
    // Reading the setting anew makes a changed backup interval take effect after the next save.
    m_autoSave.start(autoSavePeriodMs(m_jobs.folders.Data().tStandardBackupInMins));
    Notice(QStringLiteral("Auto Save Occurring"), 1000);
}

// Handles keys only with one row selected and no edit open. Delete on a card shows the notice
// instead of deleting; a typing key opens the title edit, or the box for a chapter. consumed is
// set for just these, so other keys keep their usual effect in the list.
void DlgKnowledgeTree::onKey(int virtualKey, int, bool &consumed)
{
    platform::guarded(kPlaceKey, [&] {
        if (m_tree->selectedCount() != 1 || m_tree->isEditing())
            return;
        const int row = m_tree->selectedRow(0);
        namespace vk = platform::vk;
        if (!IsChapterRow(row) && virtualKey == vk::Delete) {
            Notice(kDeleteCardNotice, 5000);
            consumed = true;
            return;
        }
        // Navigation keys keep moving through the rows; keys that would type
        // start the edit, which a chapter's name does not take here.
        if (!vk::startsEdit(virtualKey))
            return;
        consumed = true;
        if (IsChapterRow(row))
            Box(kChapterNameMessage);
        else
            m_tree->beginEdit(row);
    });
}

void DlgKnowledgeTree::onMousePressed(int, int, int, int)
{
    // Tells the card-adding commands that the learner works in the tree.
    m_jobs.flags.setTreeFocus(true);
}

// The menu opens for button code 2 when the first selected row is a card. exec returns null when
// the menu is dismissed; otherwise the command id kept in the action's data goes to RunCommand.
void DlgKnowledgeTree::onMouseReleased(int button, int, int x, int y)
{
    platform::guarded(kPlaceEvent, [&] {
        if (button != 2 || m_tree->selectedCount() < 1 || IsChapterRow(m_tree->selectedRow(0)))
            return;
        QMenu menu(this);
        const std::pair<int, QString> items[] = {{kInsertBefore, QStringLiteral("Insert Before")},
                                                 {kInsertChild, QStringLiteral("Insert Child")},
                                                 {kInsertAfter, QStringLiteral("Insert After")},
                                                 {kEditTitle, QStringLiteral("Edit Title")},
                                                 {kOpenInResults,
                                                  QStringLiteral("Open Highlighted Cards in Results and Operations")}};
        for (const auto &[id, text] : items)
            menu.addAction(text)->setData(id);
        const QPoint at = m_tree->viewport()->mapToGlobal(QPoint(x + 5, y + 5));
        if (QAction *chosen = menu.exec(at))
            RunCommand(chosen->data().toInt());
    });
}

void DlgKnowledgeTree::onEditAccepting(int row, int, const QString &text, bool &cancel)
{
    platform::guarded(kPlaceEvent, [&] {
        // A title with "&" or "<" would not survive the request and the card
        // record unchanged: the row keeps its old text.
        if (text.contains(u'&') || text.contains(u'<')) {
            cancel = true;
            return;
        }
        m_jobs.requests.Send(toRequest(requests::ChangeTitle{m_tree->rowData(row), text}));
    });
}

// One chapter in the selection refuses the whole drag, even when cards are selected with it.
void DlgKnowledgeTree::onDragStarting(bool &refuse)
{
    platform::guarded(kPlaceDragStart, [&] {
        for (int i = 0, n = m_tree->selectedCount(); i < n; ++i) {
            if (IsChapterRow(m_tree->selectedRow(i))) {
                Notice(QStringLiteral("Cannot Drag Chapters"), 2000);
                refuse = true;
                return;
            }
        }
    });
}

// Picks the drop mark from the pointer's place. On or right of the row's text, and anywhere on a
// chapter row, it is 1. Left of a card's text the half of the row decides: for a row 16 high from
// y = 40, y = 47 gives 2 and y = 48 gives 3. Off the rows the drop is refused.
void DlgKnowledgeTree::onDragMoving(int row, const QPoint &pos, bool &refuse)
{
    platform::guarded(kPlaceEvent, [&] {
        m_dragPos = pos;
        if (row < 0) {
            refuse = true;
            return;
        }
        const QRect rect = m_tree->rowRect(row, platform::CTList::RowPart::Text);
        int mark = 1;
        if (pos.x() < rect.left() && !IsChapterRow(row))
            mark = pos.y() < rect.top() + rect.height() / 2 ? 2 : 3;
        m_tree->setDropMark(mark);
    });
}
