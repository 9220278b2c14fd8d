#pragma once
// Lookups over a card's objects and a canvas's objects, built once per walk
// so that the card's canvas operations stay linear in the size of the card
// and the drawing; and the scope guards those operations share.
#include "model/Card.h"
#include "model/CardObject.h"
#include "platform/canvas/CMetaDraw.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace cardindex {

// Inserts unless the key is there already: the first entry wins.
template <typename K, typename V, typename KeyArg, typename ValueArg>
inline void insertFirst(QHash<K, V> &hash, const KeyArg &key, const ValueArg &value)
{
    if (!hash.contains(K(key)))
        hash.insert(K(key), V(value));
}

// Puts one setting of the canvas back as it found it, on every exit.
template <int (platform::CMetaDraw::*Get)() const, void (platform::CMetaDraw::*Set)(int)>
class KeepCanvasSetting
{
public:
    explicit KeepCanvasSetting(platform::CMetaDraw &canvas) : m_canvas(canvas), m_kept((canvas.*Get)()) {}
    ~KeepCanvasSetting() { (m_canvas.*Set)(m_kept); }
    KeepCanvasSetting(const KeepCanvasSetting &) = delete;
    KeepCanvasSetting &operator=(const KeepCanvasSetting &) = delete;

private:
    platform::CMetaDraw &m_canvas;
    int m_kept;
};

// Switches the canvas's events off for the scope and restores the setting it
// found, on every exit.
class EventsOff : KeepCanvasSetting<&platform::CMetaDraw::GetEventMask, &platform::CMetaDraw::SetEventMask>
{
public:
    explicit EventsOff(platform::CMetaDraw &canvas) : KeepCanvasSetting(canvas)
    {
        canvas.SetEventMask(platform::canvas::kEventMaskNone);
    }
};

// Restores the current canvas object on every exit.
using KeepCurrent = KeepCanvasSetting<&platform::CMetaDraw::GetCurrentHandle, &platform::CMetaDraw::SetCurrentHandle>;

inline quint64 Key(const CompUID &uid) { return Card::uidKey(uid); }

// The UID pair a tag names; none (0, 0) for a tag that is not a UID text.
inline CompUID uidOfTag(const QString &tag)
{
    CompUID uid;
    if (!ParseCompUID(tag, uid))
        return CompUID{};
    return uid;
}

// Live objects by UID pair; the first in list order wins.
inline QHash<quint64, CardObject *> liveByUid(const Card &card)
{
    QHash<quint64, CardObject *> index;
    index.reserve(card.ObjectCount());
    for (CardObject *object : card.Objects()) {
        if (!object->IsDeleted())
            cardindex::insertFirst(index, Key(object->GetUID()), object);
    }
    return index;
}

// The object of `tag` in `index`, or null.
inline CardObject *ByTag(const QHash<quint64, CardObject *> &index, const QString &tag)
{
    const CompUID uid = uidOfTag(tag);
    return uid.isNull() ? nullptr : index.value(Key(uid));
}

} // namespace cardindex
