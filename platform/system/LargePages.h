#pragma once
// Large pages for a large buffer that is written whole and kept: a text of a
// hundred megabytes read into 4 KB pages meets a translation miss every 4 KB
// it is copied into or read, and in a virtual machine each miss walks the
// host's tables too. How fast such a buffer is then depends on where its
// pages land; in 2 MB pages the misses are 512 times fewer.
#include <cstddef>

namespace platform {

// Asks the system to back the whole 2 MB pages inside [data, data + bytes)
// with large pages (transparent huge pages where the system offers them on
// request). Only a hint: nothing is moved or written, the memory stays the
// caller's, and where the system has no such pages nothing happens. Smaller
// buffers are left alone.
void adviseLargePages(void *data, std::size_t bytes);

} // namespace platform
