#pragma once
// One layout file (".qlx", its text in LayoutFileText.h): the main window's
// place, the docking frame's own stream, the open chapters, the open card
// windows and the expanded rows of the Knowledge Tree. A short-lived object:
// made, read or captured, applied or written, and let go.
#include "controller/LayoutFileText.h"

#include <QString>

#include <map>
#include <memory>

class CardWindows;
class Chapter;
class ProgramController;
namespace platform {
class CTList;
class DockFrame;
} // namespace platform

class LayoutFile : public LayoutContents
{
public:
    // Files above this size are refused before they are read.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // An empty path names a new file in the program folder, "Layout" and a
    // new UID pair ("%d%d"), without extension.
    LayoutFile(ProgramController &controller, const QString &path);
    ~LayoutFile();
    LayoutFile(const LayoutFile &) = delete;
    LayoutFile &operator=(const LayoutFile &) = delete;

    const QString &Path() const { return m_path; }

    // Reads the file. False, changing nothing, when it is no regular file,
    // too large, unreadable or breaks a limit; LastError says why.
    bool Read();
    // Whether a layout that was read can be put in force: its window
    // arrangement reads and, when it names chapters, at least one of them
    // is open or loads. The chapters that load are read whole here and kept
    // for Apply (held locked until then). False with LastError saying why
    // (each chapter that cannot be opened named); nothing of the workspace
    // changes either way.
    bool Check();
    // Replaces the file atomically with the layout; false after the box
    // "FailedSaveLayout" (the old file whole).
    bool Write();
    const QString &LastError() const { return m_error; }

    // Takes the running workspace: the frame's stream (also left in the
    // transit file "DSLLatest.dsl"), the expanded rows of `tree` (may be
    // null), the window's place, the open chapters and card windows.
    void Capture(platform::DockFrame &dock, CardWindows &windows, const platform::CTList *tree);
    // Puts the layout in force. The stream is read and the transit file
    // written before anything closes, so a layout that cannot be applied
    // gives false and leaves the workspace as it was. Chapters of the
    // layout are opened (one already open under the exact path is kept, one
    // Check read comes in as read, one that does not load is left out);
    // open chapters not in the layout are saved and closed, and one that
    // cannot be saved stays open after
    // "UnableToDeleteChapterFromOldLayoutAsHaveNotSaved". Card windows come
    // back in their order; a card that is gone closes its document window.
    bool Apply(platform::DockFrame &dock, CardWindows &windows);

private:
    bool Fail(const QString &error);
    QString transitFile() const;
    // Where the layout's chapter `path` is opened from: the tutorial's
    // chapters live in the program folder.
    QString chapterPathFor(const QString &path) const;
    bool isTutorial() const;
    // The chapter at `path`, loaded, or null with the line that names it and
    // why added to `notOpened`.
    std::unique_ptr<Chapter> loadChapter(const QString &path, QStringList &notOpened) const;

    ProgramController &m_controller;
    QString m_path;
    QString m_error;
    // Chapters Check read, by the path Apply opens them from.
    std::map<QString, std::unique_ptr<Chapter>> m_checked;
};
