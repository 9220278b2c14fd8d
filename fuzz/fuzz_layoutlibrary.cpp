// The reader of the Layout Library's new-layouts file on any bytes: it must
// never crash, hang or grow without bound, every path it gives is a whole
// one, and the paths written again as the program writes them read back the
// same, with nothing torn or skipped.
#include "model/TagText.h"
#include "tools/LayoutLibraryEntries.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(layoutlibrary::kMaxEntriesBytes))
        return 0; // the file reader refuses these before reading
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const layoutlibrary::Entries entries = layoutlibrary::readEntries(bytes);
    if (entries.paths.size() > qsizetype(size / 10) + 1)
        std::abort(); // no element is shorter than "<a>x</a>" in two bytes a unit
    QString text;
    for (const QString &path : entries.paths) {
        if (path.isEmpty())
            std::abort();
        XmlWriteText(QStringLiteral("NewLLFilename"), path, text);
    }
    const QByteArray again(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const layoutlibrary::Entries read = layoutlibrary::readEntries(again);
    if (read.paths != entries.paths || read.torn || read.skipped != 0)
        std::abort();
    return 0;
}
