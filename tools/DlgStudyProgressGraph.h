#pragma once
// The study progress graph: a histogram of the next-test times of every
// association in the open chapters. Time runs left to right from the
// earliest to the latest next test, one bar per slice; the slice holding
// the present is split into its due part (red) and its not-yet-due part
// (green). The Revision and Testing window draws a small one; a click beside
// its bars opens this dialog, a resizable copy ("Expanded Graph Of Study
// Progress"). A click on a bar lists that slice's associations.
//
// Times are whole seconds since 1970 carried as 64-bit values, and the bars
// keep their slice as decimal text: next tests far in the future (the last
// intervals reach beyond 2038) never wrap into the past.
#include "controller/ProgramJobs.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class Assoc;
class Chapter;
namespace platform {
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgStudyProgressGraph : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 2000;
    static constexpr std::int32_t kEmptyNowColumn = -9999999;
    static constexpr int kRedrawTimerId = 2210;
    static constexpr int kRedrawDelayMs = 200;
    using Columns = std::array<std::int32_t, kMaxColumns>;
    // Lists associations in the Results and Operations window (mode 2).
    using ShowResults = std::function<void(const QList<Assoc *> &)>;

    // Which window draws: the two differ only in their "No Data" text and in
    // what a click on the background does.
    enum class Place { RevisionWindow, Expanded };

    // The outcome of a click on a graph.
    enum class Click {
        Listed,     // a bar or one of the two texts: its associations were listed
        Background, // nothing under the pointer
        Ignored,    // a label, the axis or the present line
    };

    // --- the graph, shared by both windows
    // The canvas as both graphs use it: drawing units are window pixels.
    static void setUpGraphCanvas(platform::CMetaDraw &canvas);
    // Counts the associations (of `filter` alone when given) whose next test
    // falls in each of the `n` slices from `earliest` to `latest`; the column
    // holding `now` keeps its count negated, or kEmptyNowColumn when empty.
    // Gives the largest count (0 after a failure, which is logged).
    static std::int32_t BucketNextTestTimes(const ProgramJobs &jobs, Columns &columns, int n,
                                            std::int64_t earliest, std::int64_t latest, const Chapter *filter,
                                            std::int64_t now, int &dueNow, int &notYetDueNow);
    struct Frame
    {
        QRect client;              // the canvas window's client rectangle
        int n = 0;                 // columns
        double columnWidth = 1.0;  // pixels
        std::int32_t largest = 0;  // the tallest column's count
        std::int64_t first = 0, last = 0, now = 0;
        int dueNow = 0, notYetDueNow = 0;
        int unseen = 0;            // associations never scheduled
        bool americanDates = false;
    };
    // Draws bars, labels, axis, the present line and the two clickable
    // texts onto the (cleared) canvas, with its events and redraw off.
    static void DrawRevisionGraph(platform::CMetaDraw &canvas, const Columns &columns, const Frame &frame);
    // Recomputes and redraws the whole graph for a canvas window of size
    // `client`.
    static void redrawGraphOn(const ProgramJobs &jobs, platform::CMetaDraw &canvas, QSize client,
                              Columns &columns, Place place);
    // What a click at window point `at` does: lists the slice of a bar (or
    // every scheduled, or every unseen association for the two texts) through
    // `show`, with the notice that says so.
    static Click clickGraphAt(const ProgramJobs &jobs, platform::CMetaDraw &canvas, QPoint at,
                              const ShowResults &show);

    // --- the expanded graph's window
    // `parent` is the small graph's canvas window; the graph is drawn from the
    // chapters, schedule and settings of `jobs` (which outlive it); `show`
    // lists a bar.
    DlgStudyProgressGraph(const ProgramJobs &jobs, ShowResults show, QWidget *parent = nullptr);
    ~DlgStudyProgressGraph() override;

    void RedrawGraph();
    void OnGraphClick();
    // True from the start until the learner closes the window.
    bool IsShown() const { return m_shown; }

    platform::CMetaDraw &canvas() { return *m_canvas; }
    platform::canvas::CanvasView &canvasView() { return *m_view; }
    const Columns &columns() const { return *m_columns; }
    bool redrawPending() const { return m_redrawPending; }

    // The window's place, kept across openings for this run (top 0: none).
    static QRect rememberedRect();
    static void setRememberedRect(const QRect &rect);

public Q_SLOTS:
    // Escape closes as the close box does.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onRedrawTimer();
    void Close();

    std::unique_ptr<platform::CMetaDraw> m_canvas;
    platform::canvas::CanvasView *m_view = nullptr;
    std::unique_ptr<Columns> m_columns;
    ProgramJobs m_jobs;
    ShowResults m_show;
    QTimer m_redrawTimer; // 2210: one redraw 200 ms after the last resize
    bool m_redrawPending = false;
    bool m_shown = false;
    QPoint m_lastPoint; // where the canvas's mouse-move event last saw the pointer
    int m_lastButton = 0;
};
