#pragma once
// A workspace without the main window: the controller, a docking frame with
// the built-in arrangement, recorded card windows with a real Knowledge Tree,
// and the chapter commands, layouts and recent files over them. Chapters
// live in files in a folder of their own.
#include "controller/ChapterCommands.h"
#include "controller/ProgramController.h"
#include "controller/RecentFilesTool.h"
#include "controller/WorkspaceLayouts.h"
#include "platform/docking/DockFrame.h"
#include "platform/treelist/CTList.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/BuiltInLayout.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/RecordingCardWindows.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeRows.h"

#include <QFile>

struct WorkspaceFixture : ModelFixture
{
    QString home = testenv::freshFolder(QStringLiteral("workspace"));
    QString folder = testenv::freshFolder(QStringLiteral("chapters"));
    ProgramController pc{home};
    platform::DockFrame dock;
    RecordingCardWindows windows{pc};
    WorkspaceLayouts layouts{pc, dock, windows};
    RecentFilesTool recentFiles{pc, dock};
    ChapterCommands commands{pc, windows, recentFiles, layouts.saveLatestLayoutFn()};

    WorkspaceFixture()
    {
        dock.loadLayout(testenv::builtInLayout());
        windows.KnowledgeTree(true);
    }
    DlgKnowledgeTree &tree() { return *windows.tree; }

    QString pathOf(const QString &name) const { return folder + name + QStringLiteral(".chp"); }
    // A chapter file on disk, not open.
    void write(const QString &name, const QStringList &cards) { testchapters::create(pathOf(name), cards); }
    // A chapter file on disk, open in the controller.
    Chapter &open(const QString &name, const QStringList &cards)
    {
        Chapter *chapter = pc.chapters().AddChapter(testchapters::create(pathOf(name), cards));
        pc.chapters().NumberChaptersAndCards();
        tree().Fill();
        return *chapter;
    }
    QString uidOf(const QString &title) const
    {
        for (const auto &chapter : pc.chapters().Chapters())
            if (Card *card = testchapters::findCard(*chapter, title))
                return card->GetCompUID();
        return {};
    }
    QStringList chapterPaths() const
    {
        QStringList out;
        for (const auto &chapter : pc.chapters().Chapters())
            out << chapter->GetPath();
        return out;
    }
    // Every tree row as "parent:text"; the chapters give the same.
    QStringList treeRows() { return testenv::treeRows(tree().List()); }
    QStringList chapterRows() { return testenv::chapterRows(pc); }
    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray utf16(const QString &text)
    {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
};
