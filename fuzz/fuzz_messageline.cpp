/*
 * Runs any bytes through one reader and traps if the names from both feeds together pass the line
 * cap, or one is empty or too long.
 */
#include "platform/system/MessageLineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Fed in two pieces, as a connection may deliver them.
    platform::MessageLineReader reader;
    // Five bytes split into 2 and 3; a single byte makes the first feed empty.
    const std::size_t half = size / 2;
    QStringList names = reader.feed(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(half)));
    names += reader.feed(QByteArrayView(reinterpret_cast<const char *>(data) + half, qsizetype(size - half)));
    if (names.size() > platform::MessageLineReader::kMaxLines)
        __builtin_trap();
    for (const QString &name : names)
        if (name.isEmpty() || name.size() > platform::MessageLineReader::kMaxLineBytes)
            __builtin_trap();
    return 0;
}
