#include "FuzzText.h"
#include "model/TagText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the tag's length, the rest is the text.
    const std::size_t tagLength = data[0] % 8;
    const QString all = fuzzText(data + 1, size - 1);
    const QString tag = all.left(qsizetype(tagLength));
    const QString text = all.mid(qsizetype(tagLength));
    for (qsizetype start : {qsizetype(-1), qsizetype(0), text.size() / 2, text.size(), text.size() + 1})
        XmlGetElement(text, tag, start, (data[0] & 0x80) != 0);
    return 0;
}
