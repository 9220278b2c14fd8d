#pragma once
// Auto Arrange's hidden canvas. The card's live ideas and associations are
// copied onto it, the canvas component lays them out there inside the part of
// the card the learner sees, and each idea on the card's canvas is then moved
// by the offset its copy moved. So the arrangement is ordinary moves on the
// card's canvas, one undo step with whatever the caller wraps around it;
// associations follow through the caller's arrow refit, enhancers stay put.
//
// The card canvas's events and redraw stay off from the copy to the end of
// the apply and come back when this object goes, whatever happened between.
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"

#include <QRect>

#include <optional>

class Card;

class DlgOffscreenArrange
{
public:
    // `card` and `cardCanvas` are not owned and must outlive this object.
    // `client` is the card view's client rectangle in window units.
    DlgOffscreenArrange(Card &card, platform::CMetaDraw &cardCanvas, const QRect &client);
    ~DlgOffscreenArrange();
    DlgOffscreenArrange(const DlgOffscreenArrange &) = delete;
    DlgOffscreenArrange &operator=(const DlgOffscreenArrange &) = delete;

    // Copies the live ideas' shapes and the live associations' lines. False
    // when the copy failed; nothing may then be moved.
    bool CopyIdeasToCanvas();
    // Lays the copies out inside the card's visible area. False when nothing
    // was placed.
    bool RunArrange();
    // Moves every idea whose copy is found by its copy's offset; an idea
    // without a copy stays where it is. Gives the number of ideas moved.
    int ApplyArrangedPositions();

    // The three steps in order, stopping at the first failure; the number of
    // ideas moved (0 when it stopped).
    int Run();

    platform::CMetaDraw &Canvas() { return m_canvas; }

private:
    void OnInitDialog();

    Card &m_card;
    platform::CMetaDraw &m_cardCanvas;
    QRect m_client;
    platform::CMetaDraw m_canvas;
    std::optional<platform::CanvasBatch> m_cardBatch;
};
