#pragma once
// The Knowledge Tree: a docked window that shows every open chapter as a
// top-level row and its live cards beneath it, in the chapter's tree order.
// Row i of a card is the card's row number (NumberChaptersAndCards), and
// every row's data is its chapter's or card's composite UID text. The
// window asks for work only through requests (opening a card, renaming it,
// new cards, search, Revision and Testing, the auto-save); the main window
// calls the operations below to keep the rows in step with the chapters.
//
// The current card is kept by its UID, not by a row number, so inserts,
// deletions, refills and reorders can never leave the "current" picture on
// a card that is not current.
#include "controller/KnowledgeTreePane.h"
#include "controller/ProgramJobs.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

class Card;
class Chapter;
class CImageButton;
class QPushButton;
class ProgramMode;
class RequestRunner;
class StudyResultsSlot;
namespace platform {
class CTList;
}

class DlgKnowledgeTree : public QWidget, public KnowledgeTreePane
{
    Q_OBJECT
public:
    static constexpr int kAutoSaveTimerId = 5922;
    static constexpr int kRetryAutoSaveMs = 60000;
    static constexpr int kBandHeight = 55;
    static constexpr std::uint32_t kHyperlinkBackground = 0xF0FFF0; // COLORREF

    // Row pictures: KnowledgeTreePane::Picture.
    // Popup commands.
    enum Command {
        kInsertBefore = 283,
        kInsertAfter = 284,
        kInsertChild = 285,
        kEditTitle = 280,
        kOpenInResults = 32783,
    };
    // The hidden button that brings every association ten minutes forward.
    static constexpr int kEarlierTestsButton = 1003;
    static constexpr std::uint32_t kEarlierTestsSeconds = 600;

    // Texts the learner sees.
    static const QString kChapterNameMessage;
    static const QString kDeleteCardNotice;
    static const QString kOpenOneNotice;

    // Works on the chapters, the settings, the flags and the queue of `jobs`;
    // reads the mode, runs the queue at once before a command of its own and
    // finds Results and Operations through the other three. None is owned and
    // all outlive the window.
    DlgKnowledgeTree(const ProgramJobs &jobs, const ProgramMode &mode, RequestRunner &runner,
                     const StudyResultsSlot &results, QWidget *parent = nullptr);
    ~DlgKnowledgeTree() override;

    platform::CTList &List() const override { return *m_tree; }

    // Fills the rows afresh from the open chapters; the current card keeps
    // its picture when it is still there. O(cards).
    void Fill() override;

    void SetRowPicture(int row, int kind) override;
    void ExpandRow(int row) override;
    // Marks the row of the card now shown; `how` (1 second state, 0 plain,
    // other: unchanged) is the picture the former current row goes back to.
    // Nothing happens when the row is already the current card's.
    void MarkCurrentRow(int row, int how) override;
    // The row of the current card, -1 when there is none (or it is gone).
    int CurrentRow() const;
    // The current card window went: its row shows a plain card again, and
    // no card is current.
    void ForgetCurrentRow() override;
    // The row whose data is `uid`, -1 for none. O(rows).
    int rowOfUid(const QString &uid) const override;
    bool AddChapterRow(const Chapter &chapter) override;
    // Adds the row of a card just inserted into its chapter and numbered;
    // `mode` as Chapter::InsertCard. On any mismatch the tree is filled
    // again and the result is false.
    bool InsertCardRow(const Card &card, const Card *reference, int mode) override;
    bool DeleteCardRow(int row, const QString &cardUid) override;
    bool SetRowText(int row, const QString &text) override;
    // 0 for the plain face, else a COLORREF the button is tinted towards.
    void SetReviewButtonColour(std::uint32_t colour) override;
    void ApplyModeBackground() override;
    bool hasModeBackground() const { return m_modeBackground; }
    void ActivateSelected();
    // The popup's commands, also for the keyboard route to them.
    void RunCommand(int command);

    // The auto-save period in force, in milliseconds: the setting in
    // minutes, at least one minute, at most what a timer can hold.
    static int autoSavePeriodMs(std::int32_t minutes);
    QTimer &autoSaveTimer() { return m_autoSave; }
    void onAutoSave();
    // Rebuilds the chapters' card order from the rows, at once when dragged
    // rows land; a refused order refills the tree from the chapters.
    void reorderFromRows();
    // Every idea of the selected cards, listed in Results and Operations.
    void openSelectedInResults();
    // Every association of the open chapters (deleted ones too) falls due
    // kEarlierTestsSeconds sooner; never-seen ones stay unseen, and none
    // moves before the clock's first second.
    void bringTestsForward();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onKey(int virtualKey, int shiftState, bool &consumed);
    void onMousePressed(int button, int shiftState, int x, int y);
    void onMouseReleased(int button, int shiftState, int x, int y);
    void onEditAccepting(int row, int column, const QString &text, bool &cancel);
    void onDragStarting(bool &refuse);
    void onDragMoving(int row, const QPoint &pos, bool &refuse);
    bool IsChapterRow(int row) const;
    const QIcon &PictureOf(int kind) const;
    // The picture of the row of the card `cardUid`: the current card's, or
    // a card's.
    const QIcon &cardPicture(const QString &cardUid) const;
    void Notice(const QString &text, int ms);
    void Box(const QString &text);

    ProgramJobs m_jobs;
    const ProgramMode &m_mode;
    RequestRunner &m_runner;
    const StudyResultsSlot &m_results;
    std::array<QIcon, 4> m_pictures; // chapter, card, second state, current
    platform::CTList *m_tree;        // child
    QString m_currentUid;            // the card of the current card window
    QPoint m_dragPos; // the pointer's last place while dragging
    bool m_modeBackground = false;
    CImageButton *m_review; // child, "Revision Testing" (1040)
    CImageButton *m_search; // child, "Search" (1008)
    QPushButton *m_earlierTests; // child, hidden, "tNextTest" (1003)
    QTimer m_autoSave;
};
