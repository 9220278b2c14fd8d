#pragma once
// Takes requests off the program controller's queue and carries them out: at
// most 100 a call, so a flood of requests never holds the user interface;
// the rest wait for the next tick. Types are matched exactly; an unknown one
// is dropped. Each type's row names the fields its handler takes; a field is
// found by its name, or else at its place in that order, as the requests of
// older senders were read. Cards travel as composite UID texts, so a request
// for a card that is gone finds nothing and does nothing.
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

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
    struct Row;
    static const Row *FindRow(const QString &type);
    // A row whose handler takes the fields named in `fields`, one a
    // parameter in the same order, each read as its parameter's type (see
    // RequestDispatcher.cpp).
    template <typename... Args>
    static Row Bind(const char16_t *type, void (RequestDispatcher::*handle)(Args...),
                    std::array<const char16_t *, sizeof...(Args)> fields, int place, bool goOnAfterException);

    void ChangeIdeaWidth(std::int32_t width);
    void TurnOffAutoShow();
    void AutomaticStep();
    void DelayedStartTesting();
    void ToTestMode();
    void ReviewColours();
    void StandardBackup();
    void ActivateDockWindow(const QString &name);
    void LoadAndActivateLayout(const QString &layout);
    void DoIdleProcessing();
    void ShowPracticeAnswerBox();
    void DestroyLibrary();
    void DeleteCard(const QString &uid);
    void RadarClicked(const QString &operation, double left, double top);
    void UpdateTextFontFace(const QString &face);
    void UpdateTextSize(std::int32_t size);
    void UpdateIdeaData(std::int32_t shape, std::int32_t fill);
    void FinishTestModeChanges();
    void TemplateDropped();
    void TemplateDragging();
    void UpdateZoomFactor();
    void StartAnExampleChapter();
    void OpenEditorOptions();
    void DoCommand(const QString &command);
    void Nothing();
    void UpdateCardTitle(const QString &uid);
    void UpdateTreePerMode();
    void Zoom(const QString &percent);
    void Color(const QString &popup);
    void AddColor(const QString &popup);
    void ChangeLineWidth(double width);
    void ActivateCard(const QString &uid, const std::optional<QString> &ideaUid, bool startTesting,
                      std::optional<QPoint> at, const std::optional<QString> &refersTo);
    void ChangeTitle(const QString &uid, const QString &name);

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
