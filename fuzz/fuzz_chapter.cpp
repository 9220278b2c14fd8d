// The chapter loader on any bytes: reading, the tree walks, UID renewal and
// writing back must never crash, hang or grow without bound.
#include "FuzzText.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "tests/support/TestModelServices.h"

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
    chapter.ChildCards(nullptr);
    const QString once = chapter.BuildText().text;
    chapter.RenewAllUIDs();
    Chapter again;
    again.ReadText(once);
    again.BuildText();
    return 0;
}
