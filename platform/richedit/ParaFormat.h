#pragma once
// The paragraph format record of the rich-edit control, for the fields the
// program uses. Indents are in twips: the first line starts at dxStartIndent,
// the other lines dxOffset further right.
#include <cstdint>

namespace platform {

struct ParaFormat
{
    std::uint32_t dwMask = 0;
    std::uint16_t wNumbering = 0;
    std::int32_t dxStartIndent = 0;
    std::int32_t dxOffset = 0;
    std::uint16_t wAlignment = 0;
};

constexpr std::uint32_t PFM_STARTINDENT = 0x01;
constexpr std::uint32_t PFM_OFFSET = 0x04;
constexpr std::uint32_t PFM_ALIGNMENT = 0x08;
constexpr std::uint32_t PFM_NUMBERING = 0x20;
constexpr std::uint16_t PFA_LEFT = 1;
constexpr std::uint16_t PFA_RIGHT = 2;
constexpr std::uint16_t PFA_CENTER = 3;
constexpr std::uint16_t PFN_BULLET = 1;
constexpr std::uint16_t PFN_ARABIC = 2;
constexpr std::uint16_t PFN_LCLETTER = 3;
constexpr std::uint16_t PFN_UCLETTER = 4;
constexpr std::uint16_t PFN_LCROMAN = 5;
constexpr std::uint16_t PFN_UCROMAN = 6;

} // namespace platform
