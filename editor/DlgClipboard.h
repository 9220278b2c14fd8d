#pragma once
// The hidden canvas that takes what the system clipboard holds (a picture or
// our own drawing bytes from another window), so that it reaches a card canvas
// through the program's own copy and paste of canvas objects and arrives
// selected there, ready to be adopted as enhancers. The program controller
// makes it on first use and keeps it for the rest of the run; it is never
// shown, and closing it only hides it.
#include "platform/canvas/CMetaDraw.h"

#include <QDialog>
#include <QPoint>

class CanvasClipboard;
class QCloseEvent;

class DlgClipboard : public QDialog
{
    Q_OBJECT
public:
    explicit DlgClipboard(QWidget *parent = nullptr);
    ~DlgClipboard() override;

    // The card windows' one hidden canvas for pastes, made on first use as
    // a child of `window`'s top-level window and kept while that lives.
    static DlgClipboard &Shared(QWidget &window);

    // Empties the hidden canvas and pastes the system clipboard into it. True
    // when something arrived; false (the canvas left empty) when the clipboard
    // holds nothing the canvas reads, or a picture too large to decode.
    bool PasteFromSystemClipboard();
    // Moves everything on the hidden canvas into `target` through the
    // program's `clipboard`, its top-left at `point` (drawing units), selected
    // and with handle 2 current. The events of both canvases are as they were
    // afterwards. False when the copy or the paste failed (the clipboard has
    // said so); nothing stale is pasted.
    bool TransferToCanvas(CanvasClipboard &clipboard, platform::CMetaDraw &target, const QPoint &point);

    platform::CMetaDraw &Canvas() { return m_canvas; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void InitCanvas();

    platform::CMetaDraw m_canvas;
};
