#include "setup/InstallManifest.h"

#include <QByteArray>

// Whatever a manifest holds, the reader gives entries the uninstaller may
// act on (paths inside the install folder only), and what it read it
// writes back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    InstallManifest manifest;
    if (InstallManifest::Parse(bytes, manifest) != InstallManifest::Status::Read)
        return 0;
    if (int(manifest.Entries().size()) > InstallManifest::kMaxEntries)
        __builtin_trap();
    for (const InstallManifest::Entry &entry : manifest.Entries())
        if (!InstallManifest::isRecordablePath(entry.path) || entry.size < 0)
            __builtin_trap();
    for (const InstallManifest::Entry &entry : manifest.pending())
        if (!InstallManifest::isRecordablePath(entry.path) || entry.size < 0 || entry.folder)
            __builtin_trap();
    if (manifest.toBytes() != bytes)
        __builtin_trap();
    return 0;
}
