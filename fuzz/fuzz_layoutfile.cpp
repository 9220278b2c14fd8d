// The layout file's reader over any text: it must not crash or hang, must
// keep its limits, and what it read must write and read back the same.
#include "FuzzText.h"
#include "controller/LayoutFileText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LayoutContents read;
    if (!read.fromText(fuzzText(data, size)))
        return 0;
    if (read.chapterPaths.size() > LayoutContents::kMaxChapters ||
        read.openCards.size() > LayoutContents::kMaxOpenCards ||
        read.docking.size() > LayoutContents::kMaxDockingBytes ||
        read.expandedKeys().size() > LayoutContents::kMaxExpandedItems)
        std::abort();
    const QString written = read.ToText();
    LayoutContents again;
    if (!again.fromText(written) || again.ToText() != written)
        std::abort();
    return 0;
}
