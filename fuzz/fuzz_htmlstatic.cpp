// The HTML label shows tips and texts that come from files: the markup walk,
// the word wrapper and the colour texts must end on any input, stay within
// the client's numbers and never produce more pieces than there is text.
#include "setup/CHtmlColor.h"
#include "setup/HtmlLayout.h"

#include "FuzzText.h"

#include <cstdlib>

namespace {

// Widths that depend on the font, so that size and style changes matter.
class Measurer final : public HtmlTextMeasurer
{
public:
    HtmlFontMetrics Metrics(const HtmlFont &font) override
    {
        const int em = std::max(1, std::abs(font.height));
        return {em + em / 4, em, em / 4};
    }
    int Width(const HtmlFont &font, const QString &text) override
    {
        const int em = std::max(1, std::abs(font.height));
        return int(text.size()) * (em / 2 + (font.weight > 400 ? 1 : 0));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    Measurer measurer;
    HtmlLayoutParams params;
    params.client = QRect(0, 0, 320, 240);
    params.leftMargin = 10;
    params.rightMargin = 20;
    const HtmlLayout layout = layOutHtml(text, params, measurer);
    if (layout.pieces.size() > text.size() + 1 || layout.links.size() > text.size())
        std::abort();
    for (const HtmlTextPiece &piece : layout.pieces)
        if (std::abs(piece.font.height) > kHtmlMaxPixels)
            std::abort();
    CHtmlColor colour(text);
    if (colour.GetColor() > 0xFFFFFF)
        std::abort();
    return 0;
}
