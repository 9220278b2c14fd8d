/*
 * Checks typed text against a Field's limits and words the refusal. Read decides without showing
 * anything; Ask repeats prompt, Read and Refuse until a number passes or the learner gives up.
 */
#include "tools/NumberField.h"

#include "platform/system/Numbers.h"
#include "platform/system/UiServices.h"

namespace numberfield {

std::optional<std::int64_t> Read(const Field &field, QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return field.emptyIsZero ? std::optional<std::int64_t>(0) : std::nullopt;
    // With a minimum of 0, even "+5" and "-0" are refused here, before parsing.
    if (field.minimum >= 0 && (t.front() == u'+' || t.front() == u'-'))
        return std::nullopt;
    const std::optional<std::int64_t> value = platform::num::parseWholeInt(t);
    if (!value || *value < field.minimum || *value > field.maximum)
        return std::nullopt;
    // Negative multiples pass too: with step 7, -14 leaves remainder 0 and -15 leaves -1. A step
    // of 0 or 1 skips the division.
    if (field.step > 1 && *value % field.step != 0)
        return std::nullopt;
    return value;
}

QString Refusal(const Field &field)
{
    const QString what = field.step > 1 ? QStringLiteral("a multiple of %1").arg(field.step)
                                        : QStringLiteral("a whole number");
    QString text = QStringLiteral("\"%1\" takes %2 from %3 to %4").arg(field.name, what).arg(field.minimum).arg(field.maximum);
    if (field.emptyIsZero)
        text += QStringLiteral(", or nothing for 0");
    return text + u'.';
}

void Refuse(const Field &field)
{
    platform::ui().messageBox(Refusal(field), QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

std::optional<std::int64_t> Ask(const Field &field, const QString &title, const QString &prompt)
{
    QString typed;
    for (;;) {
        const std::optional<QString> answer = platform::ui().promptText(title, prompt, typed);
        // Tested before Read, so a blank answer cancels even when emptyIsZero is set; zero must be
        // typed.
        if (!answer || answer->trimmed().isEmpty())
            return std::nullopt;
        if (const std::optional<std::int64_t> value = Read(field, *answer))
            return value;
        Refuse(field);
        // Puts the refused text back into the next prompt.
        typed = *answer;
    }
}

} // namespace numberfield
