// Idea texts come from chapter files of any origin. The conversion must end on
// any text, and on short texts it must agree with the step-by-step form.
#include "model/RtfToPlainText.h"
#include "tests/model/RtfToPlainTextReference.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One byte per code unit keeps braces and backslashes dense in the input.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString plain = RtfToPlainText(text);
    // Output grows only where a control word eats the blank that leads the
    // stand-in of an escaped backslash: at most 11 units per input unit.
    if (plain.size() > 11 * text.size())
        std::abort();
    if (size <= 2048 && plain != testref::referenceRtfToPlain(text))
        std::abort();
    return 0;
}
