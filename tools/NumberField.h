#pragma once
// A whole number typed into a dialog's box, read against the range that box
// takes. Text that is no whole number, or a number out of the range, is
// refused with a message that names the box and its range: it is never read
// as some other value (0, or the number without its sign). A refused number
// keeps its dialog or prompt open on it, so the learner can put it right;
// nothing is changed until a number is taken.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace numberfield {

struct Field
{
    QString name; // the box's label, as the learner sees it
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    bool emptyIsZero = false; // an empty box means 0
    std::int64_t step = 1;    // only multiples of it are taken
};

// The number `text` holds when `field` takes it; nothing otherwise. White
// space around the number is allowed; a sign only where the range has
// negative numbers.
std::optional<std::int64_t> Read(const Field &field, QStringView text);
// What the refusal says: "\"Days\" takes a whole number from -49710 to 49710."
QString Refusal(const Field &field);
// The refusal, in a warning box.
void Refuse(const Field &field);
// Asks for the number in a one-line prompt until `field` takes the answer,
// each refused answer told by Refuse and offered again to be put right.
// Nothing when the learner cancels or leaves the prompt empty.
std::optional<std::int64_t> Ask(const Field &field, const QString &title, const QString &prompt);

} // namespace numberfield
