/*
 * Hands the object, as its concrete kind, and that kind's table to the matching field walk.
 */
#include "model/TabledObject.h"

#include "model/Assoc.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/ObjectFieldWalks.h"

template <class Object>
void TabledObject<Object>::writeOwnElements(QString &out) const
{
    fields::writeElements(self(), Object::fieldTable(), out);
}

template <class Object>
void TabledObject<Object>::ReadElement(QStringView tag, QStringView value, LoadReport *report)
{
    fields::readElement(self(), Object::fieldTable(), tag, value, report);
}

template <class Object>
void TabledObject<Object>::storeOwnData(CMetaDraw &canvas) const
{
    fields::storeData(self(), Object::fieldTable(), canvas);
}

template <class Object>
bool TabledObject<Object>::loadOwnData(CMetaDraw &canvas)
{
    fields::loadData(self(), Object::fieldTable(), canvas);
    // False does not undo the load: the fields already hold what was read.
    return loadedDataIsOwn();
}

// The template bodies are visible only here, so a new kind needs its own line to link.
template class TabledObject<Assoc>;
template class TabledObject<Idea>;
template class TabledObject<Hyperlink>;
