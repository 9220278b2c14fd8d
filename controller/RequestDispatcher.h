#pragma once
// Takes requests off the program controller's queue and carries them out: at
// most 100 a call, so a flood of requests never holds the user interface;
// the rest wait for the next tick. Types are matched exactly; an unknown one
// is dropped. Fields are read by position after the type (their tags are
// not looked at), except ActivateCard's optional fields, which go by tag.
// Cards travel as composite UID texts, so a request for a card that is gone
// finds nothing and does nothing.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class CommandExecutor;
class MainWindowTargets;
class ProgramController;

class RequestDispatcher
{
public:
    static constexpr int kRequestsPerCall = 100;
    // The sizes of the text size combo, in its order.
    static constexpr std::array<int, 16> kTextSizes{6, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

    RequestDispatcher(ProgramController &controller, MainWindowTargets &targets, CommandExecutor &commands);

    // Runs up to kRequestsPerCall requests. An exception while handling one
    // is reported; after the review colours or the backup the next request
    // follows, after any other the call ends there.
    void ProcessRequests();
    // Runs one request; false when its type is unknown.
    bool Dispatch(const QString &request);

    // Texts the learner sees.
    static const QString kBackupNotice;
    static const QString kClosingAll;
    static const QString kLastCardText;
    static const QString kDeleted;
    static const QString kDeleteFailed;

private:
    // The elements after the type, in order.
    struct Fields
    {
        QStringList tags, values;
        // The n-th value (from 0); empty when there are fewer.
        QString at(int n) const { return values.value(n); }
    };
    struct Row;
    static const Row *FindRow(const QString &type);

    void ChangeIdeaWidth(const Fields &f);
    void TurnOffAutoShow(const Fields &f);
    void AutomaticStep(const Fields &f);
    void DelayedStartTesting(const Fields &f);
    void ToTestMode(const Fields &f);
    void ReviewColours(const Fields &f);
    void StandardBackup(const Fields &f);
    void ActivateDockWindow(const Fields &f);
    void LoadAndActivateLayout(const Fields &f);
    void DoIdleProcessing(const Fields &f);
    void ShowPracticeAnswerBox(const Fields &f);
    void DestroyLibrary(const Fields &f);
    void DeleteCard(const Fields &f);
    void RadarClicked(const Fields &f);
    void UpdateTextFontFace(const Fields &f);
    void UpdateTextSize(const Fields &f);
    void UpdateIdeaData(const Fields &f);
    void FinishTestModeChanges(const Fields &f);
    void TemplateDropped(const Fields &f);
    void TemplateDragging(const Fields &f);
    void UpdateZoomFactor(const Fields &f);
    void StartAnExampleChapter(const Fields &f);
    void OpenEditorOptions(const Fields &f);
    void DoCommand(const Fields &f);
    void Nothing(const Fields &f);
    void UpdateCardTitle(const Fields &f);
    void UpdateTreePerMode(const Fields &f);
    void Zoom(const Fields &f);
    void Color(const Fields &f);
    void AddColor(const Fields &f);
    void ChangeLineWidth(const Fields &f);
    void ActivateCard(const Fields &f);
    void ChangeTitle(const Fields &f);

    bool RemoveCard(const QString &uid);
    void RetitleCard(const QString &uid, const QString &title);
    void Notice(const QString &text, int ms);
    void SelectCombo(const QString &tool, int item);
    void NoteComboChange();

    ProgramController &m_controller;
    MainWindowTargets &m_targets;
    CommandExecutor &m_commands;
    std::uint32_t m_lastReviewColour = 0;
};
