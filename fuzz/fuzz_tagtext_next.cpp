#include "FuzzText.h"
#include "model/TagText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    qsizetype pos = 0, next = 0;
    QString tag, value;
    int steps = 0;
    while (XmlNextElement(text, pos, tag, value, next, (steps & 1) != 0)) {
        if (next <= pos || next > text.size())
            __builtin_trap(); // the walk must always move forward inside the text
        pos = next;
        ++steps;
    }
    qsizetype after = 0;
    XmlNextTagName(text, 0, after);
    return 0;
}
