#pragma once
// "Pickwell", the capture tool's floating window: a strip of hover buttons,
// the canvas with the tree of idea boxes and the editor of the selected box.
// Add Card hands the filled boxes to the study program through the
// hand-over file and tells it by a message.
#include "capture/PickwellTree.h"

#include <QDialog>
#include <QSize>
#include <QTimer>
#include <cstdint>
#include <QString>
#include <memory>

class CHoverButton;
class DlgOffscreenCapture;
class QMenu;
namespace platform {
class CIdeaRichEdit;
class CRichOleCallback;
class CMetaDraw;
namespace canvas {
class CanvasView;
}
} // namespace platform

class DlgPickwell final : public QDialog
{
    Q_OBJECT
public:
    // Texts the learner sees.
    static const QString kNoTextboxAfter;
    static const QString kParallelOnFirst;
    static const QString kFillInBlankHelp;
    static const QString kFailAddChild;
    static const QString kReallyExit;
    static const QString kCardNotSaved;
    static const QString kHelpTitle;
    static const QString kHelpText;
    static const QString kAboutItem;
    static const QString kAboutTitle;
    static const QString kAboutText;
    static const QString kOnTopEnabled;
    static const QString kOnTopDisabled;
    // The icons of the always-on-top toggle, off and on.
    static constexpr int kIconNotOnTop = 132;
    static constexpr int kIconOnTop = 133;

    // `chapterPath` as the command line gave it (may be empty); the hand-over
    // file is `handOverPath`.
    DlgPickwell(const QString &chapterPath, const QString &handOverPath, QWidget *parent = nullptr);
    ~DlgPickwell() override;

    // The handlers of the buttons.
    void OnOpenChapter();
    void OnPaste();
    void OnSerial();
    void OnParallel();
    void OnFillInBlank();
    void OnDeleteText();
    void OnAddCard();
    void OnHelp();
    void onAbout();
    void OnAlwaysOnTop();
    bool isAlwaysOnTop() const { return m_onTop; }
    void SelectIdea(int box);
    // Stores the editor's rich text into the box (PickwellTree::storeRtf):
    // 0 when its plain text is empty, else the rich text's length.
    int StoreEditorIntoIdea(int box);
    // The menu of the strip of buttons; the caller owns it.
    std::unique_ptr<QMenu> stripMenu();
    // The editor's own menu for what is selected now; the caller owns it.
    std::unique_ptr<QMenu> editorMenu();

    // The roll-up: two seconds after the start the window shrinks to its
    // button strip; the pointer over it or the program becoming active
    // brings it down again, and it goes back up two seconds after a
    // pointer roll-down unless the learner types meanwhile.
    static constexpr int kRollTimerId = 9229;
    static constexpr int kRollTickMs = 600;
    static constexpr std::int64_t kRollDelayMs = 2000;
    // "^": rolls down when rolled up, else up.
    void OnRollToggle();
    void RollUp();
    void RollDown();
    void onRollTick();
    void OnEditorKey() { m_hoverRollDownMs = 0; }
    bool isRolledUp() const { return m_rolledUp; }

    PickwellTree &Tree() { return *m_tree; }
    platform::CMetaDraw &Canvas() { return *m_canvas; }
    platform::CIdeaRichEdit &Editor() { return *m_editor; }
    CHoverButton *Button(int id) const;
    int Root() const { return m_root; }
    int Selected() const { return m_selected; }
    QString ChapterPath() const { return m_chapterPath; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtons();
    void LayoutControls();
    void ResetCanvas();
    int stripWidth() const;
    void setChapter(const QString &path);
    void clearCard();
    void unselectIdea(int box);
    void focusAndPaste();

    std::unique_ptr<platform::CMetaDraw> m_canvas;
    std::unique_ptr<PickwellTree> m_tree;
    std::unique_ptr<DlgOffscreenCapture> m_measure;
    std::unique_ptr<platform::CRichOleCallback> m_editorMenu;
    platform::canvas::CanvasView *m_view = nullptr;
    platform::CIdeaRichEdit *m_editor = nullptr;
    QList<QPair<int, CHoverButton *>> m_buttons;
    QString m_chapterPath;
    QString m_handOver;
    int m_root = 0;
    int m_selected = 0;
    bool m_loading = false;
    bool m_onTop = false;
    // The roll-up state.
    QTimer *m_rollTimer = nullptr;
    bool m_rolledUp = false;
    bool m_firstRollDone = false;
    bool m_wasActive = false;
    std::int64_t m_startMs = 0;
    std::int64_t m_rollUpMs = 0;
    std::int64_t m_hoverRollDownMs = 0;
    QSize m_fullSize;
};
