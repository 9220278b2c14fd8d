/*
 * Stands in for the real workspace commands, so code that issues them can be tested without
 * loading or saving anything. Each override only builds a line and passes it to result(), which
 * appends it to calls and answers with succeeds. The lines stay in call order, so a test can check
 * the sequence as well as the choice of command.
 */
#pragma once
// The workspace's chapter and layout commands, recorded: every call is kept
// as one line ("SaveAll", "AddCardBefore", "LoadAndActivateLayout <path>"),
// and each gives `succeeds`.
#include "controller/ChapterCommands.h"
#include "controller/WorkspaceCommands.h"

#include <QStringList>

struct RecordingWorkspace final : WorkspaceCommands
{
    QStringList calls;
    // Read afresh at each call, so a test may change it between two commands; a command that
    // answers false is still recorded.
    bool succeeds = true;

    bool result(const QString &line)
    {
        calls << line;
        return succeeds;
    }
    bool SaveAll() override { return result(QStringLiteral("SaveAll")); }
    bool SaveChaptersForced() override { return result(QStringLiteral("SaveChaptersForced")); }
    bool CloseAll() override { return result(QStringLiteral("CloseAll")); }
    bool NewChapter() override { return result(QStringLiteral("NewChapter")); }
    bool OpenChapters(bool replaceAll) override
    {
        // The flag is not written out but picks the name: false records "OpenAdditionalChapters".
        return result(replaceAll ? QStringLiteral("OpenChapters") : QStringLiteral("OpenAdditionalChapters"));
    }
    bool SaveActiveChapter() override { return result(QStringLiteral("SaveActiveChapter")); }
    bool AddCardRelative(int position) override
    {
        // A position equal to none of the three constants keeps its number in the line, so an
        // unexpected value cannot pass for a known one.
        return result(position == ChapterCommands::kBefore    ? QStringLiteral("AddCardBefore")
                      : position == ChapterCommands::kAsChild ? QStringLiteral("AddCardAsChild")
                      : position == ChapterCommands::kAfter   ? QStringLiteral("AddCardAfter")
                                                              : QStringLiteral("AddCardRelative %1").arg(position));
    }
    bool SaveLayoutAs() override { return result(QStringLiteral("SaveLayoutAs")); }
    // The path follows one space unchanged; an empty path leaves the trailing space in the line.
    bool LoadAndActivateLayout(const QString &path) override { return result("LoadAndActivateLayout " + path); }
    bool OpenRecentFile() override { return result(QStringLiteral("OpenRecentFile")); }
    bool OpenNamedFile(const QString &path) override { return result("OpenNamedFile " + path); }
    bool SaveLatestLayout() override { return result(QStringLiteral("SaveLatestLayout")); }
    bool LoadLayoutFile(const QString &path) override { return result("LoadLayoutFile " + path); }
    bool loadCheckedLayoutFile(const QString &path) override { return result("loadCheckedLayoutFile " + path); }
};
