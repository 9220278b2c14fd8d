/*
 * Turns a command name into a call on the main window's targets, the workspace commands or the
 * shell, and reports where it went as a Route. Execute tries a fixed set of whole names first and
 * then goes by prefix, so the order of its tests decides who gets a name: once a family's prefix
 * matches, that family's answer is final, even when it is Ignored. The family methods do their
 * work in a guarded lambda and carry the outcome out through a local `route`. The current card is
 * asked for by UID when needed and is not kept here.
 */
#include "controller/CommandExecutor.h"

#include "controller/MainWindowTargets.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFolderFiles.h"
#include "controller/RequestQueue.h"
#include "controller/WorkspaceCommands.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Requests.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Guard.h"
#include "model/MakerAddresses.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"

#include <QUrl>

#include <array>
#include <utility>

namespace {

constexpr int kPlaceViewCommand = 600;
constexpr int kPlaceFileCommand = 601;
constexpr int kPlaceHelpCommand = 602;
constexpr int kPlaceTemplateCommand = 1213;

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

// A File command of the workspace, run with these arguments.
template <auto Command, auto... Args>
void onWorkspace(MainWindowTargets &t)
{
    // The method and its arguments are template parameters, so nothing is captured and each
    // instantiation is a plain function that fits FileOperation. For example, the FileOpen row
    // ends up calling w.OpenChapters(true). The result is dropped, so a row cannot tell whether
    // its operation succeeded.
    t.onWorkspace([](WorkspaceCommands &w) { return (w.*Command)(Args...); });
}

// File commands that hand straight over to one operation of the windows.
using FileOperation = void (*)(MainWindowTargets &);
using W = WorkspaceCommands;
// Names are compared whole, so FileSave does not catch FileSaveAs or FileSaveLayout. The row count
// is part of the type: an extra row does not compile until it is raised, and a removed row without
// lowering it leaves a null name and operation at the end.
constexpr std::array<std::pair<const char16_t *, FileOperation>, 13> kFileOperations{{
    {u"FileSaveLayout", onWorkspace<&W::SaveLayoutAs>},
    {u"FileNewCardAsChild", onWorkspace<&W::AddCardRelative, int(W::kCardAsChild)>},
    {u"FileNewCardAfter", onWorkspace<&W::AddCardRelative, int(W::kCardAfter)>},
    {u"FileNewCardBefore", onWorkspace<&W::AddCardRelative, int(W::kCardBefore)>},
    {u"FileNewChapter", onWorkspace<&W::NewChapter>},
    {u"FileSaveAs", onWorkspace<&W::SaveActiveChapter>},
    {u"FileSave", onWorkspace<&W::SaveAll>},
    {u"FileExit", [](MainWindowTargets &t) { t.CloseMainWindow(); }},
    {u"FileCloseAll", onWorkspace<&W::CloseAll>},
    {u"FileOpen", onWorkspace<&W::OpenChapters, true>},
    {u"FileOpenAdditional", onWorkspace<&W::OpenChapters, false>},
    {u"FileOpenLibrary", [](MainWindowTargets &t) { t.ShowLayoutLibrary(); }},
    {u"FileMemoryTool", [](MainWindowTargets &t) { t.ShowMemoryToolbox(); }},
}};

// The template commands: which pane keeps the template, and for what.
struct TemplateCommand
{
    const char16_t *name;
    MainWindowTargets::TemplatePanes pane;
    TemplatePane::Use use;
};
// OnTemplateCommand walks all the rows without stopping at a match, so a name entered twice would
// define its template twice.
constexpr std::array<TemplateCommand, 4> kTemplateCommands{{
    {u"TemplateCardDefineForList", MainWindowTargets::TemplatePanes::Cards, TemplatePane::Use::ForList},
    {u"TemplateCardDefineForNew", MainWindowTargets::TemplatePanes::Cards, TemplatePane::Use::ForNew},
    {u"TemplateIdeaDefineForList", MainWindowTargets::TemplatePanes::Ideas, TemplatePane::Use::ForList},
    {u"TemplateIdeaDefineForNew", MainWindowTargets::TemplatePanes::Ideas, TemplatePane::Use::ForNew},
}};

const QString kAcknowledgements = QStringLiteral(
    "\r\n   Thanks to everyone who contributed ideas, cards and testing to Quillarbor,\r\n"
    "   and to the makers of the drawing canvas, tree list and docking controls\r\n"
    "   it was first built on.\r\n");

} // namespace

const QString CommandExecutor::kHelpFileMissing =
    QStringLiteral("The Windows help file is not available on Linux.");
const QString CommandExecutor::kPlayerMissing =
    QStringLiteral("The tutorial player could not be started. Please use Help -> Tutorial instead.");
const QString CommandExecutor::kTutorialPage = QStringLiteral("Quillarbor_Tutorial.htm");
const QString CommandExecutor::kTutorialTitle = QStringLiteral("Quillarbor Tutorial Flash");
// The maker's site, from the one list of the maker's addresses.
const QString CommandExecutor::kWebSite = maker::supportPage();

CommandExecutor::CommandExecutor(ProgramController &controller, MainWindowTargets &targets)
    : m_controller(controller), m_targets(targets)
{
}

void CommandExecutor::Notice(const QString &text, int ms)
{
    m_controller.Notifier().ShowMessage(text, QString(), 0, ms);
}

CommandExecutor::Route CommandExecutor::Execute(const QString &command)
{
    // This has to come before the prefix tests: FileMemoryToolbox and FileStudyTips start with
    // File but have no row in OnFileCommand, which would answer Ignored.
    if (runMainWindowCommand(command))
        return Route::MainWindow;
    if (command.startsWith(u"Help"))
        return OnHelpCommand(command);
    if (command == u"ToolPickwell") {
        m_targets.StartCaptureTool();
        return Route::MainWindow;
    }
    // Reloading the default layout starts from no open chapters.
    const QString c = command == u"ViewReloadDefault" ? QStringLiteral("FileCloseAll") : command;
    // ViewReloadDefault arrives here as FileCloseAll, so its route is File and OnViewCommand never
    // sees it.
    if (c.startsWith(u"File"))
        return OnFileCommand(c);
    if (c.startsWith(u"View"))
        return OnViewCommand(c);
    if (c.startsWith(u"Template"))
        return OnTemplateCommand(c);
    // Undo and redo always belong to the card window, even while a text is edited.
    const bool editorCommand = c.startsWith(u"IdeaFillStyle") || c.startsWith(u"IdeaEdit") || c.startsWith(u"Text") ||
                               (c.startsWith(u"Edit") && c != u"EditUndo" && c != u"EditRedo") ||
                               c.startsWith(u"fPick");
    // With the editor closed these commands are not dropped but fall through to the card window. A
    // name starting with Text thus goes to the editor while it is open and to the card window
    // otherwise, while EditUndo goes to the card window in both cases.
    if (editorCommand && m_targets.ideaEditorOpen()) {
        m_targets.ideaEditorCommand(c);
        return Route::IdeaEditor;
    }
    if (m_targets.CurrentCardUid().isEmpty())
        return Route::Ignored;
    // CardWindow says only that the command was handed over, not that the window knew the name.
    m_targets.cardWindowCommand(c);
    return Route::CardWindow;
}

bool CommandExecutor::runMainWindowCommand(const QString &command)
{
    // A true result means the name was recognised, not that something was done: a reset the
    // learner declines, or a repair with no current card, still ends the search in Execute.
    if (command == u"ToolResetCardLearning")
        resetCardLearning();
    else if (command == u"ToolResetChapterLearningProgress")
        resetChapterLearning();
    else if (command == u"ToolUninstall") {
        // The main window closes only when the uninstall reports that it started; otherwise the
        // program stays open.
        if (m_targets.StartUninstall())
            m_targets.CloseMainWindow();
    } else if (command == u"ToolRepairCard")
        RepairCard();
    else if (command == u"MRUFileList1")
        m_targets.onWorkspace([](WorkspaceCommands &w) { return w.OpenRecentFile(); });
    else if (command == u"FileMemoryToolbox")
        m_targets.ShowMemoryToolbox();
    else if (command == u"FileStudyTips")
        m_targets.ShowStudyTips();
    else if (command == u"Preferences")
        m_targets.ShowOptions(true);
    else
        return false;
    return true;
}

// Both resets go through confirmReset and differ in their texts and in the argument their callback
// uses: the card here, the whole chapter in resetChapterLearning.
void CommandExecutor::resetCardLearning()
{
    confirmReset(QStringLiteral("Need to have selected a card to reset"),
                 QStringLiteral("Please confirm you wish to reset the learning of the elements on this card to an "
                                "'unseen state'.\n\nSpecifically you will have to close down this card, and "
                                "'Re-view' it again, before the system will think it is to be revised"),
                 [](Card &card, Chapter &) { card.UnscheduleAllItems(); });
}

void CommandExecutor::resetChapterLearning()
{
    confirmReset(QStringLiteral("Need to have selected a card in the chapter to reset"),
                 QStringLiteral("Please confirm you wish to reset the learning of the cards in this chapter 'unseen "
                                "state'.\n\nSpecifically you will have to 'Re-view' each card in this chapter, "
                                "before the system will consider they is to be revised"),
                 [](Card &, Chapter &chapter) { chapter.UnscheduleAllItems(); });
}

void CommandExecutor::confirmReset(const QString &missing, const QString &question,
                                   const std::function<void(Card &, Chapter &)> &reset)
{
    // A card in no open chapter counts as no card: there is nothing to reset.
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    const QString uid = m_targets.CurrentCardUid();
    // The lookup must run before `card` and `chapter` are tested, since it fills them. The false
    // leaves out deleted cards, which then count as missing. A UID that names a chapter makes the
    // lookup succeed with a null card, so its result alone is not enough.
    if (uid.isEmpty() || !m_controller.chapters().FindElementByCompUid(uid, &card, &chapter, false) || !card || !chapter) {
        Notice(missing, 3000);
        return;
    }
    // Any answer other than Yes, including closing the box without choosing, leaves the learning
    // state as it was.
    if (platform::ui().messageBox(question, QStringLiteral("Careful !!!"), MsgButtons::YesNo, MsgIcon::Question) !=
        MsgResult::Yes)
        return;
    reset(*card, *chapter);
    platform::ui().messageBox(QStringLiteral("Operation Complete"));
}

void CommandExecutor::RepairCard()
{
    // Checking and repairing need the card window's canvas; the card window runs them.
    if (!m_targets.CurrentCardUid().isEmpty())
        m_targets.RepairCard();
}

CommandExecutor::Route CommandExecutor::OnFileCommand(const QString &command)
{
    Route route = Route::Ignored;
    platform::guarded(kPlaceFileCommand, [&] {
        for (const auto &[name, operation] : kFileOperations) {
            if (command == QStringView(name)) {
                operation(m_targets);
                // Set only after the operation has returned, so one that throws leaves the route
                // at Ignored.
                route = Route::File;
                return;
            }
        }
        if (command == u"FileExport" || command == u"FilePrint") {
            // Set before saving, so a save that is refused or fails still counts as a handled File
            // command although no window opens.
            route = Route::File;
            // A chapter the learner chose not to save (or that could not be
            // saved, which they were told) is not exported from its file.
            if (!m_targets.onWorkspace([](WorkspaceCommands &w) { return w.SaveAll(); }))
                return;
            if (command == u"FileExport")
                m_targets.ShowExportCenter();
            else
                m_targets.ShowPrintCenter(m_targets.CurrentCardUid());
        } else if (command == u"FileSearch") {
            // While an idea's text is edited, that text goes into the box
            // for highlighting.
            const bool editing = m_controller.GetMode() == ProgramController::EditText && m_targets.ideaEditorOpen();
            // Both the mode and an open editor are required before its text is read; in every
            // other case the search gets an empty string.
            m_targets.ShowSearch(editing ? m_targets.ideaEditorText() : QString());
            route = Route::File;
        } else if (command == u"FileBack" || command == u"FileForward") {
            // One call serves both directions: FileForward arrives as GoBack(false).
            m_targets.GoBack(command == u"FileBack");
            route = Route::File;
        }
    });
    return route;
}

CommandExecutor::Route CommandExecutor::OnViewCommand(const QString &command)
{
    Route route = Route::Ignored;
    platform::guarded(kPlaceViewCommand, [&] {
        if (command == u"ViewDeleteExcessiveOpenChildWindows")
            m_targets.TrimCardWindows();
        else if (command == u"ViewTabbedMDI")
            m_targets.ToggleTabbed();
        else
            return;
        // The return in the last branch leaves the lambda before this line, so an unknown View
        // name stays Ignored.
        route = Route::View;
    });
    return route;
}

CommandExecutor::Route CommandExecutor::OnTemplateCommand(const QString &command)
{
    Route route = Route::Ignored;
    platform::guarded(kPlaceTemplateCommand, [&] {
        // This comes before the name is looked at, so without a current card any Template command
        // brings up the message and counts as handled.
        if (m_targets.CurrentCardUid().isEmpty()) {
            m_controller.Notifier().ShowMessageBoxes(
                QStringLiteral("Need to have selected something to make into a template"));
            route = Route::Template;
            return;
        }
        if (command.contains(u"Idea")) {
            // A text edit in progress is finished first, so that DefineTemplate below is not
            // called in the middle of it. Card templates do not end the edit.
            if (m_controller.GetMode() == ProgramController::EditText)
                m_targets.FinishEditTextAndSelect();
        } else if (!command.contains(u"Card")) {
            // A name with neither Idea nor Card in it leaves here with the route still Ignored.
            return;
        }
        // The template panes take the card by its UID; their other commands do nothing.
        for (const TemplateCommand &row : kTemplateCommands)
            if (command == QStringView(row.name))
                m_targets.DefineTemplate(row.pane, row.use, m_targets.CurrentCardUid());
        // Reached by every name containing Idea or Card, so one that matches no row gives Template
        // although nothing was defined.
        route = Route::Template;
    });
    return route;
}

CommandExecutor::Route CommandExecutor::OnHelpCommand(const QString &command)
{
    // Starts as Help, the reverse of the other families: only the final branch sets Ignored. A
    // declined question or a player that did not start therefore still counts as handled.
    Route route = Route::Help;
    platform::guarded(kPlaceHelpCommand, [&] {
        if (command == u"HelpAbout") {
            m_targets.ShowAbout();
        } else if (command == u"HelpAcknowledgements") {
            Notice(kAcknowledgements, 9999);
        } else if (command == u"HelpFeedbackLink") {
            const MsgResult answer = platform::ui().messageBox(
                QStringLiteral("Your ideas and reports are welcome at %1\n\nWould you like to open the Quillarbor "
                               "web site now?")
                    .arg(kWebSite),
                QStringLiteral("Feedback Info - Would you like to jump online?"), MsgButtons::YesNo,
                MsgIcon::Question);
            if (answer == MsgResult::Yes)
                platform::Shell::instance().openUrl(QUrl(kWebSite));
        } else if (command == u"HelpDiscussionGroupLink") {
            // Opens the same page as the feedback command, but without asking first.
            platform::Shell::instance().openUrl(QUrl(kWebSite));
        } else if (command == u"HelpTutorial") {
            // The tutorial chapter is studied like any other and so saved:
            // the learner works on a copy in the program folder, made from the
            // bundled one the first time it is asked for.
            const QString layout = copyTutorialIfMissing(m_controller.folders().ProgramFolder());
            // Sent as a request with the path of the learner's copy. Whether the chapter then
            // opened is not checked here, so the route stays Help either way.
            m_controller.SendRequest(
                toRequest(requests::LoadAndActivateLayout{layout}));
        } else if (command == u"HelpFile") {
            Notice(kHelpFileMissing, 5000);
        } else if (command == u"HelpFlash") {
            // The tutorial movie ships as a page, which the player shows.
            // The arguments go as a list, so blanks in the path need no quotes.
            const QStringList arguments = {QStringLiteral("-URL:") + platform::AppPaths::resourceFolder() + kTutorialPage,
                                           QStringLiteral("-Title:") + kTutorialTitle};
            // The page name is joined to the folder with no separator, so resourceFolder() has to
            // end in one. When the start fails, the notice points the learner to the tutorial
            // chapter instead.
            if (!platform::Shell::instance().startDetached(platform::AppPaths::exe(QStringLiteral("Flickview.exe")),
                                                           arguments))
                Notice(kPlayerMissing, 5000);
        } else {
            route = Route::Ignored;
        }
    });
    return route;
}
