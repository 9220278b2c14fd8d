// The Symbols.dat reader over any bytes: it must not crash, hang or ask for
// more than the input can hold, and what it read must write and read back
// the same.
#include "editor/CMathSymbolsInfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<MathSymbol> read;
    if (CMathSymbolsInfo::Read(bytes, read) != CMathSymbolsInfo::ReadResult::Read) {
        if (!read.empty())
            std::abort();
        return 0;
    }
    if (read.size() > CMathSymbolsInfo::kMaxSymbols)
        std::abort();
    const QByteArray written = CMathSymbolsInfo::Write(read);
    std::vector<MathSymbol> again;
    if (CMathSymbolsInfo::Read(written, again) != CMathSymbolsInfo::ReadResult::Read || again != read)
        std::abort();
    return 0;
}
