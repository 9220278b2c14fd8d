/*
 * Carries chapters from file to workspace and back, and puts new cards into them. Opening reads
 * into a local list, closes the old workspace if it is to be replaced, settles duplicate UIDs and
 * only then hands the chapters to the controller. Commands on the active chapter find it through
 * the active card window's UID on each call, so no chapter pointer is kept between calls. Closing
 * goes out through the layout function, which is handed SaveChapters to call back. The busy flag
 * that reading holds makes OpenChapters and CloseAll refuse. Results start false outside the
 * guarded lambdas, so an early return answers false.
 */
#include "controller/ChapterCommands.h"

#include "controller/CardWindows.h"
#include "controller/ProgramController.h"
#include "controller/RecentFilesTool.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ChapterLock.h"
#include "model/SystemUtils.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "platform/treelist/CTList.h"
#include "controller/KnowledgeTreePane.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

// The place number each command hands to platform::guarded. kPlaceAddCard serves both ways of
// adding a card, AddCardRelative and insertNewCard.
constexpr int kPlaceOpenChapters = 584;
constexpr int kPlaceNewChapter = 3;
constexpr int kPlaceSaveAll = 34;
constexpr int kPlaceSaveChapters = 40;
constexpr int kPlaceSaveActiveChapter = 226;
constexpr int kPlaceCloseAll = 613;
constexpr int kPlaceRenewIds = 583;
constexpr int kPlaceCurrentChapterPath = 614;
constexpr int kPlaceAddCard = 4;

} // namespace

const QString ChapterCommands::kSavingAll =
    QStringLiteral("\r\n\r\n\r\n              Saving All....                 \r\n\r\n\r\n");
const QString ChapterCommands::kClosingAll = QStringLiteral("\r\n\r\n\r\n\tClosing All....              \r\n\r\n\r\n");
const QString ChapterCommands::kCommitFailed =
    QStringLiteral("Nothing was saved: the drawing of a card could not be stored into it.");
const QString ChapterCommands::kDuplicateTitle = QStringLiteral("Duplicate ID's  -  Replace All ?");
const QString ChapterCommands::kDuplicateText = QStringLiteral(
    "Found that latest chapter loaded is actually entirely or partially a copy of another chapter.\n\n\tAs such, "
    "some element ID's are duplicated.\n\tProblems may occur with testing and hyperlink/wormholes.\n\n\tSuggest "
    "replacing all UIDs for Duplicate Chapter.");

// The three references must outlive this object. The layout function must not be empty, since
// CloseAll calls it without a test.
ChapterCommands::ChapterCommands(ProgramController &controller, CardWindows &windows, RecentFilesTool &recentFiles,
                                 SaveLatestLayoutFn saveLatestLayout)
    : m_controller(controller), m_windows(windows), m_recentFiles(recentFiles),
      m_saveLatestLayout(std::move(saveLatestLayout))
{
}

void ChapterCommands::Notice(const QString &text, int ms)
{
    m_controller.Notifier().ShowMessage(text, QString(), 0, ms);
}

void ChapterCommands::Boxes(const QString &text) { m_controller.Notifier().ShowMessageBoxes(text); }

void ChapterCommands::activeChapterAndCard(Chapter *&chapter, Card *&card) const
{
    // Cleared first because without an active card no lookup runs; a failed lookup clears both
    // again, whatever it wrote. Callers can therefore test for null without setting their
    // pointers.
    chapter = nullptr;
    card = nullptr;
    const QString uid = m_windows.activeCardUid();
    if (!uid.isEmpty() && !m_controller.chapters().FindElementByCompUid(uid, &card, &chapter, false))
        chapter = nullptr, card = nullptr;
}

// ---- opening ----

namespace {

QString failedToOpen(const QString &path, const QString &why)
{
    // Both texts go in with one arg call, so a path that itself contains "%2" is not filled in
    // with the reason.
    return QStringLiteral("Failed to open the chapter '%1': %2").arg(path, why);
}

} // namespace

std::vector<ChapterCommands::ReadChapter> ChapterCommands::readChapters(const QStringList &paths, bool replacing,
                                                                       QStringList &failures)
{
    std::vector<ReadChapter> read;
    // Everything the loop walks is its own until it ends: the chapters read
    // are in no list that a close could empty, and the busy flag keeps a
    // second open, a close or a delete from starting while the progress
    // window turns the event loop.
    BusyScope busy(m_controller.flags());
    // A chapter open now and chosen again is read once it has closed (its
    // lock refuses a second reader); being open, it is a chapter.
    const QSet<QString> open = replacing ? m_controller.chapters().openCanonicalPaths() : QSet<QString>();
    // Ten steps a file plus one: three files give a maximum of 31 while the value ends at 30, so
    // the count stays one short of the maximum.
    auto progress = platform::ui().progress(QStringLiteral("Loading Chapters Requested"),
                                            QStringLiteral("Press Cancel to Abort Loading"),
                                            10 * int(paths.size()) + 1);
    int value = 0;
    for (const QString &path : paths) {
        // Cancelling drops only the files not yet read; those read so far are returned and the
        // caller goes on to open them. Without a progress window there is nothing to cancel.
        if (progress && progress->wasCanceled())
            break;
        // Compared by canonical path, so another spelling of an open chapter's path is recognised
        // too. The null entry keeps the list from being empty, so choosing just open chapters
        // still lets OpenChapters close and reread them.
        if (open.contains(ChapterLock::canonicalOf(path))) {
            read.push_back({path, nullptr});
        } else {
            auto chapter = std::make_unique<Chapter>();
            chapter->SetPath(path);
            if (chapter->Load())
                read.push_back({path, std::move(chapter)});
            else
                failures << failedToOpen(path, chapter->LastError());
        }
        value += 10;
        if (progress)
            progress->setValue(value);
    }
    return read;
}

void ChapterCommands::OpenChapters(bool replaceAll, QString *commandTail)
{
    platform::guarded(kPlaceOpenChapters, [&] {
        // Tested before the command tail is touched: after the busy box the caller's string still
        // holds its path.
        if (m_controller.flags().isBusy()) {
            Boxes(ProgramFlags::busyText());
            return;
        }
        QStringList paths;
        if (commandTail && !commandTail->isEmpty()) {
            paths << *commandTail;
            commandTail->clear();
            replaceAll = false; // a chapter named on the command line joins the workspace
        } else {
            paths = platform::ui().openFileNames(QStringLiteral("Open"), openDialogFolder(),
                                                 QStringLiteral("Quillarbor Chapter Files (*.chp)"));
            if (paths.isEmpty())
                return;
        }
        // Every chapter chosen is read whole before anything of the workspace
        // closes: a file that is no chapter leaves every chapter and card
        // window open. Failures are reported once the progress box has gone:
        // a box over it would leave "Loading" standing at its last value
        // while the learner reads why a chapter did not open.
        QStringList failures;
        std::vector<ReadChapter> read = readChapters(paths, replaceAll, failures);
        if (replaceAll) {
            // Nothing to open: nothing closes. The learner may keep an
            // unsaved chapter open: nothing is opened then.
            if (read.empty() || !CloseAll()) {
                read.clear();
            } else {
                // Entries without a chapter were open when chosen. CloseAll has now closed them,
                // so they can be loaded from their files; passing false for `replacing` makes
                // readChapters load each one instead of listing it again.
                QStringList again;
                for (const ReadChapter &chapter : read)
                    if (!chapter.chapter)
                        again << chapter.path;
                if (!again.isEmpty()) {
                    std::vector<ReadChapter> reread = readChapters(again, false, failures);
                    // Merges the second reading into the first by walking both in the same order.
                    // The second may lack files that failed or were cancelled, so its position
                    // moves on only at a matching path. With A, B and C to reread and B failing,
                    // it holds A and C: A matches, B meets C and stays null, then C matches.
                    auto next = reread.begin();
                    for (ReadChapter &chapter : read)
                        if (!chapter.chapter && next != reread.end() && next->path == chapter.path)
                            chapter.chapter = std::move((next++)->chapter);
                }
            }
        }
        // Chapters join one at a time, so the duplicate check of the second already sees the
        // first: two copies chosen together are caught. Entries still null after rereading, and
        // chapters whose new UIDs were declined or not saved, are left out and go when the list
        // does.
        for (ReadChapter &chapter : read) {
            if (!chapter.chapter || !CheckDuplicateIds(*chapter.chapter))
                continue;
            m_controller.chapters().AddChapter(std::move(chapter.chapter));
            m_recentFiles.AddRecentFileTool(chapter.path);
        }
        for (const QString &failure : failures)
            Boxes(failure);
        // Asked for only now, because CloseAll resets the docks and that destroys the earlier
        // pane; a pointer taken before it would dangle.
        if (KnowledgeTreePane *tree = m_windows.KnowledgeTree(false)) {
            tree->Fill();
            if (m_controller.chapters().Chapters().size() == 1)
                tree->ExpandRow(0);
        }
        m_windows.RefreshRevisionAndTesting();
    });
}

QString ChapterCommands::openDialogFolder() const
{
    Chapter *chapter = nullptr;
    Card *card = nullptr;
    activeChapterAndCard(chapter, card);
    // A candidate must exist as a folder, so a chapter whose folder has since been removed falls
    // through to the next choice. Only the home path at the end is taken untested.
    QString folder = chapter ? DirOfPath(chapter->GetPath()) : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Chapter::ChapterFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

bool ChapterCommands::CheckDuplicateIds(Chapter &chapter)
{
    // One set of every open chapter's card UIDs: O(cards), not a pairwise walk.
    QSet<quint64> openCards;
    bool sameChapter = false;
    for (const auto &open : m_controller.chapters().Chapters()) {
        // A chapter already in the list must not be found to be a copy of itself.
        if (open.get() == &chapter)
            continue;
        sameChapter = sameChapter || open->GetUID() == chapter.GetUID();
        for (const Card *card : open->Cards())
            if (card)
                openCards.insert(Card::uidKey(card->GetUID()));
    }
    // A shared chapter UID settles it without looking at the cards. Otherwise one live card whose
    // UID is in the set is enough; deleted cards of the chapter being checked do not count.
    bool duplicate = sameChapter;
    for (const Card *card : chapter.Cards())
        if (!duplicate && card && !card->IsDeleted() && openCards.contains(Card::uidKey(card->GetUID())))
            duplicate = true;
    m_controller.Notifier().CloseMessage();
    return duplicate ? OfferRenewDuplicateIds(chapter) : true;
}

bool ChapterCommands::OfferRenewDuplicateIds(Chapter &chapter)
{
    bool renewed = false;
    platform::guarded(kPlaceRenewIds, [&] {
        if (platform::ui().messageBox(kDuplicateText, kDuplicateTitle, platform::MsgButtons::OkCancel,
                                      platform::MsgIcon::Question) != platform::MsgResult::Ok)
            return;
        // The chapter's own UID and those of its contents are both renewed, as either can be the
        // clash. The save puts the new ones in the file, and its failure answers false, which
        // keeps the chapter from being opened.
        chapter.AssignNewUID();
        chapter.RenewAllUIDs();
        renewed = chapter.Save();
    });
    return renewed;
}

// ---- new chapters and cards ----

bool ChapterCommands::NewChapter()
{
    bool made = false;
    platform::guarded(kPlaceNewChapter, [&] {
        auto chapter = std::make_unique<Chapter>();
        if (!chapter->ChooseNameAndCreate(false))
            return;
        chapter->SetModified(true);
        // Copied before the move below empties the pointer; the recent-files entry needs it
        // afterwards.
        const QString path = chapter->GetPath();
        m_controller.chapters().AddChapter(std::move(chapter));
        m_recentFiles.AddRecentFileTool(path);
        AddCardRelative(kFirstOfLastChapter, true);
        // Set whatever AddCardRelative answered: the result tells of the chapter, not of its first
        // card.
        made = true;
    });
    return made;
}

bool ChapterCommands::AddCardRelative(int position, bool withDefaultContent, Card **out)
{
    bool added = false;
    platform::guarded(kPlaceAddCard, [&] {
        KnowledgeTreePane *tree = m_windows.KnowledgeTree(false);
        Chapter *chapter = nullptr;
        Card *reference = nullptr;
        // Three sources for the place: the last chapter with no reference card, the tree's single
        // selected row while the tree has the focus, or the active card window. The last two need
        // a reference card and return without one.
        if (position == kFirstOfLastChapter) {
            if (m_controller.chapters().Chapters().empty())
                return;
            chapter = m_controller.chapters().Chapters().back().get();
            // The chapter may be too new to have a row; it gets one before placeCard adds the
            // card's row.
            if (tree && tree->rowOfUid(chapter->GetCompUID()) < 0)
                tree->AddChapterRow(*chapter);
        } else if (tree && m_controller.flags().treeHasFocus()) {
            const platform::CTList &list = tree->List();
            if (list.selectedCount() != 1) {
                Notice(QStringLiteral("Please Select 1 card ONLY to Add new card relative To"), 3000);
                return;
            }
            const QString uid = list.rowData(list.selectedRow(0));
            if (!m_controller.chapters().FindElementByCompUid(uid, &reference, &chapter, false) || !reference) {
                Boxes(QStringLiteral("Please Select A Card To Add Relative To"));
                return;
            }
        } else {
            activeChapterAndCard(chapter, reference);
            if (!chapter) {
                Boxes(m_controller.chapters().Chapters().empty()
                          ? QStringLiteral("OpenChapterBeforeOpenCard")
                          : QStringLiteral("UnableToAddCardWhenNoFocusCardToInsertRelativeTo"));
                return;
            }
            if (!reference)
                return;
        }

        auto owned = chapter->NewCard();
        owned->SetModified(true);
        // Kept because placeCard empties `owned` once the chapter has taken the card; the chapter
        // owns it from then on.
        Card *card = owned.get();
        if (!placeCard(*chapter, owned, reference, position))
            return;
        const QString uid = card->GetCompUID();
        if (!m_windows.OpenCard(uid))
            return;
        if (!withDefaultContent) {
            if (out)
                *out = card;
            added = true;
            return;
        }
        added = m_windows.StartWithDefaultContent(uid);
    });
    return added;
}

bool ChapterCommands::placeCard(Chapter &chapter, std::unique_ptr<Card> &card, Card *reference, int position)
{
    // InsertCard takes the card out of the caller's pointer, so this one is needed for the tree
    // row. Success means both a true answer and an emptied pointer; a card still held counts as
    // refused.
    Card *placed = card.get();
    if (!chapter.InsertCard(card, reference, position) || card)
        return false;
    m_controller.chapters().NumberChaptersAndCards();
    // The tree and the chapter agree row for card; a mismatch refills it.
    if (KnowledgeTreePane *tree = m_windows.KnowledgeTree(false))
        tree->InsertCardRow(*placed, reference, position);
    return true;
}

bool ChapterCommands::insertNewCard(Chapter &chapter, std::unique_ptr<Card> &card, Card &reference, int position)
{
    bool placed = false;
    platform::guarded(kPlaceAddCard, [&] {
        // The first-card position works without a reference and is not accepted here. A negative
        // index means the reference belongs to another chapter.
        if (position == kFirstOfLastChapter || chapter.IndexOfCard(&reference) < 0)
            return;
        placed = placeCard(chapter, card, &reference, position);
    });
    return placed;
}

Card *ChapterCommands::referenceCardIn(const Chapter &chapter) const
{
    Card *card = nullptr;
    Chapter *of = nullptr;
    const KnowledgeTreePane *tree = m_windows.KnowledgeTree(false);
    // A tree selection that is no card, or a card of another chapter, is not the final answer: the
    // active card window is tried next. activeChapterAndCard clears both pointers first, so
    // nothing of the failed tree lookup remains.
    if (tree && m_controller.flags().treeHasFocus() && tree->List().selectedCount() == 1) {
        const platform::CTList &list = tree->List();
        if (m_controller.chapters().FindElementByCompUid(list.rowData(list.selectedRow(0)), &card, &of, false) && card
            && of == &chapter)
            return card;
    }
    activeChapterAndCard(of, card);
    return of == &chapter ? card : nullptr;
}

// ---- saving ----

void ChapterCommands::markEverythingModified()
{
    for (const auto &chapter : m_controller.chapters().Chapters()) {
        chapter->SetModified(true);
        for (Card *card : chapter->Cards())
            if (card && !card->IsDeleted())
                card->SetModified(true);
    }
}

bool ChapterCommands::SaveAll()
{
    bool saved = false;
    platform::guarded(kPlaceSaveAll, [&] {
        // Long enough, at nearly 100 seconds, to stand during the save; CloseMessage below takes
        // it down whether or not the save succeeded.
        Notice(kSavingAll, 99999);
        markEverythingModified();
        m_windows.LeaveMode();
        m_controller.SetMode(ProgramController::Navigation, 0);
        saved = SaveChapters(true);
        m_controller.Notifier().CloseMessage();
    });
    return saved;
}

ChapterCommands::SaveChaptersFn ChapterCommands::saveChaptersFn()
{
    // The function holds this object's address and must not be called after the object is gone.
    return [this](bool force) { return SaveChapters(force); };
}

bool ChapterCommands::SaveChapters(bool force)
{
    bool all = false;
    platform::guarded(kPlaceSaveChapters, [&] {
        // Comes before CommitAll, which stores the drawings of modified cards only; marked later,
        // the forced chapters would be written without that pass over their windows.
        if (force)
            markEverythingModified();
        m_windows.LeaveMode();
        m_controller.SetMode(ProgramController::Navigation, 0);
        // A card window whose drawing could not be stored would have its
        // chapter written with the drawing from before the learner's edit.
        if (!m_windows.CommitAll()) {
            Boxes(kCommitFailed);
            return;
        }
        // The save stands left of `&&` so that a failure does not stop the others: if the second
        // of three chapters fails, the third is still saved and the answer is false. With no
        // chapter open the answer is true.
        all = true;
        for (const auto &chapter : m_controller.chapters().Chapters())
            all = chapter->SaveWithRetry() && all;
    });
    return all;
}

bool ChapterCommands::SaveActiveChapter()
{
    bool saved = false;
    platform::guarded(kPlaceSaveActiveChapter, [&] {
        if (m_windows.activeCardUid().isEmpty()) {
            Boxes(QStringLiteral("Need to have card open to indicate Chapter"));
            return;
        }
        Chapter *chapter = nullptr;
        Card *card = nullptr;
        activeChapterAndCard(chapter, card);
        if (!chapter) {
            Boxes(QStringLiteral("Need to have recognisable card open to indicate Chapter"));
            return;
        }
        // Stores the drawings of all the card windows, not just the active one, since other cards
        // of this chapter may be open too. One failure anywhere stops the save.
        if (!m_windows.CommitAll()) {
            Boxes(kCommitFailed);
            return;
        }
        if (!chapter->ChooseNameAndCreate(false)) {
            Boxes(QStringLiteral("Failed to save chapter"));
            return;
        }
        if (KnowledgeTreePane *tree = m_windows.KnowledgeTree(false)) {
            // The row's text is set again because the chapter may have been given another name. A
            // negative row means the tree does not show the chapter.
            if (const int row = tree->rowOfUid(chapter->GetCompUID()); row >= 0)
                tree->SetRowText(row, chapter->DisplayName(true));
        }
        saved = true;
    });
    return saved;
}

// ---- closing ----

bool ChapterCommands::CloseAll()
{
    bool closed = false;
    platform::guarded(kPlaceCloseAll, [&] {
        // A run that walks the chapters (an export, a print, a load) holds
        // them until it ends.
        if (m_controller.flags().isBusy()) {
            Boxes(ProgramFlags::busyText());
            return;
        }
        if (!m_controller.chapters().Chapters().empty())
            Notice(kClosingAll, 5000);
        // This one call saves and closes; when it answers false the docks are left alone, so the
        // learner keeps the arrangement along with the open chapters.
        if (m_saveLatestLayout(saveChaptersFn())) {
            m_windows.ResetDocks();
            closed = true;
        }
        m_controller.Notifier().CloseMessage();
    });
    return closed;
}

QString ChapterCommands::CurrentChapterPath() const
{
    QString path;
    platform::guarded(kPlaceCurrentChapterPath, [&] {
        Chapter *chapter = nullptr;
        Card *card = nullptr;
        activeChapterAndCard(chapter, card);
        if (chapter)
            path = chapter->GetPath();
    });
    return path;
}
