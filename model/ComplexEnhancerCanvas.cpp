// The embedded file on the canvas: its icon, re-creation and adoption. The
// record and playing are in ComplexEnhancer.cpp.
#include "model/ComplexEnhancer.h"

#include "model/TagText.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/AppPaths.h"
#include "platform/system/UiServices.h"

#include <QFileInfo>

void ComplexEnhancer::storeOwnData(CMetaDraw &canvas) const
{
    storeParentData(canvas);
    canvas.SetObjectData(QStringLiteral("MajorType"), m_majorType);
    canvas.SetObjectData(QStringLiteral("FileType"), m_fileType);
    // The canvas keeps the bytes as the same DataBuffer element that the record uses, so
    // loadOwnData can take it apart with the same XML and decoding helpers.
    QString data;
    XmlWriteBinary(QStringLiteral("DataBuffer"), m_data.Data(), m_data.Size(), data);
    canvas.SetObjectData(QStringLiteral("DataBuffer"), data);
}

bool ComplexEnhancer::loadOwnData(CMetaDraw &canvas)
{
    loadParentData(canvas);
    m_majorType = canvas.GetObjectData(QStringLiteral("MajorType")).toInt();
    m_fileType = canvas.GetObjectData(QStringLiteral("FileType")).toString();
    // The type and bytes are being replaced, so a copy made from the earlier ones must not be
    // played.
    dropTempFile();
    QString tag, value;
    qsizetype next = 0;
    // When no element is found the bytes stay as they were, and the load still succeeds.
    if (XmlNextElement(canvas.GetObjectData(QStringLiteral("DataBuffer")).toString(), 0, tag, value, next, false))
        decodeBinary(m_data, value);
    return true;
}

QString ComplexEnhancer::IconPath() const
{
    if (!isValidFileType(m_fileType))
        return QString();
    // The dot is cut off: ".wav" leads to the picture cewav.bmp.
    return platform::AppPaths::programFolder() + QStringLiteral("ce") + m_fileType.mid(1) + QStringLiteral(".bmp");
}

int ComplexEnhancer::DrawIcon(CMetaDraw &canvas, int parentShape)
{
    const QString icon = IconPath();
    if (icon.isEmpty() || !QFileInfo::exists(icon)) {
        // A refused type has no path to show, so the message builds a bare file name from it, for
        // display only.
        platform::ui().message(icon.isEmpty() ? QStringLiteral("ce%1.bmp").arg(m_fileType.mid(1)) : icon);
        platform::ui().message(QStringLiteral("missing"));
        return 0;
    }
    const int handle = addIconBeside(canvas, icon, parentShape);
    SetHandles(handle, 0);
    canvas.Refresh();
    return handle;
}

bool ComplexEnhancer::CreateFromFile(CMetaDraw &canvas, CardObject &parent, std::int32_t majorType, const QString &path)
{
    m_parentObject = &parent;
    // The file is loaded before the canvas is touched, so a refused file leaves nothing drawn to
    // clear away.
    if (!loadEmbeddedFile(majorType, path))
        return false;
    const bool drawn = OnCanvas(1151, [&] {
        platform::CanvasBatch batch(canvas);
        relationsChanged();
        m_parentUID = parent.GetUID();
        return DrawIcon(canvas, parent.GetHandles()) != 0;
    });
    // A missing icon makes DrawIcon return 0 and so ends here as well, just like a failure inside
    // OnCanvas.
    if (!drawn)
        dropCanvasObjectsAfterFailure(canvas, 1154);
    return drawn;
}

int ComplexEnhancer::recreateOnCanvas(int which, const QRect *, CMetaDraw &canvas)
{
    // The rectangle is not used: the icon's place follows from the parent's shape. Neither the
    // source file nor the embedded bytes are read, since DrawIcon needs only the file type.
    return redrawBesideParent(1152, which, canvas, m_parentObject, [&](int parentShape) {
        SetModified(true);
        return DrawIcon(canvas, parentShape) != 0;
    });
}

bool ComplexEnhancer::AdoptCanvasObject(CMetaDraw &canvas, const UnboundCanvasEntry &icon)
{
    return OnCanvas(1155, [&] {
        if (!adoptFrame(canvas, icon, nullptr, m_parentUID.uid1 == 0))
            return false;
        takeParentFromEntry(icon);
        // The entry names the parent by UID text, so a pointer kept from an earlier drawing could
        // belong to another idea.
        m_parentObject = nullptr;
        return true;
    });
}
