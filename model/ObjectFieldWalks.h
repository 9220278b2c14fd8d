#pragma once
// The walks over a field table (ObjectFields.h): record elements, canvas named
// data and result cells. Included by the kinds' sources and by Results.
#include "model/LoadReport.h"
#include "model/ObjectFields.h"
#include "model/RtfToPlainText.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Numbers.h"

#include <QStringList>
#include <QVariant>

#include <functional>

namespace fields {

// Appends the record elements of the fields in the file, in table order.
template <class Object>
void writeElements(const Object &object, Table<Object> table, QString &out)
{
    for (const Field<Object> &f : table) {
        if (!(f.where & InFile))
            continue;
        const QString tag = literal(f.tag);
        switch (f.kind) {
        case Kind::Int: XmlWriteInt(tag, object.*f.i32, out); break;
        case Kind::UInt: XmlWriteUInt(tag, object.*f.u32, out); break;
        case Kind::Flag: XmlWriteInt(tag, object.*f.flag ? 1 : 0, out); break;
        case Kind::Text: XmlWriteText(tag, object.*f.text, out); break;
        case Kind::UidPair:
            XmlWriteUInt(tag, (object.*f.uid).uid1, out);
            XmlWriteUInt(literal(f.tag2), (object.*f.uid).uid2, out);
            break;
        }
    }
}

// Reads one record element into its field, without marking; false when no
// field of the file has that tag. Numbers read as the record reader's do:
// no overflow test, text without digits 0.
template <class Object>
bool readElement(Object &object, Table<Object> table, QStringView tag, QStringView value, LoadReport *report)
{
    for (const Field<Object> &f : table) {
        if (!(f.where & InFile))
            continue;
        if (f.kind == Kind::UidPair) {
            if (sameTag(tag, f.tag))
                (object.*f.uid).uid1 = platform::num::parseUInt(value);
            else if (sameTag(tag, f.tag2))
                (object.*f.uid).uid2 = platform::num::parseUInt(value);
            else
                continue;
            return true;
        }
        if (!sameTag(tag, f.tag))
            continue;
        switch (f.kind) {
        case Kind::Int: {
            const std::int32_t read = platform::num::parseInt(value);
            // A damaged or hand-edited file must not carry a value past its range.
            object.*f.i32 = f.clamp ? f.clamp(read) : read;
            if (report && object.*f.i32 != read && !f.rangeNote.isEmpty())
                report->note(f.rangeNote.toString());
            break;
        }
        case Kind::UInt: object.*f.u32 = platform::num::parseUInt(value); break;
        case Kind::Flag: object.*f.flag = platform::num::parseInt(value) > 0; break;
        case Kind::Text: object.*f.text = xmlUnescaped(value); break; // written escaped
        case Kind::UidPair: break;
        }
        return true;
    }
    return false;
}

// Calls `each` for the canvas fields in their order on the canvas.
template <class Object, class Each>
void forCanvasFields(Table<Object> table, Each &&each)
{
    // The tables are a handful of rows, so finding each place afresh costs
    // less than keeping an index.
    for (int at = 0;; ++at) {
        const Field<Object> *found = nullptr;
        for (const Field<Object> &f : table)
            if ((f.where & InCanvasData) && f.canvasAt == at)
                found = &f;
        if (!found)
            return;
        each(*found);
    }
}

// Stores the canvas fields as named data on the current canvas object.
template <class Object>
void storeData(const Object &object, Table<Object> table, CMetaDraw &canvas)
{
    forCanvasFields(table, [&](const Field<Object> &f) {
        const QString name = literal(f.nameOnCanvas());
        switch (f.kind) {
        case Kind::Int: canvas.SetObjectData(name, object.*f.i32); break;
        case Kind::UInt: canvas.SetObjectData(name, std::int32_t(object.*f.u32)); break;
        case Kind::Flag: canvas.SetObjectData(name, object.*f.flag ? 1 : 0); break;
        case Kind::Text: canvas.SetObjectData(name, object.*f.text); break;
        case Kind::UidPair: canvas.SetObjectData(name, FormatCompUID(object.*f.uid)); break;
        }
    });
}

// Reads the canvas fields from the current canvas object's named data, without
// marking; a missing value reads as 0 or empty.
template <class Object>
void loadData(Object &object, Table<Object> table, CMetaDraw &canvas)
{
    forCanvasFields(table, [&](const Field<Object> &f) {
        const QVariant value = canvas.GetObjectData(literal(f.nameOnCanvas()));
        switch (f.kind) {
        case Kind::Int: object.*f.i32 = f.clamp ? f.clamp(value.toInt()) : value.toInt(); break;
        case Kind::UInt: object.*f.u32 = std::uint32_t(value.toInt()); break;
        case Kind::Flag: object.*f.flag = value.toInt() > 0; break;
        case Kind::Text: object.*f.text = value.toString(); break;
        case Kind::UidPair: ParseCompUID(value.toString(), object.*f.uid); break;
        }
    });
}

// The words Results uses for dates and intervals, which belong to that window.
struct ResultTexts
{
    std::function<QString(std::uint32_t seconds)> dateTime;
    std::function<QString(std::int32_t intervalIndex)> interval;
};

// Calls `each` (field, cell) for the result cells in their order.
template <class Object, class Each>
void forResultCells(Table<Object> table, Each &&each)
{
    for (int at = 0;; ++at) {
        const Field<Object> *found = nullptr;
        const ResultCell *cell = nullptr;
        for (const Field<Object> &f : table)
            for (const ResultCell &c : f.results)
                if (c.shown != Shown::None && c.at == at) {
                    found = &f;
                    cell = &c;
                }
        if (!found)
            return;
        each(*found, *cell);
    }
}

// Appends the object's result cells.
template <class Object>
void appendResultCells(const Object &object, Table<Object> table, const ResultTexts &texts, QStringList &cells)
{
    forResultCells(table, [&](const Field<Object> &f, const ResultCell &cell) {
        std::int64_t number = 0;
        switch (f.kind) {
        case Kind::Int: number = object.*f.i32; break;
        case Kind::UInt: number = object.*f.u32; break;
        case Kind::Flag: number = object.*f.flag ? 1 : 0; break;
        case Kind::Text:
        case Kind::UidPair: break;
        }
        switch (cell.shown) {
        case Shown::Number: cells << QString::number(number); break;
        case Shown::DateTime: cells << texts.dateTime(std::uint32_t(number)); break;
        case Shown::Interval: cells << texts.interval(std::int32_t(number)); break;
        case Shown::PlainText: cells << RtfToPlainText(f.text ? object.*f.text : QString()); break;
        case Shown::None: break;
        }
    });
}

// Appends the result cells of a row without such an object.
template <class Object>
void appendEmptyResultCells(Table<Object> table, QStringList &cells)
{
    forResultCells(table, [&](const Field<Object> &, const ResultCell &cell) { cells << cell.empty.toString(); });
}

} // namespace fields
