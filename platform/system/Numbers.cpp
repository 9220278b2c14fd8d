/*
 * Turns numbers into text and back without the process locale. Two kinds of reader share the white
 * space rule: the prefix readers stop at the first character that does not fit and fall back to 0,
 * while the strict ones go through parseWhole, which trims, checks the characters and gives
 * nothing unless the whole text was used.
 */
#include "platform/system/Numbers.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace platform::num {

QString fromInt(std::int32_t value) { return QString::number(value); }

QString fromUInt(std::uint32_t value) { return QString::number(value); }

QString fromFloat(double value)
{
    // QString::number ignores the locale; "%f" of a non-finite value prints
    // "nan"/"inf" as the C runtime does.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    return QString::number(value, 'f', 6);
}

static bool isSpace(QChar c)
{
    // The space and the control characters from tab to CR, as in the C locale; a no-break space is
    // not skipped.
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

std::uint32_t parseUInt(QStringView text, int *digits)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint32_t value = 0;
    // Counted apart from the value, so a caller can tell "0" from text without digits.
    int count = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        // Unsigned arithmetic wraps by definition: "4294967297" reads as 1.
        value = value * 10u + std::uint32_t(text[i].unicode() - u'0');
        ++i;
        ++count;
    }
    if (digits)
        *digits = count;
    // "-1" reads 1 and becomes 0 - 1 = 4294967295, which parseInt casts back to -1.
    return negative ? std::uint32_t(0u - value) : value;
}

std::int32_t parseInt(QStringView text, int *digits)
{
    return static_cast<std::int32_t>(parseUInt(text, digits));
}

double parseDouble(QStringView text, bool *ok)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    // This filter only bounds the candidate text; from_chars then decides how much of it is a
    // number, so "1.5-3" is copied whole but reads as 1.5. The letters of "nan" and "inf" are let
    // through here.
    std::string ascii;
    // Only the characters a number can hold; stop at the first other one.
    for (qsizetype j = i; j < n && ascii.size() < 400; ++j) {
        const char16_t u = text[j].unicode();
        if ((u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E'
            || u == 'n' || u == 'a' || u == 'i' || u == 'f' || u == 'N' || u == 'I' || u == 'F')
            ascii.push_back(char(u));
        else
            break;
    }
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    // from_chars takes a leading minus but no plus.
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    const bool read = result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
    // Out of range is not a success here: "1e999" leaves `ok` false.
    if (ok)
        *ok = result.ec == std::errc();
    if (!read)
        return 0;
    return value;
}

static QStringView trimmed(QStringView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isSpace(text[from]))
        ++from;
    while (to > from && isSpace(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The text as ASCII when every character is one a number may hold.
static std::optional<std::string> numberAscii(QStringView text, const char *allowed)
{
    if (text.isEmpty() || text.size() > 400)
        return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The range test comes first because isdigit is defined only for values that fit an
        // unsigned char.
        if (u >= 0x80 || !(std::isdigit(int(u)) || std::strchr(allowed, int(u))))
            return std::nullopt;
        ascii.push_back(char(u));
    }
    return ascii;
}

// The whole text as one number of type T: only the characters a number may
// hold, a leading "+" allowed, nothing left over, no overflow.
template <typename T, typename... Format>
static std::optional<T> parseWhole(QStringView text, const char *allowed, Format... format)
{
    const std::optional<std::string> ascii = numberAscii(trimmed(text), allowed);
    if (!ascii)
        return std::nullopt;
    const char *first = ascii->data();
    const char *last = first + ascii->size();
    // There is a first character to look at, since numberAscii refuses empty text.
    if (*first == '+')
        ++first;
    T value = 0;
    const auto result = std::from_chars(first, last, value, format...);
    // The end must be reached as well: "1-2" has only allowed characters, but reading stops at the
    // minus, so it is refused.
    if (result.ec != std::errc() || result.ptr != last)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseWholeInt(QStringView text) { return parseWhole<std::int64_t>(text, "+-"); }

std::optional<double> parseWholeFinite(QStringView text)
{
    // No letters but the exponent's: "nan" and "inf" never get as far.
    const std::optional<double> value = parseWhole<double>(text, "+-.eE", std::chars_format::general);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace platform::num
