#include "FuzzText.h"
#include "model/TagText.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString text = fuzzText(data + 1, size - 1);
    // A capacity from the first byte, sometimes too small on purpose.
    const std::uint32_t capacity = std::uint32_t(text.size()) * 2 * (data[0] & 1) + (data[0] >> 1);
    std::vector<std::uint8_t> out(capacity);
    std::uint32_t count = 0;
    if (XmlDecodeBinary(out.data(), count, capacity, text) && count > capacity)
        __builtin_trap();
    // Encoding then decoding the input bytes gives them back.
    QString encoded;
    XmlEncodeBinary(data, std::uint32_t(size), encoded);
    if (xmlDecodeBinaryToBytes(encoded) != QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)))
        __builtin_trap();
    return 0;
}
