// The docking layout stream arrives from "DSLLatest.dsl" and from the docking
// bytes of layout files of any origin: the reader must refuse what it cannot
// read with a reason, and what it accepts must write and read back equal.
#include "platform/docking/DockLayoutStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace platform;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DockLayoutReader reader;
    const auto layout = reader.read(bytes);
    if (!layout) {
        if (reader.errorString().isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const QByteArray written = writeDockLayout(*layout);
    const auto again = reader.read(written);
    if (!again || !(*again == *layout))
        std::abort(); // what we write we read back unchanged
    if (writeDockLayout(*again) != written)
        std::abort();
    return 0;
}
