#pragma once
// Requests name windows by an integer id, never by a memory address: a window
// closed before its request runs is then simply not found, instead of a
// dangling pointer. Ids are handed out once and never reused. UI thread only.
#include <QObject>
#include <cstdint>

namespace platform {

class WindowIds
{
public:
    // The id of `window`, given on first asking and the same ever after; 0
    // for null.
    static std::uint32_t idOf(QObject *window);
    // The live window of that id; null for 0, an unknown id or a window that
    // has been destroyed.
    static QObject *find(std::uint32_t id);
};

} // namespace platform
