#pragma once
// The card objects whose stored fields are one field table (ObjectFields.h):
// their record elements and their canvas named data are the walks over
// `Object::fieldTable()`, so each kind lists its fields in the table alone.
// The walks are instantiated once, in TabledObject.cpp, for each such kind.
#include "model/CardObject.h"

#include <utility>

template <class Object>
class TabledObject : public CardObject
{
protected:
    explicit TabledObject(int kind) : CardObject(kind) {}

    void writeOwnElements(QString &out) const override;
    void ReadElement(QStringView tag, QStringView value, LoadReport *report) override;
    void storeOwnData(CMetaDraw &canvas) const override;
    // Loads every canvas field, then asks the kind whether the data was its.
    bool loadOwnData(CMetaDraw &canvas) override;

    // Whether the named data just loaded is this kind's; the kind's own
    // fields are already set from it.
    virtual bool loadedDataIsOwn() const = 0;

    // Stores a field's new value and marks the object modified, so that no
    // change is lost at exit: each one-field setter of the kinds is this.
    template <class Value>
    void setStored(Value &field, Value value)
    {
        field = std::move(value);
        SetModified(true);
    }

private:
    const Object &self() const { return static_cast<const Object &>(*this); }
    Object &self() { return static_cast<Object &>(*this); }
};
