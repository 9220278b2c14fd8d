#pragma once
// The captured-card import over the chapter commands, the card windows and
// their Knowledge Tree: what the running program gives CapturedCardImport.
#include "controller/CapturedCardImport.h"

#include <functional>

class CardWindows;
class ChapterCommands;
class ProgramController;

class ChapterCardImportTarget final : public CapturedCardTarget
{
public:
    // `activeCanvas` gives the active card window's canvas, null without one.
    ChapterCardImportTarget(ProgramController &controller, ChapterCommands &commands, CardWindows &windows,
                            std::function<platform::CMetaDraw *()> activeCanvas);

    QString CurrentChapterPath() const override;
    bool OpenChapter(const QString &path) override;
    bool SelectOnlyCardInTree(Chapter &chapter, Card &card) override;
    Card *AddCardAfter() override;
    platform::CMetaDraw *ActiveCanvas() override;
    bool SaveChapter(Chapter &chapter) override;

private:
    ProgramController &m_controller;
    ChapterCommands &m_commands;
    CardWindows &m_windows;
    std::function<platform::CMetaDraw *()> m_activeCanvas;
};
