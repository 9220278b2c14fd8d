// The WAV header check over any bytes: it must not read past them nor loop
// on chunk sizes.
#include "editor/WaveFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (wavefile::isRiffWave(bytes) && (size < 12 || !bytes.startsWith("RIFF")))
        std::abort();
    return 0;
}
