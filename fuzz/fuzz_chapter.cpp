// The chapter loader on any bytes: reading, the tree walks, moving and
// reordering cards, UID renewal and writing back must never crash, hang or
// grow without bound.
#include "FuzzText.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "tests/support/TestModelServices.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TestModelServices services;
    static const ModelServices installed = ModelServices::Install(services.All());
    const QString text = fuzzText(data, size);
    Chapter chapter;
    chapter.ReadText(text);
    chapter.ComputeDepths();
    if (chapter.CardCount() > 0) {
        Card *higher = nullptr;
        chapter.NextCardAtDepth(chapter.CardAt(0), higher);
    }
    chapter.childCards(nullptr);
    if (chapter.CardCount() > 1) {
        chapter.moveCard(chapter.CardAt(chapter.CardCount() - 1), chapter.CardAt(0), 1);
        std::vector<Card *> live;
        for (Card *card : chapter.Cards()) {
            if (!card->IsDeleted())
                live.push_back(card);
        }
        std::reverse(live.begin(), live.end());
        chapter.reorderCards(live);
    }
    const QString once = chapter.buildText().text;
    chapter.RenewAllUIDs();
    Chapter again;
    again.ReadText(once);
    again.buildText();
    return 0;
}
