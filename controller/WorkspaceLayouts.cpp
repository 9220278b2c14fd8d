/*
 * Writes the workspace to layout files and puts such files back in force. Saving captures the
 * docks, card windows and Knowledge Tree first, and only then may chapters close. Loading by
 * either route ends in putInForce, which also deals with a layout that fails, refills the recent
 * files and places the window. The work on files runs inside platform::guarded with a result set
 * outside it, so an exception leaves the result as it stood at that moment.
 */
#include "controller/WorkspaceLayouts.h"

#include "controller/BuiltInLayout.h"
#include "controller/CardWindows.h"
#include "controller/LayoutFile.h"
#include "controller/ProgramController.h"
#include "controller/RecentFilesTool.h"
#include "model/Chapter.h"
#include "model/RegularFile.h"
#include "model/TagText.h"
#include "platform/docking/DockFrame.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "controller/KnowledgeTreePane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

constexpr int kPlaceSaveLatestLayout = 206;
constexpr int kPlaceLoadLayoutFile = 396;
constexpr int kPlaceSaveLayoutAs = 207;
// Far above any list of layouts a learner saves; a larger file starts anew.
constexpr qint64 kMaxLibraryEntriesBytes = 16 << 20;

} // namespace

const QString WorkspaceLayouts::kSaveLayoutTitle =
    QStringLiteral("       ***** Confirm Name And Location for New Layout *****");
const QString WorkspaceLayouts::kDefaultLayoutName = QStringLiteral("Default Layout Name");
const QString WorkspaceLayouts::kUnsavedQuestion =
    QStringLiteral("The chapter '%1' could not be saved, and closing it now would lose its changes.\r\n\r\n"
                   "Yes: save it under another name or in another folder\r\n"
                   "No: discard its changes and close it\r\n"
                   "Cancel: keep it open");

WorkspaceLayouts::WorkspaceLayouts(ProgramController &controller, platform::DockFrame &dock, CardWindows &windows)
    : m_controller(controller), m_dock(dock), m_windows(windows)
{
}

// The name is joined on without a separator, so the folder's text has to end in one.
QString WorkspaceLayouts::latestLayoutPath() const
{
    return m_controller.folders().ProgramFolder() + QStringLiteral("latestlayout.qlx");
}

QString WorkspaceLayouts::libraryEntriesPath() const
{
    return m_controller.folders().ProgramFolder() + QStringLiteral("NewLLFiles.ini");
}

bool WorkspaceLayouts::SaveLatestLayout(const SaveChaptersFn &saveChapters)
{
    bool closed = false;
    platform::guarded(kPlaceSaveLatestLayout, [&] {
        m_windows.LeaveMode();
        m_controller.SetMode(ProgramController::Navigation, 0);
        // Only looks for the pane and does not create it; without one the layout is captured with
        // a null tree.
        KnowledgeTreePane *tree = m_windows.KnowledgeTree(false);
        LayoutFile layout(m_controller, latestLayoutPath());
        // Captured while the card windows and chapters are still open, since after the closing
        // below there would be none left to record.
        layout.Capture(m_dock, m_windows, tree ? &tree->List() : nullptr);
        layout.Write();
        // Only saved or knowingly discarded chapters are let go.
        if (!saveChapters(false) && !settleUnsavedChapters())
            return;
        // Windows first, then the chapters that hold the cards they show.
        m_windows.CloseAllCardWindows();
        m_controller.chapters().CloseAllChapters();
        if (tree)
            tree->Fill();
        // Reached only when everything has closed: a Cancel or an exception leaves it false, and
        // the caller stops.
        closed = true;
    });
    return closed;
}

std::function<bool(const WorkspaceLayouts::SaveChaptersFn &)> WorkspaceLayouts::saveLatestLayoutFn()
{
    // The function holds `this`, so it must not be called after this object is gone.
    return [this](const SaveChaptersFn &saveChapters) { return SaveLatestLayout(saveChapters); };
}

bool WorkspaceLayouts::settleUnsavedChapters()
{
    for (const auto &chapter : m_controller.chapters().Chapters()) {
        // Asks again for as long as the chapter stays modified: a Save As that fails or is called
        // off comes back to the same question. No leaves only this inner loop, so the next chapter
        // is still asked about. Cancel ends the whole round, but chapters already saved under a
        // new name stay saved.
        while (chapter->IsModified()) {
            const platform::MsgResult answer =
                platform::ui().messageBox(kUnsavedQuestion.arg(chapter->GetPath()), QStringLiteral("Chapter not saved"),
                                          platform::MsgButtons::YesNoCancel, platform::MsgIcon::Warning);
            if (answer == platform::MsgResult::Cancel)
                return false;
            if (answer == platform::MsgResult::No)
                break; // discarded: the learner said so
            chapter->ChooseNameAndCreate(false);
        }
    }
    return true;
}

bool WorkspaceLayouts::LoadLayoutFile(const QString &path)
{
    bool present = false;
    platform::guarded(kPlaceLoadLayoutFile, [&] {
        if (!QFileInfo::exists(path))
            return;
        // Set before reading, because the result tells only whether the file exists: a damaged
        // file shows its box and still gives true, a missing one gives false without a box.
        present = true;
        LayoutFile layout(m_controller, path);
        putInForce(layout, layout.Read());
    });
    return present;
}

std::unique_ptr<LayoutFile> WorkspaceLayouts::readUsableLayout(const QString &path)
{
    std::unique_ptr<LayoutFile> usable;
    platform::guarded(kPlaceLoadLayoutFile, [&] {
        auto layout = std::make_unique<LayoutFile>(m_controller, path);
        if (layout->Read() && layout->Check()) {
            // Handed over only after both steps pass. Until then `layout` keeps the object, so the
            // box below can still ask it for the error.
            usable = std::move(layout);
            return;
        }
        m_controller.Notifier().showMessageWithDetail(QStringLiteral("Failed to Load Layout"),
                                                      QStringLiteral("File: %1\n%2\nThe workspace is left as it was.")
                                                          .arg(path, layout->LastError()));
    });
    return usable;
}

bool WorkspaceLayouts::ApplyLayout(LayoutFile &layout)
{
    bool applied = false;
    // `read` is true because readUsableLayout has read the file already; it is not read a second
    // time.
    platform::guarded(kPlaceLoadLayoutFile, [&] { applied = putInForce(layout, true); });
    return applied;
}

bool WorkspaceLayouts::putInForce(LayoutFile &layout, bool read)
{
    const QString &path = layout.Path();
    // A layout that could not be read is never applied; both failures take the same path below.
    const bool applied = read && layout.Apply(m_dock, m_windows);
    if (!applied) {
        QString detail = QStringLiteral("File: %1\n%2").arg(path, layout.LastError());
        // The close writes the latest layout again: what could not be
        // used goes aside first.
        if (path == latestLayoutPath()) {
            // Only the program's own latest layout is moved; a file the learner named stays where
            // it is. An empty result means nothing was kept, and the box then leaves that sentence
            // out.
            const QString kept = platform::keepDamagedFile(path, platform::KeepDamaged::Move);
            if (!kept.isEmpty())
                detail += QStringLiteral("\nThe file was kept as \"%1\"; the standard window arrangement is "
                                         "used.")
                              .arg(kept);
        }
        m_controller.Notifier().showMessageWithDetail(QStringLiteral("Failed to Load Layout"), detail);
        // The workspace as it was; at start-up that is none, so the
        // standard docks come from the built-in arrangement.
        if (m_dock.tools().isEmpty())
            LoadDefaultLayout();
    }
    // The layout's stream brought its own tools: the recent files again.
    RecentFilesTool::refill(m_dock, m_controller);
    // A layout that did not apply has no place of its own for the window.
    m_windows.fitToDesktop(applied ? layout.rect : m_windows.mainWindowRect());
    // Tells only whether the layout applied; the recent files and the window's place were seen to
    // in both cases.
    return applied;
}

void WorkspaceLayouts::LoadDefaultLayout() { loadBuiltInLayout(m_dock, m_controller); }

bool WorkspaceLayouts::SaveLayoutAs()
{
    bool saved = false;
    platform::guarded(kPlaceSaveLayoutAs, [&] {
        QString path = platform::ui().saveFileName(kSaveLayoutTitle,
                                                   QDir(m_controller.folders().Settings().WorkingDirectory).filePath(kDefaultLayoutName),
                                                   QStringLiteral("Quillarbor Layout (*.qlx)"));
        // Keeping the suggested name, even as a folder's, saves nothing.
        if (path.isEmpty() || path.contains(kDefaultLayoutName))
            return;
        // "Week" becomes "Week.qlx" and "Week.v2" becomes "Week.v2.qlx", while "Week.QLX" stays as
        // it is.
        if (QFileInfo(path).suffix().compare(u"qlx", Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".qlx");
        KnowledgeTreePane *tree = m_windows.KnowledgeTree(false);
        LayoutFile layout(m_controller, path);
        layout.Capture(m_dock, m_windows, tree ? &tree->List() : nullptr);
        // A failed write ends here, so the Layout Library is not told of a layout that was not
        // written.
        if (!layout.Write())
            return;
        // The answer is not used: the layout itself is on disk by now and counts as saved.
        appendLibraryEntry(path);
        saved = true;
    });
    return saved;
}

bool WorkspaceLayouts::appendLibraryEntry(const QString &layoutPath)
{
    const QString path = libraryEntriesPath();
    m_controller.Notifier().ShowMessage(QStringLiteral("Saving Layout for Layout Library"), QString(), 0, 3000);
    QString element;
    XmlWriteText(QStringLiteral("NewLLFilename"), layoutPath, element);
    // size() counts UTF-16 units of two bytes each, so a text of 40 units gives 80 bytes, with no
    // terminating null. The units are copied in the machine's own byte order.
    const QByteArray bytes(reinterpret_cast<const char *>(element.utf16()), element.size() * 2);
    return platform::appendAtomically(path, bytes, kMaxLibraryEntriesBytes);
}
