#pragma once
// One card object named by where it lives: its chapter's, its card's and its
// own composite UID. It is the one identity a listed idea travels by, from
// the row that shows it to the card window that glides to it: parsed once
// from the row, looked up once where it is used, and written into the
// "ActivateCard" request by one builder. Nothing in it points into memory,
// so a place kept after its chapter, card or object went finds nothing.
#include "model/CompUID.h"

#include <QString>

#include <memory>
#include <vector>

class Card;
class CardObject;
class Chapter;
namespace requests {
struct ActivateCard;
}

struct CardObjectPlace
{
    CompUID chapter;
    CompUID card;
    CompUID object;

    // The place of the three UID texts; nothing (all null) when the card's
    // or the object's text is no UID. The chapter's may be empty (any open
    // chapter holding the card then does).
    static CardObjectPlace fromTexts(const QString &chapterUid, const QString &cardUid, const QString &objectUid);
    bool isNull() const { return card.isNull() || object.isNull(); }

    // The live card and object of the place among `chapters` now; false,
    // with both null, when the chapter is not open, the card is deleted or
    // the object is gone.
    bool resolve(const std::vector<std::unique_ptr<Chapter>> &chapters, Card *&cardFound,
                 CardObject *&objectFound) const;

    // "<RequestType>ActivateCard</RequestType><CompUIDOfCard>..</CompUIDOfCard>
    // <CompUIDOfIdea>..</CompUIDOfIdea>": opens the card and glides to the
    // object.
    requests::ActivateCard activateCardRequest() const;
};
