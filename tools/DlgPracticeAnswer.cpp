/*
 * Gives the learner a scratch window with two pads, rich text and freehand drawing, of which one
 * is visible at a time. The constructor builds both in one layout, and the TEXT and DRAW menu
 * actions only hide one and show the other, so switching loses neither's contents. The drawing
 * itself lives in the CMetaDraw object; the view is made on it and has to be told when code
 * changes it.
 */
#include "tools/DlgPracticeAnswer.h"

#include "editor/CanvasPadView.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/SquareDrawing.h"
#include "platform/system/Guard.h"

#include <QAction>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace platform;
using namespace platform::canvas;

namespace {
constexpr int kPlaceText = 1781;
constexpr int kPlaceDraw = 1782;
constexpr int kPlaceClear = 1783;
constexpr float kPadSize = 2000.0f;
constexpr float kPenWidth = 3.0f;
} // namespace

DlgPracticeAnswer::DlgPracticeAnswer(QWidget *parent)
    : QDialog(parent)
    , m_drawingPad(std::make_unique<CMetaDraw>())
{
    setWindowTitle(QStringLiteral("Prac Answer..."));
    m_shown = true;
    m_menuBar = new QMenuBar(this);
    m_textAction = m_menuBar->addAction(QStringLiteral("TEXT"));
    m_drawAction = m_menuBar->addAction(QStringLiteral("DRAW"));
    connect(m_textAction, &QAction::triggered, this, [this] { ShowText(); });
    connect(m_drawAction, &QAction::triggered, this, [this] { showDraw(); });

    m_textPad = new QTextEdit(this);
    m_textPad->setAcceptRichText(true);
    m_drawingView = new CanvasPadView(*m_drawingPad, this);
    m_drawingView->hide();
    setUpDrawingPad();
    // Keeps the latest button and position of the mouse over the drawing; the third argument is
    // ignored.
    connect(m_drawingPad.get(), &CMetaDraw::MouseMove, this, [this](int button, int, int x, int y) {
        m_lastButton = button;
        m_lastPoint = QPoint(x, y);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_textPad);
    layout->addWidget(m_drawingView);
    resize(320, 240);
    ShowText();
}

// Defined here, where CMetaDraw is a complete type, as deleting the owned pad requires.
DlgPracticeAnswer::~DlgPracticeAnswer() = default;

void DlgPracticeAnswer::setUpDrawingPad()
{
    CMetaDraw &c = *m_drawingPad;
    c.Clear();
    setUpSquareDrawing(c, int(kPadSize));
    c.SetScrollX(0);
    c.SetScrollY(0);
    // Selects the handle first, because the width set next applies to the current handle.
    c.SetCurrentHandle(kNewObjectAttributes);
    c.SetLineWidth(kPenWidth);
    // Lines follow the pen, not a click per point.
    c.SetDrawOptions(c.GetDrawOptions() & ~kDrawOptionPolyline);
}

void DlgPracticeAnswer::ShowText()
{
    guarded(kPlaceText, [&] {
        m_drawingView->hide();
        m_textPad->show();
        m_textPad->setFocus();
    });
}

void DlgPracticeAnswer::showDraw()
{
    guarded(kPlaceDraw, [&] {
        m_drawingPad->SetDrawTool(kToolFreehand);
        m_drawingView->show();
        m_textPad->hide();
        m_drawingView->setFocus();
    });
}

void DlgPracticeAnswer::Clear()
{
    guarded(kPlaceClear, [&] {
        m_drawingPad->DeleteObject(kWholeDrawing);
        // Comes after the deletion, so that the view shows the emptied drawing.
        m_drawingView->drawingChanged();
        // textCursor() returns a copy: removing text through it edits the document, but the
        // widget's own cursor moves only with setTextCursor.
        QTextCursor cursor = m_textPad->textCursor();
        cursor.removeSelectedText();
        m_textPad->setTextCursor(cursor);
    });
}

void DlgPracticeAnswer::reject()
{
    // Closing (the close box or Escape) hides the pad; the next test makes a
    // new one.
    m_shown = false;
    // Emits rejected() and finished(), whose slots thus already find m_shown false.
    QDialog::reject();
}
