/*
 * Carries out the main window's workspace commands and gives the layouts and chapter commands
 * their access to the card windows. Commands run through commandResult and go on to m_chapters or
 * m_layouts, which in turn call back here to open, close or list windows. Those two do not know
 * each other: each gets the other's saving step as a function. Switching layouts relies on a fixed
 * order, with the new layout read and checked first, the old workspace saved and closed next, and
 * the new one applied last.
 */
#include "controller/WorkspaceWindows.h"

#include "controller/CChildWnd.h"
#include "controller/CardWindowTargets.h"
#include "controller/DlgMain.h"
#include "controller/DlgMainTargets.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/LayoutFile.h"
#include "controller/LayoutLibrary.h"
#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/system/Guard.h"

#include <QPointer>
#include <QWindow>

#include <functional>

namespace {

constexpr int kPlaceDefaultContent = 2;
constexpr int kPlaceCommand = 213;
constexpr int kUndoLevels = 30;

CardWindowTargets *childOf(CChildWnd *host) { return CardWindowTargets::Of(host); }

// A command of the main window; an exception in it is logged and gives false.
bool commandResult(const std::function<bool()> &command)
{
    bool result = false;
    platform::guarded(kPlaceCommand, [&] { result = command(); });
    return result;
}

} // namespace

// m_chapters is built from m_recentFiles and a function of m_layouts. Members are initialised in
// the order the class declares them, so both must be declared before it. The dock control is
// dereferenced here and must exist already.
WorkspaceWindows::WorkspaceWindows(DlgMain &window)
    : m_window(window), m_controller(window.Controller()), m_targets(std::make_unique<DlgMainTargets>(window)),
      m_layouts(m_controller, *window.GetDockControl(), *this), m_recentFiles(m_controller, *window.GetDockControl()),
      m_chapters(m_controller, *this, m_recentFiles, m_layouts.saveLatestLayoutFn())
{
    // Installed last, when every member the commands use has been built.
    m_window.setWorkspace(this);
}

WorkspaceWindows::~WorkspaceWindows()
{
    // Another workspace may have been installed since; only this one's own entry is cleared.
    if (m_window.Workspace() == this)
        m_window.setWorkspace(nullptr);
}

bool WorkspaceWindows::SaveAll()
{
    return commandResult([&] { return m_chapters.SaveAll(); });
}

bool WorkspaceWindows::SaveChaptersForced()
{
    return commandResult([&] { return m_chapters.SaveChapters(true); });
}

bool WorkspaceWindows::CloseAll()
{
    return commandResult([&] { return m_chapters.CloseAll(); });
}

bool WorkspaceWindows::NewChapter()
{
    return commandResult([&] { return m_chapters.NewChapter(); });
}

bool WorkspaceWindows::SaveActiveChapter()
{
    return commandResult([&] { return m_chapters.SaveActiveChapter(); });
}

bool WorkspaceWindows::AddCardRelative(int position)
{
    return commandResult([&] { return m_chapters.AddCardRelative(position, true); });
}

bool WorkspaceWindows::SaveLayoutAs()
{
    return commandResult([&] {
        if (!m_layouts.SaveLayoutAs())
            return false;
        // An open Layout Library lists the new layout at once.
        if (LayoutLibrary *library = m_window.Library())
            library->ImportNewLayoutFiles();
        return true;
    });
}

bool WorkspaceWindows::SaveLatestLayout()
{
    // The chapters' saving step is handed over for this call, the counterpart of
    // saveLatestLayoutFn in the constructor.
    return commandResult([&] { return m_layouts.SaveLatestLayout(m_chapters.saveChaptersFn()); });
}

bool WorkspaceWindows::LoadLayoutFile(const QString &path)
{
    return commandResult([&] { return m_layouts.LoadLayoutFile(path); });
}

bool WorkspaceWindows::loadCheckedLayoutFile(const QString &path)
{
    // Unlike LoadAndActivateLayout, this neither saves nor closes the present workspace first and
    // does not look at the busy flag.
    return commandResult([&] {
        const std::unique_ptr<LayoutFile> layout = m_layouts.readUsableLayout(path);
        return layout && m_layouts.ApplyLayout(*layout);
    });
}

bool WorkspaceWindows::OpenRecentFile()
{
    return commandResult([&] { return openRecent(); });
}

bool WorkspaceWindows::OpenChapters(bool replaceAll)
{
    return commandResult([&] {
        // A chapter named on the command line opens once, without a dialog.
        QString tail;
        // The first call uses up the command line whatever it holds, so later calls start with an
        // empty tail. A tail naming a ".qlx" layout is not a chapter and is left out.
        if (!m_commandTailTaken) {
            m_commandTailTaken = true;
            if (!m_window.CommandTail().contains(QLatin1String(".qlx")))
                tail = m_window.CommandTail();
        }
        // Noted before the call, which gets a pointer to `tail` and could change it.
        const bool named = !tail.isEmpty();
        const std::size_t before = m_controller.chapters().Chapters().size();
        m_chapters.OpenChapters(replaceAll, &tail);
        const bool opened = m_controller.chapters().Chapters().size() != before;
        // The start-up chose the built-in layout for the named chapter; one
        // that was refused brings back the workspace of the last run.
        if (named && !opened)
            m_window.openFirstLayoutWithoutStartFile();
        return opened;
    });
}

bool WorkspaceWindows::LoadAndActivateLayout(const QString &path)
{
    return commandResult([&] {
        // A run that walks the chapters holds them until it ends.
        if (m_controller.flags().isBusy()) {
            m_controller.Notifier().ShowMessageBoxes(ProgramFlags::busyText());
            return false;
        }
        // Read and checked before anything closes: a layout that vanished
        // or is damaged leaves every chapter and card window open.
        const std::unique_ptr<LayoutFile> layout = m_layouts.readUsableLayout(path);
        if (!layout)
            return false;
        // Said only now that the workspace really closes.
        if (!m_controller.chapters().Chapters().empty())
            m_controller.Notifier().ShowMessage(ChapterCommands::kClosingAll, QString(), 0, 5000);
        // False when the learner chose Cancel for an unsaved chapter: the old workspace stays open
        // and the layout just read is dropped with its pointer.
        if (!m_layouts.SaveLatestLayout(m_chapters.saveChaptersFn()))
            return false;
        // By now the old workspace has closed, so a failure here cannot bring it back; putInForce
        // has shown its box and loaded the standard docks if no tools were left.
        if (!m_layouts.ApplyLayout(*layout))
            return false;
        // The layout's panes show their windows, whatever the last one had.
        m_window.Panes().hostAll();
        return true;
    });
}

bool WorkspaceWindows::openRecent()
{
    // A missing tool and a tool without a selected row both end as an empty path, which gives
    // false.
    const platform::DockTool *recent = m_window.GetDockControl()->tool(QStringLiteral("MRUFileList1"));
    const QString path = recent ? recent->selectedKey() : QString();
    return !path.isEmpty() && openNamed(path);
}

bool WorkspaceWindows::OpenNamedFile(const QString &path)
{
    return commandResult([&] { return !path.isEmpty() && openNamed(path); });
}

bool WorkspaceWindows::openNamed(const QString &path)
{
    // Upper or lower case does not matter: "Week.QLX" is taken as a layout too. That path goes
    // through the whole switch of workspace, while a chapter is added to the open ones.
    if (path.endsWith(QLatin1String(".qlx"), Qt::CaseInsensitive))
        return LoadAndActivateLayout(path);
    // A chapter already open is not opened again (its lock would refuse
    // it): its row in the Knowledge Tree is expanded and shown instead.
    for (const auto &chapter : m_controller.chapters().Chapters()) {
        // Paths are compared as text, letter for letter, so another spelling of the same file does
        // not match here.
        if (!chapter || chapter->GetPath() != path)
            continue;
        KnowledgeTreePane *tree = KnowledgeTree(true);
        const int row = tree ? tree->rowOfUid(chapter->GetCompUID()) : -1;
        // No tree, or no row for the chapter: gives false and does not go on to open it again.
        if (row < 0)
            return false;
        tree->ExpandRow(row);
        return true;
    }
    // OpenChapters takes a pointer to a changeable string, so it gets a copy.
    QString named = path;
    const std::size_t before = m_controller.chapters().Chapters().size();
    m_chapters.OpenChapters(false, &named);
    // Nothing is closed first in this call, so a changed count shows that a chapter was opened.
    return m_controller.chapters().Chapters().size() != before;
}

// ---- CardWindows ----

void WorkspaceWindows::LeaveMode() { m_targets->LeaveMode(); }

bool WorkspaceWindows::CommitAll()
{
    bool all = true;
    // The commit stands before `&& all`, so it runs for each modified card even after an earlier
    // one failed. If the first of three fails, the other two are still committed and the result is
    // false.
    for (CChildWnd *host : m_window.GetCardWindowList())
        if (CardWindowTargets *child = childOf(host); child && child->GetCard() && child->GetCard()->IsModified())
            all = child->CommitDrawingToCard() && all;
    return all;
}

QString WorkspaceWindows::activeCardUid() const { return m_targets->CurrentCardUid(); }

QStringList WorkspaceWindows::openCardUids() const
{
    QStringList uids;
    // Windows without a card are passed over, so the list can be shorter than the window list; it
    // keeps that list's order.
    for (CChildWnd *host : m_window.GetCardWindowList())
        if (const CardWindowTargets *child = childOf(host); child && child->GetCard())
            uids << child->GetCard()->GetCompUID();
    return uids;
}

bool WorkspaceWindows::OpenCard(const QString &cardUid)
{
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (!m_controller.chapters().FindElementByCompUid(cardUid, &card, &chapter, false) || !card)
        return false;
    // A card that already has a window is centred in it rather than opened a second time.
    if (m_window.FindCardWindowByName(cardUid) >= 0) {
        m_window.CenterCardOnPoint(card, nullptr, false, QString());
        return true;
    }
    return m_window.OpenCardAt(chapter, card, nullptr, false, QString());
}

bool WorkspaceWindows::StartWithDefaultContent(const QString &cardUid)
{
    bool started = false;
    platform::guarded(kPlaceDefaultContent, [&] {
        CChildWnd *host = m_window.CurrentCardWindow();
        CardWindowTargets *child = childOf(host);
        // Works only on the current card window, and only if it shows this card; otherwise nothing
        // is changed and the result is false.
        if (!child || !child->GetCard() || child->GetCard()->GetCompUID() != cardUid)
            return;
        Card &card = *child->GetCard();
        platform::CMetaDraw &canvas = child->GetCanvas();
        // Events and redrawing are off while the content is built, so the canvas does not report
        // the building steps or show them half done.
        canvas.SetEventMask(platform::canvas::kEventMaskNone);
        canvas.SetRedraw(false);
        card.CreateDefaultContent(canvas);
        card.RedrawIdeaTexts(canvas, false);
        canvas.SetRedraw(true);
        canvas.SetUndoLevels(kUndoLevels);
        // The kind is checked before the cast to Idea. With no first object, or one of another
        // kind, no editor opens, but the content still counts as started.
        if (CardObject *first = card.GetFirstObject(); first && first->Kind() == CardObject::KindIdea)
            child->StartEditIdeaText(static_cast<Idea *>(first), nullptr, false);
        canvas.SetEventMask(platform::canvas::kEventMaskAll);
        canvas.SetRedraw(true);
        started = true;
    });
    return started;
}

// The document came back empty from the layout: the card's window opens in
// its place, after the windows restored before it.
bool WorkspaceWindows::RestoreCardWindow(platform::DockDocument &document, const QString &cardUid)
{
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    if (!m_controller.chapters().FindElementByCompUid(cardUid, &card, &chapter, false) || !card)
        return false;
    // The empty window goes once the card's is there, so the document area
    // is never left without a window in between.
    const QPointer<platform::DockDocument> empty(&document);
    // The empty document gives up its key first, so it no longer carries one when the card's own
    // window opens.
    empty->setKey(QString());
    const bool opened = m_window.OpenCardAt(chapter, card, nullptr, false, QString());
    // Closed even when the card's window failed to open, so no empty document is left behind.
    if (empty)
        empty->close();
    return opened;
}

void WorkspaceWindows::CloseCardWindow(const QString &cardUid)
{
    CChildWnd *host = nullptr;
    // A card without a window is passed over; otherwise the search fills in `host`.
    if (m_window.FindCardWindowByName(cardUid, &host) >= 0)
        m_window.CloseCardWindow(host, cardUid);
}

void WorkspaceWindows::CloseAllCardWindows() { m_window.CloseAllCardWindows(); }

KnowledgeTreePane *WorkspaceWindows::KnowledgeTree(bool create)
{
    PaneRegistry &panes = m_window.Panes();
    // Host may create the pane, Window only looks for it. The cast gives null for a missing pane
    // or one of another type, so callers have to test the result.
    return dynamic_cast<KnowledgeTreePane *>(create ? panes.Host(KnowledgeTreePane::kPaneKey)
                                                    : panes.Window(KnowledgeTreePane::kPaneKey));
}

void WorkspaceWindows::ResetDocks()
{
    // Card windows close before the docks are destroyed, and the default layout is loaded only
    // then. The tree is filled after that, because its pane is hosted in the new arrangement.
    m_window.CloseAllCardWindows();
    m_window.DestroyDocks();
    m_window.LoadDefaultLayout();
    if (KnowledgeTreePane *tree = KnowledgeTree(true))
        tree->Fill();
    m_window.CreateMainChildren();
    m_window.SetCurrentCardWindow(nullptr, true);
}

void WorkspaceWindows::RefreshRevisionAndTesting() { m_targets->RefreshRevisionAndTesting(); }

startup::WinRect WorkspaceWindows::mainWindowRect() const
{
    // A window not yet shown has no useful geometry, so the place kept in the settings stands in
    // for it.
    if (!m_window.isVisible()) {
        const ProgramSettings &s = m_controller.folders().Settings();
        return {s.qwrLeft, s.qwrTop, s.qwrRight, s.qwrBottom};
    }
    // The whole window with its frame, as the start-up places it again.
    const QMargins frame = m_window.windowHandle() ? m_window.windowHandle()->frameMargins() : QMargins();
    // A maximized or minimized window gives the place it would return to. geometry() leaves out
    // the frame: 800 by 600 at (100, 130) with margins of 5 left, 30 top, 5 right and 5 bottom
    // becomes 810 by 635 at (95, 100).
    const QRect place = (m_window.isMaximized() || m_window.isMinimized() ? m_window.normalGeometry()
                                                                          : m_window.geometry())
                            .marginsAdded(frame);
    // Right and bottom lie one past the last pixel, as left plus width: 95 and 810 give 905, where
    // QRect::right() would give 904.
    return {place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
}

void WorkspaceWindows::fitToDesktop(const startup::WinRect &rect)
{
    // A copy, since the caller's rectangle is const; any adjusted values are not handed back.
    startup::WinRect fitted = rect;
    m_window.FitRectToDesktop(fitted);
}
