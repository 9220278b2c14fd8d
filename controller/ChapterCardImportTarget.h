#pragma once
// The captured-card import over the chapter commands and the card windows:
// what the running program gives CapturedCardImport.
#include "controller/CapturedCardImport.h"

class CardWindows;
class ChapterCommands;

class ChapterCardImportTarget final : public CapturedCardTarget
{
public:
    ChapterCardImportTarget(ChapterCommands &commands, CardWindows &windows);

    QString CurrentChapterPath() const override;
    bool OpenChapter(const QString &path) override;
    Card *currentCardOf(const Chapter &chapter) override;
    bool insertCardAfter(Chapter &chapter, std::unique_ptr<Card> &card, Card &reference) override;
    void ShowCard(const QString &cardUid) override;
    bool saveChapter(Chapter &chapter) override;

private:
    ChapterCommands &m_commands;
    CardWindows &m_windows;
};
