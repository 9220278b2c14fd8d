#pragma once
// DlgPracticeAnswer ("Prac Answer..."): the scratch pad in which the learner
// writes or sketches an answer before revealing a card under test. "TEXT"
// shows the text pad, "DRAW" the drawing pad; each keeps what was put there
// while the other shows. Nothing on the pad is stored or compared.
#include <QDialog>
#include <QPoint>

#include <memory>

class CanvasPadView;
class QAction;
class QMenuBar;
class QTextEdit;
namespace platform {
class CMetaDraw;
}

class DlgPracticeAnswer : public QDialog
{
    Q_OBJECT
public:
    explicit DlgPracticeAnswer(QWidget *parent = nullptr);
    ~DlgPracticeAnswer() override;

    // Removes every drawn line and deletes the text pad's current selection
    // (not its whole text: a reused pad may keep what the selection left).
    void Clear();
    // True from the start until the window is closed; the dispatcher makes a
    // new pad for a closed one.
    bool IsShown() const { return m_shown; }

    void ShowText();
    void showDraw();

    platform::CMetaDraw &drawingPad() { return *m_drawingPad; }
    CanvasPadView &drawingView() { return *m_drawingView; }
    QTextEdit &textPad() { return *m_textPad; }
    QAction &textAction() { return *m_textAction; }
    QAction &drawAction() { return *m_drawAction; }

public Q_SLOTS:
    void reject() override;

private:
    void setUpDrawingPad();

    std::unique_ptr<platform::CMetaDraw> m_drawingPad;
    CanvasPadView *m_drawingView = nullptr;
    QTextEdit *m_textPad = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QAction *m_textAction = nullptr;
    QAction *m_drawAction = nullptr;
    bool m_shown = false;
    // What the drawing pad's mouse-move event reports; kept, never acted on.
    int m_lastButton = 0;
    QPoint m_lastPoint;
};
