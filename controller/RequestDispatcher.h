#pragma once
// Takes requests off the program controller's queue and carries them out: at
// most 100 a call, so a flood of requests never holds the user interface;
// the rest wait for the next tick. Each row reads one request type declared
// in model/Requests.h into its struct, so its fields are found by their tags.
// A request of a type no row takes, or one that lacks a field or holds an
// unreadable one, is refused: logged, counted, and not run. Cards travel as
// composite UID texts, so a request for a card that is gone finds nothing
// and does nothing.
#include "controller/ProgramJobs.h"
#include "model/Requests.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

class CommandExecutor;
class MainWindowTargets;
class ProgramMode;

class RequestDispatcher
{
public:
    static constexpr int kRequestsPerCall = 100;
    // The sizes of the text size combo, in its order.
    static constexpr std::array<int, 16> kTextSizes{6, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

    // Takes the requests off the queue of `jobs` and works on its chapters,
    // schedule, settings and flags, and on the program's mode; none is owned
    // and all outlive the dispatcher.
    RequestDispatcher(const ProgramJobs &jobs, ProgramMode &mode, MainWindowTargets &targets,
                      CommandExecutor &commands);

    // Runs up to kRequestsPerCall requests. An exception while handling one
    // is reported; after the review colours or the backup the next request
    // follows, after any other the call ends there.
    void ProcessRequests();
    // Whether a row takes requests of this type.
    static bool Handles(QStringView type);

    // The requests refused since this dispatcher was made, and the last
    // reason (each is also logged).
    int refusedCount() const { return m_refusedCount; }
    const requests::Refusal &lastRefusal() const { return m_lastRefusal; }

    // Texts the learner sees.
    static const QString kBackupNotice;
    static const QString kLastCardText;
    static const QString kDeleted;
    static const QString kDeleteFailed;

private:
    struct Row;
    static const Row *findRow(QStringView type);
    // The row of request type R, run by Handle under the guarded place
    // `place`.
    template <typename R, auto Handle>
    static Row Bind(int place, bool goOnAfterException = false);
    bool Run(const Row &row, const RequestReader &reader);
    void Refuse(const requests::Refusal &refusal);

    void ChangeIdeaWidth(const requests::ChangeIdeaWidth &request);
    void turnOffAutoShow();
    void automaticStep();
    void DelayedStartTesting();
    void toTestMode();
    void reviewColours();
    void standardBackup();
    void ActivateDockWindow(const requests::ActivateDockWindow &request);
    void LoadAndActivateLayout(const requests::LoadAndActivateLayout &request);
    void DoIdleProcessing();
    void ShowPracticeAnswerBox();
    void DestroyLibrary();
    void DeleteCard(const requests::DeleteCard &request);
    void RadarClicked(const requests::RadarClicked &request);
    void UpdateTextFontFace(const requests::UpdateTextFontFace &request);
    void UpdateTextSize(const requests::UpdateTextSize &request);
    void UpdateIdeaData(const requests::UpdateIdeaData &request);
    void FinishTestModeChanges();
    void templateDropped();
    void templateDragging();
    void UpdateZoomFactor();
    void StartAnExampleChapter();
    void OpenEditorOptions();
    void DoCommand(const requests::DoCommand &request);
    void Nothing();
    void UpdateCardTitle(const requests::UpdateCardTitleFromFirstText &request);
    void UpdateTreePerMode();
    void Zoom(const requests::Zoom &request);
    void Color(const requests::Color &request);
    void AddColor(const requests::AddColor &request);
    void ChangeLineWidth(const requests::ChangeLineWidth &request);
    void ActivateCard(const requests::ActivateCard &request);
    void ChangeTitle(const requests::ChangeTitle &request);

    bool removeCard(const QString &uid);
    void retitleCard(const QString &uid, const QString &title);
    void Notice(const QString &text, int ms);
    void selectCombo(const QString &tool, int item);
    void noteComboChange();

    ProgramJobs m_jobs;
    ProgramMode &m_mode;
    MainWindowTargets &m_targets;
    CommandExecutor &m_commands;
    std::uint32_t m_lastReviewColour = 0;
    int m_refusedCount = 0;
    requests::Refusal m_lastRefusal;
};
