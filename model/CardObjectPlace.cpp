/*
 * Parses UID texts into a place, finds the live card and object it names among the open chapters,
 * and writes the place into a request.
 */
#include "model/CardObjectPlace.h"

#include "model/Card.h"
#include "model/CardObject.h"
#include "model/Chapter.h"
#include "model/Requests.h"

CardObjectPlace CardObjectPlace::fromTexts(const QString &chapterUid, const QString &cardUid,
                                           const QString &objectUid)
{
    CardObjectPlace place;
    if (!ParseCompUID(cardUid, place.card) || !ParseCompUID(objectUid, place.object))
        return {};
    // `place` already holds the card and object here, so a bad chapter text returns a fresh, null
    // place.
    if (!chapterUid.isEmpty() && !ParseCompUID(chapterUid, place.chapter))
        return {};
    return place;
}

bool CardObjectPlace::resolve(const std::vector<std::unique_ptr<Chapter>> &chapters, Card *&cardFound,
                              CardObject *&objectFound) const
{
    cardFound = nullptr;
    objectFound = nullptr;
    if (isNull())
        return false;
    for (const auto &open : chapters) {
        if (!open || (!chapter.isNull() && open->GetUID() != chapter))
            continue;
        Card *found = open->FindCardByUID(card);
        if (!found || found->IsDeleted())
            continue;
        CardObject *live = found->FindObjectByUID(object, false);
        // A deleted card lets the search go on to the next chapter, but the first live card
        // settles it: if the object is gone there, no other chapter is tried.
        if (!live)
            return false;
        cardFound = found;
        objectFound = live;
        return true;
    }
    return false;
}

requests::ActivateCard CardObjectPlace::activateCardRequest() const
{
    return requests::ActivateCard{.cardUid = FormatCompUID(card), .ideaUid = FormatCompUID(object)};
}
