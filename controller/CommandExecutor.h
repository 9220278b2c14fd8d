#pragma once
// Runs a command by name: every menu entry, tool-bar button and combo entry
// of the main window, and the commands other windows queue with "DoCommand".
// The main window's own commands come first, then the Help, File, View and
// Template families, then the idea text editor's commands while it is open,
// and everything else goes to the active card window.
#include <QString>

#include <functional>

class Card;
class Chapter;

class MainWindowTargets;
class ProgramController;

class CommandExecutor
{
public:
    // Where a command went.
    enum class Route { MainWindow, Help, File, View, Template, IdeaEditor, CardWindow, Ignored };

    CommandExecutor(ProgramController &controller, MainWindowTargets &targets);

    // Runs `command`; a family name without a row, or a command for a card
    // window when none is active, does nothing and gives Ignored.
    Route Execute(const QString &command);

    Route OnFileCommand(const QString &command);
    Route OnViewCommand(const QString &command);
    Route OnHelpCommand(const QString &command);
    Route OnTemplateCommand(const QString &command);

    // Texts the learner sees.
    static const QString kHelpFileMissing;
    static const QString kPlayerMissing;
    // The page shown in place of the tutorial movie, in the resource
    // folder, and the player's title for it.
    static const QString kTutorialPage;
    static const QString kTutorialTitle;
    static const QString kWebSite;

private:
    bool runMainWindowCommand(const QString &command);
    void resetCardLearning();
    void resetChapterLearning();
    // Asks `question`, then resets the current card window's card or chapter;
    // `missing` is the notice when there is no such card in an open chapter.
    void confirmReset(const QString &missing, const QString &question,
                      const std::function<void(Card &, Chapter &)> &reset);
    void RepairCard();
    void Notice(const QString &text, int ms);

    ProgramController &m_controller;
    MainWindowTargets &m_targets;
};
