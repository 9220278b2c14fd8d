/*
 * Reads field texts strictly and describes requests that cannot be accepted. The codecs return an
 * empty optional for unusable text, so a bad number is not mistaken for 0. A Refusal carries the
 * reason with the type, field and value, and describe turns it into a log line.
 */
#include "model/Requests.h"

#include "platform/system/Numbers.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace requests {

QString Refusal::describe() const
{
    switch (reason) {
    case Reason::NotARequest: return QStringLiteral("request refused: the text holds no request");
    case Reason::UnknownType: return QStringLiteral("request refused: unknown type \"%1\"").arg(type);
    case Reason::MissingField: return QStringLiteral("request refused: %1 lacks its field %2").arg(type, field);
    case Reason::BadField:
        // The three-argument arg() substitutes in one pass, so a "%1" inside the value stays as it
        // is. Long values are cut to 40 characters.
        return QStringLiteral("request refused: %1 has an unreadable %2 \"%3\"").arg(type, field, value.left(40));
    }
    return QString();
}

void logRefusal(const Refusal &refusal) { qWarning().noquote() << refusal.describe(); }

std::optional<std::int32_t> IntCodec::read(const QString &text)
{
    const std::optional<std::int64_t> value = platform::num::parseWholeInt(text);
    using Limits = std::numeric_limits<std::int32_t>;
    // Checking in 64 bits refuses 2147483648 instead of letting the cast wrap it.
    if (!value || *value < Limits::min() || *value > Limits::max())
        return std::nullopt;
    return std::int32_t(*value);
}

std::optional<double> RealCodec::read(const QString &text) { return platform::num::parseWholeFinite(text); }

void PositionCodec::write(Request &out, const QString &tag, double value)
{
    // 12.0 is written as an integer and 12.5 as a real. The range test guards the cast below;
    // infinity and NaN also fall through to Real.
    const bool whole =
        std::trunc(value) == value && std::abs(value) <= double(std::numeric_limits<std::int32_t>::max());
    if (whole)
        out.Int(tag, std::int32_t(value));
    else
        out.Real(tag, value);
}

Refusal refuseType(const RequestReader &reader)
{
    // An empty type followed by fields still counts as an unknown type.
    if (reader.Type().isEmpty() && reader.Count() == 0)
        return Refusal{Refusal::Reason::NotARequest, {}, {}, {}};
    return Refusal{Refusal::Reason::UnknownType, reader.Type(), {}, {}};
}

namespace detail {

Refusal refusal(Refusal::Reason reason, const RequestReader &r, const char16_t *tag, const QString &value)
{
    return Refusal{reason, r.Type(), tagOf(tag), value};
}

} // namespace detail

} // namespace requests
