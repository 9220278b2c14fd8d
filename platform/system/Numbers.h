#pragma once
// Locale-free number text for every stored format and request. The process
// locale never changes how a number is written or read here.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace platform::num {

// "%d", "%u" and "%f" (six decimals) in the C locale.
QString fromInt(std::int32_t value);
QString fromUInt(std::uint32_t value);
QString fromFloat(double value);

// Reads a decimal prefix: leading white space skipped, an optional sign, then
// digits up to the first non-digit, with no overflow test. The value wraps
// modulo 2^32, so every number written with "%u" or "%d" reads back as the same
// 32-bit value. Text without digits reads as 0. `digits`, when given, receives
// the number of digits read.
std::uint32_t parseUInt(QStringView text, int *digits = nullptr);
std::int32_t parseInt(QStringView text, int *digits = nullptr);

// Reads a floating-point prefix ("1.5", "-2e3", " 7") in the C locale. Text that
// is no number reads as 0; `ok`, when given, says whether any number was read.
double parseDouble(QStringView text, bool *ok = nullptr);

// Strict readers for values that are checked against a range: the whole text
// (white space around it aside) must be one number. An integer is refused
// when it does not fit in 64 bits ("99999999999999999999"); a real is refused
// when it is not finite ("nan", "inf", "1e999"). Nothing when refused.
std::optional<std::int64_t> parseWholeInt(QStringView text);
std::optional<double> parseWholeFinite(QStringView text);

} // namespace platform::num
