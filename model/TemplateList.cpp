/*
 * Loads the bytes into the canvas, gathers the handles of objects past either cap, removes them in
 * one call and clears the selection.
 */
#include "model/TemplateList.h"

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"

#include <QList>

namespace templatelist {

bool Read(platform::CMetaDraw &canvas, const QByteArray &bytes, QString *error)
{
    canvas.Clear();
    if (!canvas.LoadObjects(bytes, platform::canvas::kLoadReplace, platform::canvas::kFormatDrawing)) {
        if (error)
            *error = canvas.LastError().isEmpty() ? QStringLiteral("The file holds no drawing.") : canvas.LastError();
        canvas.Clear();
        return false;
    }
    // Handles are collected first, so the object list does not change while the loop walks it.
    QList<int> dropped;
    int kept = 0;
    for (const auto &object : canvas.drawing().objects()) {
        const QVariant xml = object.value(kCardXml);
        // Dropped objects count too, so the 20001st object goes whatever its record's size.
        if (++kept > kMaxObjects || (xml.isValid() && xml.toString().size() > kMaxCardXml))
            dropped.append(object.handle);
    }
    if (!dropped.isEmpty())
        canvas.drawing().removeMany(dropped);
    canvas.drawing().selectAll(false);
    return true;
}

} // namespace templatelist
