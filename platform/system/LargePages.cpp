/*
 * Trims a buffer to the whole 2 MB pages inside it and passes that range to madvise.
 */
#include "platform/system/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

void adviseLargePages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    if (!data || bytes < 2 * kLarge || begin > UINTPTR_MAX - bytes)
        return;
    // The start is rounded up and the end down, so the advice stays inside the buffer: 3 MB to 9
    // MB becomes 4 MB to 8 MB.
    const std::uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLarge - 1);
    if (first < last) // a refusal (no such pages here) changes nothing
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace platform
