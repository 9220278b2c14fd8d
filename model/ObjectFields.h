#pragma once
// The stored fields of a kind of card object, listed once: each row gives the
// record tag, the kind of value, the initial value, the range, where the field
// goes (the "<O>" record, the canvas named data, the Results columns) and the
// member that holds it. Writing, reading, storing on the canvas, loading from
// it, the initial values and the result cells all walk the same rows, so a
// field added to a table reaches every one of them, and a field left out of
// one of them says so in its row.
//
// The order of the rows is the order of the record's elements. The canvas
// keeps named data in the order first set, and stored drawings hold that
// order, so each row on the canvas names its own place there.
//
// What a row cannot say (a value worked out at construction, a kind's rule
// for whether canvas data was found) stays in the kind's own code, with a
// word in the table.
//
// The walkers are in ObjectFieldWalks.h, for the kinds' own sources.
#include "model/CompUID.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace fields {

enum class Kind : std::uint8_t {
    Int,     // int32, "%d"
    UInt,    // uint32, "%u"; an int32 on the canvas, bit for bit
    Flag,    // "1" or "0"; any number above 0 reads as set
    Text,    // escaped in the record, unescaped when read
    UidPair, // two "%u" elements in the record (tag, tag2), one UID text on the canvas
};

// Where a field goes.
enum Where : unsigned {
    InFile = 1u,       // the object record
    InCanvasData = 2u, // named data on canvas handle 1
    InResults = 4u,    // cells of Results and Operations
};

// How a result cell shows its field.
enum class Shown : std::uint8_t {
    None,
    Number,        // decimal
    DateTime,      // seconds since 1970 as Results writes dates
    Interval,      // an interval index as the length of that interval
    PlainText,     // rich text as its plain text
};

struct ResultCell
{
    Shown shown = Shown::None;
    int at = 0;           // place among the kind's result cells
    QStringView empty;    // the cell when the row has no such object
};

template <class Object>
struct Field
{
    QStringView tag; // the record element; a UID pair's first one
    Kind kind = Kind::Int;
    unsigned where = InFile;
    // The member, by kind.
    std::int32_t Object::*i32 = nullptr;
    std::uint32_t Object::*u32 = nullptr;
    bool Object::*flag = nullptr;
    QString Object::*text = nullptr;
    CompUID Object::*uid = nullptr;
    QStringView tag2 = {}; // a UID pair's second element
    // The value a new object starts with (numbers and flags; texts start
    // empty and UID pairs at 0, 0).
    std::int64_t initial = 0;
    // The range of an Int: every value that comes in (record, canvas, setter)
    // goes through it; a record's value it changed is noted with `rangeNote`.
    int (*clamp)(int) = nullptr;
    QStringView rangeNote = {};
    // On the canvas: the name (the tag when empty) and the place among the
    // kind's named data, after "Type".
    QStringView canvasName = {};
    int canvasAt = 0;
    // In Results: up to two cells.
    ResultCell results[2] = {};

    QStringView nameOnCanvas() const { return canvasName.isEmpty() ? tag : canvasName; }
};

template <class Object>
using Table = std::span<const Field<Object>>;

// The element and data names as QString without a copy: the rows point at
// string literals, which live as long as the program.
inline QString literal(QStringView view)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(view.utf16()), view.size());
}

// A table is well formed when each member is named by its kind, a UID pair
// has both tags, and the canvas and result places run 0, 1, 2... without a
// gap or a repeat. The kinds check their tables with static_assert. (Only an
// Int has a range; a function's address cannot be tested here.)
template <class Object, std::size_t N>
constexpr bool wellFormed(const Field<Object> (&table)[N])
{
    int onCanvas = 0, cells = 0;
    for (const Field<Object> &f : table) {
        const int members = (f.i32 != nullptr) + (f.u32 != nullptr) + (f.flag != nullptr) + (f.text != nullptr)
            + (f.uid != nullptr);
        if (members != 1 || f.tag.isEmpty())
            return false;
        switch (f.kind) {
        case Kind::Int: if (!f.i32) return false; break;
        case Kind::UInt: if (!f.u32) return false; break;
        case Kind::Flag: if (!f.flag) return false; break;
        case Kind::Text: if (!f.text) return false; break;
        case Kind::UidPair: if (!f.uid || f.tag2.isEmpty()) return false; break;
        }
        onCanvas += (f.where & InCanvasData) ? 1 : 0;
        for (const ResultCell &cell : f.results)
            cells += cell.shown != Shown::None ? 1 : 0;
        if (((f.where & InResults) != 0) != (f.results[0].shown != Shown::None))
            return false;
    }
    for (int at = 0; at < onCanvas; ++at) {
        int found = 0;
        for (const Field<Object> &f : table)
            found += (f.where & InCanvasData) && f.canvasAt == at ? 1 : 0;
        if (found != 1)
            return false;
    }
    for (int at = 0; at < cells; ++at) {
        int found = 0;
        for (const Field<Object> &f : table)
            for (const ResultCell &cell : f.results)
                found += cell.shown != Shown::None && cell.at == at ? 1 : 0;
        if (found != 1)
            return false;
    }
    return true;
}

// Gives every field its initial value; marks nothing.
template <class Object>
void setInitial(Object &object, Table<Object> table)
{
    for (const Field<Object> &f : table) {
        switch (f.kind) {
        case Kind::Int: object.*f.i32 = std::int32_t(f.initial); break;
        case Kind::UInt: object.*f.u32 = std::uint32_t(f.initial); break;
        case Kind::Flag: object.*f.flag = f.initial != 0; break;
        case Kind::Text: (object.*f.text).clear(); break;
        case Kind::UidPair: object.*f.uid = CompUID{}; break;
        }
    }
}

// `value` brought into the range of the Int field `member` (unchanged when
// the field has none).
template <class Object>
std::int32_t clamped(Table<Object> table, std::int32_t Object::*member, std::int32_t value)
{
    for (const Field<Object> &f : table)
        if (f.i32 == member)
            return f.clamp ? f.clamp(value) : value;
    return value;
}

} // namespace fields
