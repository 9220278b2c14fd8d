// The main window's card windows: opening, activating, retitling, closing
// and trimming them, the document-window events, the history entries and the
// current card window.
#include "controller/CChildWnd.h"
#include "controller/CardWindowTargets.h"
#include "controller/DlgMain.h"
#include "controller/DlgMainTargets.h"
#include "controller/EditorPickers.h"
#include "controller/IdeaEditorTargets.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/ProgramController.h"
#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/system/Guard.h"

#include <algorithm>

namespace {

// Place numbers handed to platform::guarded. A function below that runs its body under the guard
// passes its own number.
constexpr int kPlaceOpenCardWindow = 29;
constexpr int kPlaceOpenCardAt = 8;
constexpr int kPlaceCenterCardOnPoint = 42;
constexpr int kPlaceActivated = 30;
constexpr int kPlaceDeactivated = 32;
constexpr int kPlaceClosed = 31;
constexpr int kPlaceSetCurrent = 113;
constexpr int kPlaceTrim = 574;
// Floor for trimming: a setting of 0 or 1 still leaves two windows open.
constexpr int kMinWindowsKept = 2;

// The docking events the main window raises itself are not handled again.
struct Suppressed
{
    // A depth rather than a flag, so that when one suppressed scope runs inside another, events
    // come back only when the outer one ends. The destructor restores the count on early returns
    // and exceptions too.
    explicit Suppressed(int &depth) : m_depth(depth) { ++m_depth; }
    ~Suppressed() { --m_depth; }
    int &m_depth;
};

// Empty when there is no window or no card. FindCardWindowByName refuses empty keys, so a window
// without a card is not found by name.
QString cardKey(const CardWindowTargets *child)
{
    return child && child->GetCard() ? child->GetCard()->GetCompUID() : QString();
}

// A host without a card window gives 0 and so counts as the oldest when TrimCardWindows compares.
std::uint32_t lastActivated(const CChildWnd *host)
{
    const CardWindowTargets *child = CardWindowTargets::Of(host);
    return child ? child->LastActivated() : 0;
}

} // namespace

// The pointer and the slots must change together, or commands working through m_slots would act on
// another window than the one this class calls current. `window` is dereferenced only when a card
// window was found for it.
void DlgMain::setCurrentPointer(CChildWnd *window)
{
    m_currentCardWindow = window;
    CardWindowTargets *card = CardWindowTargets::Of(window);
    m_slots.SetCurrentCardWindow(card ? window->CardWindow() : nullptr, card);
}

CChildWnd *DlgMain::CurrentCardWindow() const { return m_currentCardWindow.data(); }

// The QPointer turns null when its host is destroyed, so callers must test the result.
CardWindowTargets *DlgMain::currentChild() const { return CardWindowTargets::Of(m_currentCardWindow.data()); }

void DlgMain::leaveModeOf(CardWindowTargets *child)
{
    if (child)
        child->LeaveMode(ProgramController::Navigation);
}

// The pointers are borrowed: the list keeps ownership, and releasing a window leaves its pointer
// in a copied list dangling.
QList<CChildWnd *> DlgMain::GetCardWindowList() const
{
    QList<CChildWnd *> hosts;
    hosts.reserve(qsizetype(m_cardWindows.size()));
    for (const CardWindowEntry &entry : m_cardWindows)
        hosts.append(entry.host.get());
    return hosts;
}

void DlgMain::SetTemplateDragModes(bool dragging)
{
    for (const CardWindowEntry &entry : m_cardWindows) {
        // Used without a null test because OpenCardWindow puts a host in the list only after it
        // has found its card window.
        platform::CMetaDraw &canvas = CardWindowTargets::Of(entry.host.get())->GetCanvas();
        canvas.SetDragMode(dragging ? 1 : 0);
        canvas.SetDropMode(dragging ? 2 : 0);
        canvas.PutProperty33(2);
    }
}

bool DlgMain::OpenCardWindow(Card *card)
{
    if (!card)
        return false;
    bool opened = false;
    platform::guarded(kPlaceOpenCardWindow, [&] {
        // The host makes its card window with the factory the program
        // installed; without one no card can be shown.
        auto host = std::make_unique<CChildWnd>();
        // Leaving here changes nothing else: the host is not in the list yet and is freed with the
        // local pointer.
        CardWindowTargets *child = CardWindowTargets::Of(host.get());
        if (!child)
            return;
        child->SetCard(card);
        child->InitCanvas();
        // The window that was current so far must leave its mode before SetCurrentCardWindow moves
        // the pointer away from it.
        leaveModeOf(currentChild());
        // Taken before the move below empties `host`; the list owns the window from then on, and
        // this pointer identifies it.
        CChildWnd *raw = host.get();
        m_cardWindows.push_back({std::move(host), nullptr});
        try {
            SetCurrentCardWindow(raw, true);
            // Adding the document activates it, and its activation event
            // finds the window in the list already.
            platform::DockDocument *document = m_dock->addDocument(card->GetCompUID(), card->DisplayTitle(), raw);
            // Looked up again instead of using the last index, because the events raised while the
            // document is added can change the list.
            const int index = FindCardWindowIndex(document);
            if (index >= 0)
                m_cardWindows[std::size_t(index)].document = document;
        } catch (...) {
            // The list stays as it was.
            const auto at = std::find_if(m_cardWindows.begin(), m_cardWindows.end(),
                                         [raw](const CardWindowEntry &e) { return e.host.get() == raw; });
            // The entry may already be gone if an event released it before the exception came.
            if (at != m_cardWindows.end())
                releaseCardWindow(std::size_t(at - m_cardWindows.begin()));
            throw;
        }
        opened = true;
    });
    return opened;
}

bool DlgMain::OpenCardAt(Chapter *, Card *card, const QPoint *point, bool startTesting, const QString &refersTo)
{
    bool opened = false;
    platform::guarded(kPlaceOpenCardAt, [&] {
        // GetActiveCardWindowIndex also makes the active document's window current, so the steps
        // below work on the window the docking control really shows.
        if (!OpenCardWindow(card) || GetActiveCardWindowIndex() < 0)
            return;
        CardWindowTargets *child = currentChild();
        if (!child)
            return;
        // Shows the drawing with a fresh undo history of 30 levels.
        child->showCardDrawing();
        positionCurrentCard(point, startTesting, refersTo);
        opened = true;
    });
    return opened;
}

// Works on whatever window is current, so callers make the right one current first. The test for a
// window comes before events and redraw are switched off, so returning there leaves no canvas
// muted.
void DlgMain::positionCurrentCard(const QPoint *point, bool startTesting, const QString &refersTo)
{
    CardWindowTargets *child = currentChild();
    if (!child)
        return;
    platform::CMetaDraw &canvas = child->GetCanvas();
    canvas.SetEventMask(platform::canvas::kEventMaskNone);
    canvas.SetRedraw(false);
    // In define-hyperlink mode the card can be the wormhole's target.
    if (Controller().GetMode() == ProgramController::DefineHyperlink && !startTesting)
        child->SetLocalMode(CardWindowTargets::DefineLink);
    if (point) {
        // ScrollToPoint takes a pointer it may write through; the copy keeps the caller's point
        // unchanged.
        QPoint at = *point;
        child->ScrollToPoint(&at, refersTo);
    }
    canvas.SetEventMask(platform::canvas::kEventMaskAll);
    canvas.SetRedraw(true);
    // Test mode starts last, when the canvas takes events and redraws again.
    if (startTesting)
        child->StartTestMode();
}

bool DlgMain::CenterCardOnPoint(Card *card, const QPoint *point, bool startTesting, const QString &refersTo)
{
    platform::guarded(kPlaceCenterCardOnPoint, [&] {
        if (!card || m_dock->documentCount() == 0)
            return;
        platform::DockDocument *document = m_dock->findDocument(card->GetCompUID());
        if (!document)
            return;
        // Done before activate(), while the pointer still names the window being left.
        leaveModeOf(currentChild());
        document->activate();
        // Without a window this takes the active document's, so the right one is current even if
        // activate() raised no event, for instance because the document was active already.
        SetCurrentCardWindow(nullptr, true);
        positionCurrentCard(point, startTesting, refersTo);
    });
    return false;
}

int DlgMain::FindCardWindowByName(const QString &key, CChildWnd **out) const
{
    for (std::size_t i = 0; i < m_cardWindows.size(); ++i) {
        // The test for an empty key matters: a window without a card also has an empty key and
        // would otherwise match.
        if (cardKey(CardWindowTargets::Of(m_cardWindows[i].host.get())) == key && !key.isEmpty()) {
            if (out)
                *out = m_cardWindows[i].host.get();
            return int(i);
        }
    }
    if (out)
        *out = nullptr;
    return -1;
}

CChildWnd *DlgMain::CardWindowOf(const QString &uid) const
{
    CChildWnd *host = nullptr;
    FindCardWindowByName(uid, &host);
    return host;
}

// A closing document has already let go of its host, so the entry also
// remembers its document.
int DlgMain::FindCardWindowIndex(const platform::DockDocument *document) const
{
    if (!document)
        return -1;
    // The host finds a window during OpenCardWindow, when the activation event arrives before the
    // entry has its document. A null host is not compared.
    const platform::DockHost *host = document->hostedObject();
    for (std::size_t i = 0; i < m_cardWindows.size(); ++i) {
        const CardWindowEntry &entry = m_cardWindows[i];
        if (entry.document == document || (host && entry.host.get() == host))
            return int(i);
    }
    return -1;
}

// More than a query: it moves the current pointer, and clears it when no document is active or the
// active one's key belongs to no card window. Callers rely on this to bring the pointer in line
// with the docking control.
int DlgMain::GetActiveCardWindowIndex()
{
    const platform::DockDocument *active = m_dock->activeDocument();
    CChildWnd *found = nullptr;
    const int index = active ? FindCardWindowByName(active->key(), &found) : -1;
    setCurrentPointer(found);
    return index;
}

bool DlgMain::GetActiveChapterAndCard(Chapter **chapter, Card **card, int *index)
{
    const int at = GetActiveCardWindowIndex();
    if (index)
        *index = at;
    Card *shown = at < 0 ? nullptr : CardWindowTargets::Of(m_cardWindows[std::size_t(at)].host.get())->GetCard();
    if (card)
        *card = shown;
    if (chapter)
        *chapter = shown ? Controller().chapters().FindChapterOfCard(shown) : nullptr;
    return true;
}

// A given window is taken as it is, without asking the docking control; null means the active
// document's window. If there is none, the current pointer has been cleared by the time this
// returns false.
bool DlgMain::SetCurrentCardWindow(CChildWnd *window, bool refresh)
{
    bool done = false;
    platform::guarded(kPlaceSetCurrent, [&] {
        if (window)
            setCurrentPointer(window);
        else if (GetActiveCardWindowIndex() < 0)
            return;
        CardWindowTargets *child = currentChild();
        if (!child)
            return;
        // The tree and the zoom picker follow when they are there.
        if (KnowledgeTreePane *tree = KnowledgeTree())
            tree->MarkCurrentRow(tree->rowOfUid(cardKey(child)), refresh ? 1 : 0);
        if (m_pickers)
            m_pickers->SyncZoomPicker();
        child->stampActivatedTime();
        done = true;
    });
    return done;
}

bool DlgMain::RetitleCardWindow(const QString &key, const QString &caption)
{
    platform::DockDocument *document = m_dock->findDocument(key);
    if (!document)
        return false;
    document->setCaption(caption);
    return true;
}

void DlgMain::releaseCardWindow(std::size_t index)
{
    // The host stays alive in this local until the function ends. By then the list and the current
    // pointer no longer refer to it and the idea editor has let go. Later entries move down by
    // one, so indices found earlier are stale after this call.
    std::unique_ptr<CChildWnd> host = std::move(m_cardWindows[index].host);
    m_cardWindows.erase(m_cardWindows.begin() + std::ptrdiff_t(index));
    if (m_currentCardWindow == host.get())
        setCurrentPointer(nullptr);
    // The idea editor borrows the card and canvas of its edit: it lets go
    // before they do.
    const CardWindowTargets *child = CardWindowTargets::Of(host.get());
    if (IdeaEditorTargets *editor = IdeaEditor(); editor && child && editor->editedCanvas() == &child->GetCanvas())
        editor->HideEditor();
}

void DlgMain::CloseCardWindow(CChildWnd *window, const QString &key)
{
    const auto at = std::find_if(m_cardWindows.begin(), m_cardWindows.end(),
                                 [window](const CardWindowEntry &e) { return e.host.get() == window; });
    if (!window || at == m_cardWindows.end())
        return;
    // Remembered now, because the pointer is cleared before the steps at the end need the answer.
    const bool wasCurrent = m_currentCardWindow == window;
    if (wasCurrent) {
        setCurrentPointer(nullptr);
        Controller().SetMode(ProgramController::Navigation, 0);
    }
    // Its drawing is not stored: the card may be on its way out.
    Suppressed suppressed(m_eventsSuppressed);
    // Copied before releaseCardWindow erases the entry. It turns null if the document is deleted
    // meanwhile, and it serves when `key` finds no document.
    const QPointer<platform::DockDocument> document = at->document;
    releaseCardWindow(std::size_t(at - m_cardWindows.begin()));
    if (platform::DockDocument *keyed = m_dock->findDocument(key))
        keyed->close();
    else if (document)
        document->close();
    if (wasCurrent) {
        if (KnowledgeTreePane *tree = KnowledgeTree())
            tree->ForgetCurrentRow();
        // The document that is active after the close supplies the new current window. Events are
        // still suppressed here, so no activation event does this.
        SetCurrentCardWindow(nullptr, false);
    }
}

void DlgMain::CloseAllCardWindows()
{
    Suppressed suppressed(m_eventsSuppressed);
    setCurrentPointer(nullptr);
    // Released from the back, so no entries have to move. The documents are closed afterwards,
    // when none of them has an entry left.
    while (!m_cardWindows.empty())
        releaseCardWindow(m_cardWindows.size() - 1);
    m_dock->closeAllDocuments();
}

std::size_t DlgMain::CardWindowsKept() const
{
    // The larger of the setting and the floor: 0 gives 2, 7 gives 7.
    return std::size_t(std::max<std::uint32_t>(kMinWindowsKept,
                                               Controller().folders().Data().MaxNoOpenChildWindowsBeforeStartClosingInIdleTime));
}

MenuState DlgMain::currentMenuState() const
{
    MenuState s;
    // With three entries, index 0 allows only forward, index 1 both ways and index 2 only back,
    // since 2 + 1 is not below 3.
    s.canGoBack = m_history.CurrentIndex() > 0;
    s.canGoForward = m_history.CurrentIndex() + 1 < m_history.Count();
    const IdeaEditorTargets *editor = IdeaEditor();
    s.editorOpen = editor && editor->IsOpen();
    // Both editor questions are asked only when it is open, which also keeps a null editor from
    // being used.
    s.textSelected = s.editorOpen && editor->HasSelectedText();
    s.alignedLeft = s.editorOpen && editor->isAlignedLeft();
    if (CardWindowTargets *child = currentChild()) {
        s.cardWindow = true;
        platform::CMetaDraw &canvas = child->GetCanvas();
        // The count below is taken for the current handle, so the selection has to be chosen
        // first. The canvas keeps that handle afterwards.
        canvas.SetCurrentHandle(platform::canvas::kSelection);
        s.objectsSelected = canvas.CountObjects(platform::canvas::kCountSelected) > 0;
    }
    s.cardWindows = int(m_cardWindows.size());
    s.cardWindowsKept = int(CardWindowsKept());
    return s;
}

void DlgMain::TrimCardWindows()
{
    platform::guarded(kPlaceTrim, [&] {
        leaveModeOf(currentChild());
        Controller().SetMode(ProgramController::Navigation, 0);
        // Saving comes before any window goes: with events suppressed, the closes below do not
        // reach OnCardWindowDeactivated, which would commit a modified drawing to its card.
        m_targets->onWorkspace([](WorkspaceCommands &w) { return w.SaveChaptersForced(); });
        Controller().Notifier().CloseMessage();
        const std::size_t keep = CardWindowsKept();
        Suppressed suppressed(m_eventsSuppressed);
        while (m_cardWindows.size() > keep) {
            // The least recently activated window other than the current one.
            std::size_t oldest = m_cardWindows.size();
            // The list size stands for "none found yet". With two to keep and windows last
            // activated at 40 (current), 10, 30 and 20, the first round closes 10 and the second
            // 20, leaving 40 and 30. On equal times the window opened earlier goes.
            for (std::size_t i = 0; i < m_cardWindows.size(); ++i) {
                if (m_cardWindows[i].host.get() == m_currentCardWindow)
                    continue;
                const std::uint32_t seconds = lastActivated(m_cardWindows[i].host.get());
                if (oldest == m_cardWindows.size() || seconds < lastActivated(m_cardWindows[oldest].host.get()))
                    oldest = i;
            }
            // Ends the loop should no window but the current one be left to close.
            if (oldest == m_cardWindows.size())
                break;
            // Releasing the entry erases its document pointer, so it is copied first.
            const QPointer<platform::DockDocument> document = m_cardWindows[oldest].document;
            releaseCardWindow(oldest);
            if (document)
                document->close();
        }
    });
}

void DlgMain::OnCardWindowActivated(platform::DockDocument *document)
{
    platform::guarded(kPlaceActivated, [&] {
        if (eventsSuppressed())
            return;
        ProgramController &pc = Controller();
        pc.flags().setTreeFocus(false);
        const int index = FindCardWindowIndex(document);
        if (index < 0)
            return;
        CChildWnd *window = m_cardWindows[std::size_t(index)].host.get();
        // This can be the window being activated itself, as OpenCardWindow makes a new window
        // current before its document is added.
        if (CardWindowTargets *current = currentChild()) {
            pc.schedule().FindNextDueItem();
            leaveModeOf(current);
            // Read after leaveModeOf, which can change the program's mode. If links are still
            // being defined, the newly activated window joins in.
            if (pc.GetMode() == ProgramController::DefineHyperlink)
                CardWindowTargets::Of(window)->SetLocalMode(CardWindowTargets::DefineLink);
        }
        // Passing quickly from one window to the next spares the tree's row pictures.
        const bool refresh = m_lastDeactivation.time == 0 ||
                             ElapsedMs(m_lastDeactivation) >= kRefreshAfterDeactivationMs;
        // A deactivation 499 ms ago skips the picture refresh and one 500 ms ago does not; with
        // none recorded since the last close, the pictures are refreshed.
        SetCurrentCardWindow(window, refresh);
        CardWindowTargets *child = currentChild();
        if (!child || !child->GetCard())
            return;
        // The waiting step is cleared whichever card arrives. If a step waits for card A and A
        // activates, nothing is added; if B activates instead, B gets its entry and the step is
        // forgotten.
        if (std::exchange(m_historyStepCard, QString()) != child->GetCard()->GetCompUID())
            m_targets->PushHistory(child->GetCard()->GetCompUID());
        child->GetCard()->ScheduleNewItems();
        // TrimCardWindows picks the windows to close by this time.
        child->setLastActivated(NowSeconds());
    });
}

void DlgMain::OnCardWindowDeactivated(platform::DockDocument *document)
{
    platform::guarded(kPlaceDeactivated, [&] {
        if (eventsSuppressed())
            return;
        // Stamped before the lookup, so leaving a document that shows no card window counts for
        // the refresh delay too.
        NowStamp(m_lastDeactivation);
        const int index = FindCardWindowIndex(document);
        if (index < 0)
            return;
        CardWindowTargets *child = CardWindowTargets::Of(m_cardWindows[std::size_t(index)].host.get());
        leaveModeOf(child);
        // The window leaves its mode first, then the drawing goes to the card, and only if the
        // card was modified.
        if (child->GetCard() && child->GetCard()->IsModified())
            child->CommitDrawingToCard();
    });
}

void DlgMain::OnCardWindowClosed(platform::DockDocument *document)
{
    platform::guarded(kPlaceClosed, [&] {
        if (eventsSuppressed())
            return;
        // An empty stamp makes the next activation refresh the tree's row pictures without waiting
        // out the delay.
        m_lastDeactivation = TimeStamp{};
        const int index = FindCardWindowIndex(document);
        if (index < 0)
            return;
        // The closing window stops being current before anything asks the
        // docking control again, so no tick can reach the released window.
        releaseCardWindow(std::size_t(index));
        // Makes the window of the document now active current, or none; the next call then marks
        // its row in the tree without refreshing the pictures.
        GetActiveCardWindowIndex();
        SetCurrentCardWindow(m_currentCardWindow.data(), false);
    });
}
