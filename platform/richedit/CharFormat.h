#pragma once
// The character format record the program exchanges with its rich-edit
// control, with the mask and effect bits of the Rich Edit interface. A bit
// set in dwMask means the field is given (on write) or agrees over the whole
// selection (on read).
#include "platform/system/ColorRef.h"

#include <QString>
#include <cstdint>

namespace platform {

struct CharFormat
{
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    std::int32_t yHeight = 0; // twips
    std::int32_t yOffset = 0; // twips, + raised
    COLORREF crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    QString szFaceName; // at most 31 characters
};

constexpr std::uint32_t CFM_BOLD = 0x00000001;
constexpr std::uint32_t CFM_ITALIC = 0x00000002;
constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
constexpr std::uint32_t CFM_STRIKEOUT = 0x00000008;
constexpr std::uint32_t CFM_CHARSET = 0x08000000;
constexpr std::uint32_t CFM_OFFSET = 0x10000000;
constexpr std::uint32_t CFM_FACE = 0x20000000;
constexpr std::uint32_t CFM_COLOR = 0x40000000;
constexpr std::uint32_t CFM_SIZE = 0x80000000;
constexpr std::uint32_t CFE_BOLD = 0x0001;
constexpr std::uint32_t CFE_ITALIC = 0x0002;
constexpr std::uint32_t CFE_UNDERLINE = 0x0004;
constexpr std::uint32_t CFE_STRIKEOUT = 0x0008;
constexpr std::uint32_t CFE_AUTOCOLOR = 0x40000000;
// What the program reads: size, colour, face, bold, italic, underline.
constexpr std::uint32_t kCharReadMask = 0xE0000007;
constexpr int kMaxFaceLength = 31;

} // namespace platform
