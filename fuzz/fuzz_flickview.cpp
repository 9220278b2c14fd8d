// The tutorial player's command line: any argument list goes through the
// switch parser into the player's fields and its placement, which always
// gives a maximised window or a rectangle of sensible size.
#include "FuzzText.h"
#include "player/FlickviewOptions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes are the work area; the rest are the arguments,
    // one to a line.
    const QSize work((data[0] << 4) | (data[1] & 0x0f), (data[2] << 4) | (data[3] & 0x0f));
    const QStringList arguments = fuzzText(data + 4, size - 4).split(u'\n');

    const FlickviewOptions options = FlickviewOptions::fromArguments(arguments);
    const FlickviewPlacement placement = placementFor(options, work);
    if (!placement.maximised &&
        (placement.rect.width() <= 0 || placement.rect.height() <= 0 || placement.rect.width() > (1 << 16) ||
         placement.rect.height() > (1 << 16)))
        std::abort();
    if (options.defaultPlacement &&
        (options.left != 0 || options.top != 0 || options.right != 1024 || options.bottom != 768))
        std::abort();
    return 0;
}
