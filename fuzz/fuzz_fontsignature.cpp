// The font signature check over any bytes: it must not read past them.
#include "editor/FontSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy of exactly `size` bytes, so a read past them is caught.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HasDsigTable(bytes);
    return 0;
}
