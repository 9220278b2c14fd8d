// The settings reader over any text: it must not crash or hang, must leave
// every key within its range, and the settings it read must write and read
// back to the same values.
#include "FuzzText.h"
#include "controller/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    SettingsFile::IsComplete(text);
    ProgramSettings read;
    QStringList corrected;
    SettingsFile::Read(text, read, &corrected);
    if (!SettingsFile::outOfRange(read).isEmpty() || corrected.removeDuplicates() != 0
        || read.data.ResizableEdgeToEditTextTF || read.recentFiles.size() > SettingsFile::kMaxRecentFiles)
        std::abort();
    const QString written = SettingsFile::Write(read);
    if (!SettingsFile::IsComplete(written))
        std::abort();
    ProgramSettings again;
    QStringList none;
    SettingsFile::Read(written, again, &none);
    ProgramSettings expected = read;
    expected.version = ProgramSettings::kVersion;
    if (!(again == expected) || !none.isEmpty() || SettingsFile::Write(again) != written)
        std::abort();
    return 0;
}
