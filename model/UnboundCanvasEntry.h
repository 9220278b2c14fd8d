#pragma once
// One canvas object that a synchronisation found without its card object:
// what adoption needs to know of it without walking the canvas again.
#include <QString>
#include <cstdint>

struct UnboundCanvasEntry
{
    std::int32_t handle = 0;   // canvas handle
    std::int32_t position = 0; // position number in the drawing order
    QString tag;               // tag name (a UID text, or empty)
    std::int16_t type = 0;     // canvas object type
    QString typeName;          // its named data "Type"
    QString parent;            // its named data "Parent" (a UID text)
};
