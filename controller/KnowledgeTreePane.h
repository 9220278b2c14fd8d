#pragma once
// What the workspace asks of the Knowledge Tree pane: keeping its rows in
// step with the open chapters. The pane's window (tools/) implements it;
// the chapter commands, the layouts and the dispatcher's tree requests see
// only this.
#include <QString>

#include <cstdint>

class Card;
class Chapter;
namespace platform {
class CTList;
}

class KnowledgeTreePane
{
public:
    // The pane's key, as the layouts name its tool window.
    static inline const QString kPaneKey = QStringLiteral("KnowledgeTree");
    // Why a card with child cards is not deleted; said by the tree's row and
    // by Delete Card without the tree alike.
    static inline const QString kHasChildrenMessage = QStringLiteral(
        "\r\n\tThis card has children... \r\n\r\nEither move them OR delete them before deleting this card\t\t\r\n");

    // Row pictures.
    enum Picture { kChapterPicture = -1, kCardPicture = 0, kSecondStatePicture = 1, kCurrentPicture = 2 };

    virtual ~KnowledgeTreePane() = default;

    // The rows themselves, for the layouts' expanded rows and scroll place.
    virtual platform::CTList &List() const = 0;
    // Fills the rows afresh from the open chapters; the current card keeps
    // its picture when it is still there. O(cards).
    virtual void Fill() = 0;
    virtual void SetRowPicture(int row, int kind) = 0;
    virtual void ExpandRow(int row) = 0;
    // Marks the row of the card now shown; `how` (1 second state, 0 plain,
    // other: unchanged) is the picture the former current row goes back to.
    // Nothing happens when the row is already the current card's.
    virtual void MarkCurrentRow(int row, int how) = 0;
    // The current card window went: its row shows a plain card again, and
    // no card is current.
    virtual void ForgetCurrentRow() = 0;
    // The row whose data is `uid`, -1 for none. O(rows).
    virtual int rowOfUid(const QString &uid) const = 0;
    virtual bool AddChapterRow(const Chapter &chapter) = 0;
    // Adds the row of a card just inserted into its chapter and numbered;
    // `mode` as Chapter::InsertCard. On any mismatch the tree is filled
    // again and the result is false.
    virtual bool InsertCardRow(const Card &card, const Card *reference, int mode) = 0;
    virtual bool DeleteCardRow(int row, const QString &cardUid) = 0;
    virtual bool SetRowText(int row, const QString &text) = 0;
    // The background that shows the program's mode.
    virtual void ApplyModeBackground() = 0;
    // The review button's face: 0 plain, else tinted towards the colour of
    // the next test due (a COLORREF).
    virtual void SetReviewButtonColour(std::uint32_t colour) = 0;
};
