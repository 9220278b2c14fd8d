/*
 * Feeds arbitrary text to XmlUnescape and traps when the output outgrows the input or fails an
 * escape and unescape round trip, whatever XmlUnescape returned.
 */
#include "FuzzText.h"
#include "model/TagText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    QString out;
    const bool ok = XmlUnescape(text, out);
    if (out.size() > text.size())
        __builtin_trap();
    // Whatever came out escapes and unescapes back to itself.
    QString escaped, back;
    XmlEscape(out, escaped);
    if (!XmlUnescape(escaped, back) || back != out)
        __builtin_trap();
    (void)ok;
    return 0;
}
