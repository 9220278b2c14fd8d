#pragma once
// What the first card of a session would otherwise pay for on the learner's
// first click, prepared once while the main window stands idle: the font
// database and the new-idea font, the hidden text control's first layout and
// its glyphs at the text pictures' scale, the same on the thread that makes a
// share of a card's pictures, the RTF reader, the picture codec
// and the canvas renderer's picture and arrow paths, the memory the text
// pictures are drawn into (touched once, kept in the pixel pool) and the heap
// the card's objects and layouts are made on (written once, kept by malloc).
// All of it is kept by the process (Qt's font and glyph caches, the one text
// control, the pool, the heap), so the card shown later finds it ready. Nothing of the learner's is touched: the
// steps draw on a canvas of their own and leave no picture behind.
#include <QObject>

#include <memory>
#include <vector>

class CardWarmUp final : public QObject
{
public:
    explicit CardWarmUp(QObject *parent = nullptr);
    ~CardWarmUp() override;

    // Queues the steps not yet run, one per turn of the event loop, so input
    // that arrives meanwhile waits for one step at most.
    void start();
    // Runs every step not yet run, now (a step already run is not repeated).
    void runAll();
    bool isDone() const;

    struct WarmUpCard;

private:
    void runNext();

    int m_next = 0;
    bool m_queued = false;
    std::unique_ptr<WarmUpCard> m_card;
    std::vector<void *> m_heap; // the heap's reserve while it is written
};
