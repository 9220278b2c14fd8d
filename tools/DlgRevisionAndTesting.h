#pragma once
// DlgRevisionAndTesting ("Revision and Testing"): the learner's control panel
// for revision, a docked window. It starts the test of the next item due,
// forces a test of the card in front, steps a test automatically, shows the
// study statistics and the small study progress graph, resets the
// statistics, opens the testing options and watches for inactivity.
//
// It keeps no revision data: the program controller picks the item to test
// and keeps the statistics, the card window runs the test, and everything it
// asks of other windows travels as queued requests or through its hooks.
#include "controller/RevisionPane.h"
#include "tools/DlgStudyProgressGraph.h"

#include "platform/system/ColorRef.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class CImageButton;
class PaneHost;
class ProgramController;
class QLabel;
class QLineEdit;
namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgRevisionAndTesting : public QWidget, public RevisionPane
{
    Q_OBJECT
public:
    // The dock's name, as requests and layouts spell it.
    static inline const QString &kDockName = RevisionPane::kPaneKey;

    enum ButtonId : int {
        kForceStartTest = 1038,
        kAutoComplete = 1039,
        kTestNextDue = 1040,
        kRefresh = 1041,
        kResetTimer = 1596,
        kTestingOptions = 1597,
        kLimitations = 1032,
    };
    enum EditId : int {
        kStudyReset = 1006,
        kStudyToday = 1598,
        kIdeasReset = 1008,
        kIdeasToday = 1007,
        kRevisedReset = 1010,
        kRevisedToday = 1009,
        kGreen = 1012,
        kOrange = 1013,
        kRed = 1014,
        kAverage = 1015,
        kDue = 1016,
        kTimeToRevise = 1017,
    };
    static constexpr int kInactivityTimerId = 2394;
    static constexpr int kAutoStepTimerId = 22382;
    static constexpr int kGraphReaperTimerId = 2933;
    static constexpr int kAutoStepMs = 300;
    static constexpr int kGraphReaperMs = 1000;
    static constexpr int kGraphTop = 150;
    static constexpr int kGraphHeight = 110;
    // The window can be made as short as the buttons, the graph and a few
    // rows of statistics; the statistics scroll when they do not all fit,
    // so the main window fits a screen of 768 pixels.
    static constexpr int kMinimumWidth = 240, kMinimumHeight = 360;
    // What of the screen's height is left to the main window's menus, tool
    // bars and the panes under this one.
    static constexpr int kScreenKeptForOthers = 420;

    // What the window asks of the windows around it. Without the first two
    // it asks the controller's current card window; the others do nothing
    // when missing.
    struct Hooks
    {
        // The composite UID of the current card window's card; empty without one.
        std::function<QString()> currentCardUid;
        // The current card window leaves its mode (back to navigation).
        std::function<void()> leaveCardMode;
        // The options sheet on its Testing Options page.
        std::function<void()> showTestingOptions;
        // The Results and Operations window, filled with a graph slice.
        DlgStudyProgressGraph::ShowResults showResults;
    };

    // `controller` must outlive the window. Arms the inactivity timer.
    explicit DlgRevisionAndTesting(ProgramController &controller, Hooks hooks = {}, QWidget *parent = nullptr);
    ~DlgRevisionAndTesting() override;

    // The window's way to the options sheet, through the window whose pane
    // registry makes and shows it and outlives it (what the dispatcher asks
    // of it arrives through RevisionPane).
    void connectTo(PaneHost &host);

    // --- what the dispatcher and the registered messages call
    void OnTestNextDue();
    void SetTestModeButtons(bool on) override;
    void StopAutoShow() override;
    void SetNextDueButtonColour(platform::COLORREF colour) override;
    void RefreshAll() override;
    void RefreshStats();
    void RedrawGraph();
    // True while "Force Start Test" is pressed in (a test runs).
    bool forceStartTestPressed() const override;

    // --- the buttons (a click runs these)
    void onForceStartTest();
    void onAutoComplete();
    void onRefresh();
    void onResetTimer();
    void onTestingOptions();
    void onLimitations();
    // The graph canvas's click event, at the pointer's last reported place.
    void OnGraphClick();

    // --- the timers' ticks
    void onInactivityTimer();
    void onAutoStepTimer();
    void onGraphReaperTimer();

    // The inactivity timer's period for a threshold in seconds: a thirtieth
    // of it, never below a second (a short threshold must not busy-fire).
    static int inactivityPeriodMs(std::uint32_t thresholdSeconds);

    CImageButton *Button(int id) const;
    QLineEdit *Edit(int id) const;
    platform::CMetaDraw &graphCanvas() { return *m_canvas; }
    platform::canvas::CanvasView &graphView() { return *m_view; }
    const DlgStudyProgressGraph::Columns &columns() const { return *m_columns; }
    DlgStudyProgressGraph *expandedGraph() const { return m_expanded.data(); }
    const QTimer &inactivityTimer() const { return m_inactivityTimer; }
    const QTimer &autoStepTimer() const { return m_autoStepTimer; }
    const QTimer &graphReaperTimer() const { return m_graphReaperTimer; }

    static const QString kLimitationsText;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildButtons();
    void buildStatistics();
    void buildButtonImages();
    CImageButton *AddButton(int id, const QString &caption, bool check);
    void queueActivateDock();
    void queueActivateCard(const QString &cardUid, const QString &startTesting);
    void Notice(const QString &text, int ms);
    QString CurrentCardUid() const;
    void LeaveCardMode();
    void setEdit(int id, const QString &text);

    ProgramController &m_controller;
    Hooks m_hooks;
    std::unique_ptr<platform::CMetaDraw> m_canvas;
    platform::canvas::CanvasView *m_view = nullptr;
    QSize m_graphDrawnFor; // the view's size the graph was last drawn to
    QWidget *m_buttonPanel = nullptr;
    QWidget *m_statsPanel = nullptr;
    QScrollArea *m_statsScroll = nullptr; // holds m_statsPanel
    std::map<int, CImageButton *> m_buttons;
    std::map<int, QLineEdit *> m_edits;
    std::unique_ptr<DlgStudyProgressGraph::Columns> m_columns;
    // Owned by the graph canvas's window, its Qt parent; let go by the reaper.
    QPointer<DlgStudyProgressGraph> m_expanded;
    QPoint m_lastPoint; // where the canvas's mouse-move event last saw the pointer
    int m_lastButton = 0;
    QTimer m_inactivityTimer;  // 2394
    QTimer m_autoStepTimer;    // 22382
    QTimer m_graphReaperTimer; // 2933
    QTimer m_statsRefresh;     // one refresh for a burst of changes of the study record
    std::uint32_t m_threshold = 300;
    platform::COLORREF m_dueColour = 0; // the tint of "TEST Next Due"
};
