#pragma once
// What the main window and the workspace ask of one card window: its card
// and canvas, its local mode, its test pass, storing its drawing and the
// few edits they start in it. The card window (editor/) implements it; a
// CChildWnd host owns the window, and Of() finds the interface behind a
// host, so controller/ never sees the window's class.
#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>

class Card;
class CardObject;
class CChildWnd;
class Idea;
namespace platform {
class CMetaDraw;
}

class CardWindowTargets
{
public:
    // The local modes (the program's modes, plus 5 wormhole view).
    enum LocalModes { Navigation = 1, Testing = 2, EditText = 3, Enhancement = 4, WormholeView = 5, DefineLink = 6 };

    // A saved selection: canvas handles above 10.
    struct HandleList
    {
        QList<int> handles;
        int Count() const { return int(handles.size()); }
    };

    virtual ~CardWindowTargets() = default;

    // The card window a host holds, or null when it holds none (or another
    // kind of window). The host keeps the ownership.
    static CardWindowTargets *Of(const CChildWnd *host);

    virtual Card *GetCard() const = 0;
    // Sets the card shown, nothing else; then InitCanvas and showCardDrawing.
    virtual void SetCard(Card *card) = 0;
    virtual void InitCanvas() = 0;
    // The card's drawing on the canvas with a fresh undo history; false when
    // the card has no drawing to show.
    virtual bool showCardDrawing() = 0;
    virtual platform::CMetaDraw &GetCanvas() = 0;
    virtual const platform::CMetaDraw &GetCanvas() const = 0;

    virtual bool SetLocalMode(int mode) = 0;
    // Finishes the local mode; `newMode` (when not 0) becomes the program's.
    virtual bool LeaveMode(int newMode) = 0;
    // Stores the canvas drawing into the card; false (the card unchanged and
    // the learner told) when the card's bytes could not be stored.
    virtual bool CommitDrawingToCard() = 0;

    // `how` is "CenterOnThisPoint" or "TopLeft"; a null point gives false.
    virtual bool ScrollToPoint(QPoint *point, const QString &how) = 0;
    virtual void StartGlideToObject(CardObject *object) = 0;
    virtual void StartTestMode() = 0;
    virtual void TestModeStep(QPoint point = QPoint()) = 0;

    // The card window's own frame commands; false when it has none of that name.
    virtual bool OnFrameCommand(const QString &command) = 0;
    // The idea being edited or last clicked, or null.
    virtual CardObject *editedIdea() const = 0;
    virtual bool FinishEditText() = 0;
    // `offset` is the click's offset inside the idea, or null.
    virtual bool StartEditIdeaText(Idea *idea, const QPoint *offset, bool noFocus) = 0;
    virtual bool ApplyDrawingDefaults(bool skipToolPart, bool filled, bool polyline, bool arrow) = 0;
    // The selection into `list` (the window's own when null).
    virtual void SaveSelection(HandleList *list = nullptr) = 0;
    // The card object of the first selected canvas object, or null.
    virtual CardObject *FirstSelectedObject(int *handle = nullptr) = 0;

    // When the main window last made this window current, and the second of
    // its last activation (the oldest goes first when windows are trimmed).
    virtual void stampActivatedTime() = 0;
    virtual std::uint32_t LastActivated() const = 0;
    virtual void setLastActivated(std::uint32_t seconds) = 0;
};
