#include "tools/NumberField.h"

#include "platform/system/Numbers.h"

namespace numberfield {

std::optional<std::int64_t> Read(const Field &field, QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return field.emptyIsZero ? std::optional<std::int64_t>(0) : std::nullopt;
    if (field.minimum >= 0 && (t.front() == u'+' || t.front() == u'-'))
        return std::nullopt;
    const std::optional<std::int64_t> value = platform::num::parseWholeInt(t);
    if (!value || *value < field.minimum || *value > field.maximum)
        return std::nullopt;
    return value;
}

QString Refusal(const Field &field)
{
    QString text = QStringLiteral("\"%1\" takes a whole number from %2 to %3").arg(field.name).arg(field.minimum).arg(field.maximum);
    if (field.emptyIsZero)
        text += QStringLiteral(", or nothing for 0");
    return text + u'.';
}

} // namespace numberfield
