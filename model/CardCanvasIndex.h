#pragma once
// Lookups over a card's objects and a canvas's objects, built once per walk
// so that the card's canvas operations stay linear in the size of the card
// and the drawing.
#include "model/Card.h"
#include "model/CardObject.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace cardindex {

// Inserts unless the key is there already: the first entry wins.
template <typename K, typename V, typename KeyArg, typename ValueArg>
inline void InsertFirst(QHash<K, V> &hash, const KeyArg &key, const ValueArg &value)
{
    if (!hash.contains(K(key)))
        hash.insert(K(key), V(value));
}

inline quint64 Key(const CompUID &uid) { return Card::UidKey(uid); }

// The UID pair a tag names; none (0, 0) for a tag that is not a UID text.
inline CompUID UidOfTag(const QString &tag)
{
    CompUID uid;
    if (!ParseCompUID(tag, uid))
        return CompUID{};
    return uid;
}

// Live objects by UID pair; the first in list order wins.
inline QHash<quint64, CardObject *> LiveByUid(const Card &card)
{
    QHash<quint64, CardObject *> index;
    index.reserve(card.ObjectCount());
    for (CardObject *object : card.Objects()) {
        if (!object->IsDeleted())
            cardindex::InsertFirst(index, Key(object->GetUID()), object);
    }
    return index;
}

// The object of `tag` in `index`, or null.
inline CardObject *ByTag(const QHash<quint64, CardObject *> &index, const QString &tag)
{
    const CompUID uid = UidOfTag(tag);
    return uid.isNull() ? nullptr : index.value(Key(uid));
}

} // namespace cardindex
