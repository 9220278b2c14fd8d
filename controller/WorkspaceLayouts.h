#pragma once
// The main window's workspace layouts: the latest layout ("latestlayout.qlx")
// written when the workspace closes, layout files loaded at start-up and on
// request, the built-in arrangement (BuiltInLayout.h) as the fallback, and
// named layouts saved for the Layout Library ("NewLLFiles.ini"). Each layout
// put in force has the recent files in its tool again (RecentFilesTool.h).
//
// "NewLLFiles.ini" is raw UTF-16LE without byte-order mark, one element
// <NewLLFilename>path</NewLLFilename> per saved layout, appended in saving
// order, the path escaped ("&" as "&a", "<" as "&l"): a Linux file name may
// hold either. Its readers unescape the path.
#include "controller/StartupRules.h"

#include <QString>

#include <functional>
#include <memory>

class CardWindows;
class LayoutFile;
class ProgramController;
namespace platform {
class DockFrame;
}

class WorkspaceLayouts
{
public:
    // Texts the learner sees.
    static const QString kSaveLayoutTitle;
    static const QString kDefaultLayoutName;
    static const QString kUnsavedQuestion;

    WorkspaceLayouts(ProgramController &controller, platform::DockFrame &dock, CardWindows &windows);

    // Writes the latest layout, saves the modified chapters and closes the
    // chapters and card windows. A chapter that stays unsaved is offered
    // Save As (Yes), Discard (No) or Cancel; Cancel keeps every chapter and
    // window open and gives false, so the caller stops its close or switch.
    // `saveChapters` saves the modified chapters (all with its `force`) and
    // answers whether every one is saved: the chapter commands hand in
    // theirs, so the layouts need not know them.
    using SaveChaptersFn = std::function<bool(bool force)>;
    bool SaveLatestLayout(const SaveChaptersFn &saveChapters);
    // SaveLatestLayout as the chapter commands take it for Close All, so
    // they need not know the layouts either.
    std::function<bool(const SaveChaptersFn &saveChapters)> saveLatestLayoutFn();
    // False only when no file is at `path`. A file that cannot be read or
    // applied shows "Failed to Load Layout" and leaves a workspace with the
    // standard docks.
    bool LoadLayoutFile(const QString &path);
    // The layout at `path`, read and checked (LayoutFile::Check: the
    // chapters it opens are read and held in it), owned by the caller; null
    // after the box "Failed to Load Layout" naming the file and why (missing,
    // no regular file, unreadable, damaged, none of its chapters opens).
    // Nothing of the workspace changes either way, so a switch of layouts
    // reads first and closes after.
    std::unique_ptr<LayoutFile> readUsableLayout(const QString &path);
    // Puts a layout that readUsableLayout gave in force, as LoadLayoutFile
    // does; false after its box when it could not be applied.
    bool ApplyLayout(LayoutFile &layout);
    // The built-in arrangement, with the recent files in their tool.
    void LoadDefaultLayout();
    // "FileSaveLayout": asks for a name and writes the layout there, then
    // notes it for the Layout Library. False when nothing was saved.
    bool SaveLayoutAs();
    // Appends the path to "NewLLFiles.ini" (see above); false when the file
    // cannot be written.
    bool appendLibraryEntry(const QString &layoutPath);
    QString latestLayoutPath() const;
    QString libraryEntriesPath() const;

private:
    // Applies a layout that was read (`read` false: it could not be),
    // saying so when it fails; the recent files and the window's place
    // follow either way.
    bool putInForce(LayoutFile &layout, bool read);
    // Asks about each chapter still modified; false on Cancel.
    bool settleUnsavedChapters();

    ProgramController &m_controller;
    platform::DockFrame &m_dock;
    CardWindows &m_windows;
};
