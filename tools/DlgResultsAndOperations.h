#pragma once
// Results and Operations: the one modeless window in which every tool that
// finds ideas or associations lists them (search hits, a bar of the study
// graph, the cards highlighted in the Knowledge Tree, the card window's
// listings). A double click opens a row's card at its idea; the operations
// shift, weight or re-index the associations behind the selected rows.
//
// The rows hold composite UIDs only (see ResultRows): every operation reads
// them back among the chapters open at that moment, so rows of a chapter
// closed or a card deleted since the fill are passed over, never followed.
// Changes go through the association's setters and so are saved with the
// chapter. Made hidden, once, by its owner; closing only hides it.
#include "controller/ProgramJobs.h"
#include "tools/NumberField.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CardObject;
class QCheckBox;
class QPushButton;
namespace platform {
class CTList;
}

// How the learner chose to move the next tests: +1 later or -1 earlier by
// `shift` seconds, or 0 to the absolute time `absoluteTime` (0: never seen).
struct TestTimeShift
{
    std::int32_t direction = 0;
    std::uint32_t absoluteTime = 0;
    std::uint32_t shift = 0;
};

// The next test after `shift`, for an association scheduled at `current`
// (not 0): a relative move stays within 1 .. 2^32-1, an absolute time is
// taken as it is.
std::uint32_t shiftedNextTest(std::uint32_t current, const TestTimeShift &shift);

class DlgResultsAndOperations : public QDialog
{
    Q_OBJECT
public:
    enum Control : int {
        kList = 1564,
        kAlterWeights = 1565,
        kShiftNextTests = 1575,
        kShowStatistics = 1576,
        kRefresh = 1577,
        kGlobalIntervals = 1578,
        kSelectInTree = 1579,
        kSelectAll = 1580,
        kIntervalIndex = 1583,
        kAppend = 1620,
    };
    // FillResults modes: replace always, or replace unless appending is chosen.
    enum FillMode : int { kReplace = 0, kToolFill = 2 };

    static const QString kTitle;
    static const QString kNoItemsNotice;
    static const QString kNotTestable;
    static const QString kWeightPrompt;
    static const QString kIndexPrompt;
    // What the weight and interval index prompts take; a refused answer is
    // told and the prompt comes back with it.
    static const numberfield::Field kWeightField;
    static const numberfield::Field kIndexField;
    static const QString kSelectInTreeNotice;

    // What the window asks of the windows around it; each does nothing when
    // missing, except askShift, which defaults to the shift dialog.
    struct Hooks
    {
        // The shift dialog, modally; nothing when cancelled.
        std::function<std::optional<TestTimeShift>()> askShift;
        // The options sheet on its Testing Options page.
        std::function<void()> showTestingOptions;
    };

    // `controller` must outlive the window.
    explicit DlgResultsAndOperations(const ProgramJobs &jobs, Hooks hooks = {}, QWidget *parent = nullptr);
    ~DlgResultsAndOperations() override;

    platform::CTList &List() const { return *m_list; }
    QCheckBox &appendBox() const { return *m_append; }
    QPushButton *Button(int id) const;

    // Lists `objects` (each may carry its card and chapter in its scratch):
    // kReplace replaces the rows, kToolFill replaces them unless "Append New
    // Results" is checked. Then the rows are read back and, when that finds
    // an object twice, listed again without the repeats.
    void FillResults(const QList<CardObject *> &objects, int mode);
    // Every row read back, repeats dropped, listed afresh.
    void Refresh();
    // Shows the window as it stands, only made smaller when it is larger
    // than its screen's free area and moved onto that area when it stands
    // partly off it; true when it was visible.
    bool showModeless();

    // The live objects the rows (all, or only the selected ones) name; the
    // selected rows with nothing selected give the "No Items selected"
    // notice. Repeats are kept.
    QList<CardObject *> readRows(bool selectedOnly);

    // The buttons and list events.
    void onSelectAll();
    void onShiftNextTests();
    void onAlterWeights();
    void onSetIntervalIndex();
    void onDoubleClick();
    void onHeaderClicked(int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToScreen();
    void setUpColumns();
    void applyWidths();
    void addRows(const QList<CardObject *> &objects);
    // False, after the "No Items selected" notice, when no row is selected.
    bool HasSelection();
    // The associations behind the selected rows, repeats dropped;
    // `anyObject` tells whether the rows named anything live at all.
    QList<class Assoc *> selectedAssocs(bool *anyObject = nullptr);
    void afterChange();
    void Notice(const QString &text, int ms);
    QPushButton *AddButton(int id, const QString &caption);

    ProgramJobs m_jobs;
    Hooks m_hooks;
    platform::CTList *m_list; // child
    QCheckBox *m_append;      // child
    QList<QPushButton *> m_buttons;
    bool m_sortFlag = true;
};
