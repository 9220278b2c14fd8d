#pragma once
// A selection's format record says in its mask what every run of the
// selection agrees on: the record starts as the first run's, and each later
// run clears the bit of every field it differs on. The character and the
// paragraph formats name their compared fields in a table of these.
#include <cstdint>
#include <tuple>

namespace platform::richedit {

// A field of a format record and the mask bit that stands for it.
template <class Record, class Field>
struct MaskedField
{
    Field Record::*field;
    std::uint32_t bit;
};
template <class Record, class Field>
MaskedField(Field Record::*, std::uint32_t) -> MaskedField<Record, Field>;

// Clears from `all.dwMask` the bit of each field of `fields` (a tuple of
// MaskedField) on which `one` differs from `all`.
template <class Record, class Fields>
void keepAgreedBits(Record &all, const Record &one, const Fields &fields)
{
    std::apply(
        [&](const auto &...f) { ((all.*f.field == one.*f.field ? void() : void(all.dwMask &= ~f.bit)), ...); },
        fields);
}

} // namespace platform::richedit
