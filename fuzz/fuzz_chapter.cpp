// The chapter loader on any bytes: reading, the tree walks, UID renewal and
// writing back must never crash, hang or grow without bound.
#include "FuzzText.h"
#include "model/Card.h"
#include "model/Chapter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    Chapter chapter;
    chapter.ReadText(text);
    chapter.ComputeDepths();
    if (chapter.CardCount() > 0) {
        Card *higher = nullptr;
        chapter.NextCardAtDepth(chapter.CardAt(0), higher);
    }
    const QString once = chapter.BuildText();
    chapter.RenewAllUIDs();
    Chapter again;
    again.ReadText(once);
    again.BuildText();
    return 0;
}
