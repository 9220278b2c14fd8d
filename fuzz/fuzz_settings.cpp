// The settings reader over any text: it must not crash or hang, must keep its
// clamps, and what it read must write and read back to the same text.
#include "FuzzText.h"
#include "controller/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    SettingsFile::IsComplete(text);
    ProgramSettings read;
    SettingsFile::Read(text, read);
    if (read.stats.inactivityLimit < 30 || read.data.tStandardBackupInMins < 1 ||
        read.data.ResizableEdgeToEditTextTF || read.recentFiles.size() > SettingsFile::kMaxRecentFiles)
        std::abort();
    const QString written = SettingsFile::Write(read);
    if (!SettingsFile::IsComplete(written))
        std::abort();
    ProgramSettings again;
    SettingsFile::Read(written, again);
    if (SettingsFile::Write(again) != written)
        std::abort();
    return 0;
}
