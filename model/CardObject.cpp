#include "model/CardObject.h"

#include "model/Assoc.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"
#include "model/ModelHost.h"
#include "model/SBuffer.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Numbers.h"

namespace {

const QString kOldTagname = QStringLiteral("OldTagnameOnObjectInMDBuffer");

} // namespace

CardObject::~CardObject() = default;

QString CardObject::TypeNameOf(int kind)
{
    switch (kind) {
    case KindIdea: return QStringLiteral("Idea");
    case KindAssoc: return QStringLiteral("Assoc");
    case KindHyperlink: return QStringLiteral("Hyperlink");
    case KindEnhancer: return QStringLiteral("Enhancer");
    case KindComplexEnhancer: return QStringLiteral("ComplexEnhancer");
    default: return QString();
    }
}

std::unique_ptr<CardObject> CardObject::MakeOfKind(int kind)
{
    switch (kind) {
    case KindIdea: return std::make_unique<Idea>();
    case KindAssoc: return std::make_unique<Assoc>();
    case KindHyperlink: return std::make_unique<Hyperlink>();
    case KindEnhancer: return std::make_unique<Enhancer>();
    case KindComplexEnhancer: return std::make_unique<ComplexEnhancer>();
    default: return nullptr;
    }
}

bool CardObject::DecodeBinary(SBuffer &buffer, QStringView encoded)
{
    // Twice the encoded length always holds the decoded bytes.
    const std::uint64_t room = std::uint64_t(encoded.size()) * 2;
    buffer.Clear();
    std::uint32_t count = 0;
    if (room >= 0xFFFFFFFFu || !buffer.Grow(std::uint32_t(room))
        || !XmlDecodeBinary(buffer.Data(), count, buffer.Capacity(), encoded))
        return false;
    buffer.SetSize(count);
    return true;
}

void CardObject::WriteXml(QString &out) const
{
    if (m_deleted)
        return;
    out += u"<O>";
    XmlWriteText(QStringLiteral("Type"), TypeName(), out);
    XmlWriteUInt(QStringLiteral("UID1"), m_uid.uid1, out);
    XmlWriteUInt(QStringLiteral("UID2"), m_uid.uid2, out);
    WriteOwnElements(out);
    WriteRecordEnd(out);
}

void CardObject::WriteRecordEnd(QString &out) const
{
    WriteOldTagname(out);
    out += u"</O>\r\n";
}

void CardObject::WriteOldTagname(QString &out) const
{
    if (!m_oldTagname.isEmpty())
        XmlWriteText(kOldTagname, m_oldTagname, out);
}

void CardObject::WriteParentElements(QString &out) const
{
    XmlWriteUInt(QStringLiteral("ParentUID1"), m_parentUID.uid1, out);
    XmlWriteUInt(QStringLiteral("ParentUID2"), m_parentUID.uid2, out);
}

bool CardObject::ReadParentElement(const QString &tag, const QString &value)
{
    if (tag == u"ParentUID1")
        m_parentUID.uid1 = ReadUInt(value);
    else if (tag == u"ParentUID2")
        m_parentUID.uid2 = ReadUInt(value);
    else
        return false;
    return true;
}

bool CardObject::ReadXml(QStringView record, LoadReport *report)
{
    QString tag, value;
    qsizetype pos = 0, next = 0;
    while (XmlNextElement(record, pos, tag, value, next, false)) {
        pos = next;
        if (tag == u"UID1")
            m_uid.uid1 = ReadUInt(value);
        else if (tag == u"UID2")
            m_uid.uid2 = ReadUInt(value);
        else if (tag == kOldTagname)
            m_oldTagname = Unescaped(value); // written escaped, so read back the same way
        else if (tag != u"Type")
            ReadElement(tag, value, report);
    }
    return true;
}

std::unique_ptr<CardObject> CardObject::FromRecord(QStringView record, LoadReport *report)
{
    QString tag, value;
    qsizetype next = 0;
    std::unique_ptr<CardObject> object;
    if (XmlNextElement(record, 0, tag, value, next, false)) {
        for (int kind = KindIdea; kind <= KindComplexEnhancer && !object; ++kind) {
            if (value == TypeNameOf(kind))
                object = MakeOfKind(kind);
        }
    }
    if (!object) {
        if (report)
            report->note(QStringLiteral("An object record of unknown kind was left out."));
        return nullptr;
    }
    object->ReadXml(record, report);
    return object;
}

void CardObject::AssignNewUID(bool keep)
{
    if (keep && m_oldTagname.isEmpty())
        m_oldTagname = GetCompUID();
    m_uid = modelHost().NewUID();
}

std::uint32_t CardObject::ReadUInt(const QString &value) { return platform::num::parseUInt(value); }

std::int32_t CardObject::ReadInt(const QString &value) { return platform::num::parseInt(value); }

QString CardObject::Unescaped(const QString &value)
{
    QString out;
    XmlUnescape(value, out);
    return out;
}

// ---- the canvas ----

bool CardObject::HitTest(CMetaDraw &, const QPoint &, QPoint &) { return false; }

bool CardObject::RemoveFromCanvas(CMetaDraw &canvas)
{
    return OnCanvas(1101, [&] {
        m_modified = true;
        StoreInCanvas(canvas);
        canvas.DeleteObject(m_handle1);
        if (m_handle2 != 0)
            canvas.DeleteObject(m_handle2);
        return true;
    });
}

bool CardObject::StoreInCanvas(CMetaDraw &canvas)
{
    return OnCanvas(1102, [&] {
        canvas.SetCurrentHandle(m_handle1);
        if (canvas.GetCurrentHandle() != m_handle1 || m_handle1 == 0)
            return false;
        canvas.SetObjectData(QStringLiteral("Type"), TypeName());
        StoreOwnData(canvas);
        return true;
    });
}

bool CardObject::LoadFromCanvas(CMetaDraw &canvas, int handle)
{
    return OnCanvas(1103, [&] {
        canvas.SetCurrentHandle(handle);
        if (handle == 0 || canvas.GetCurrentHandle() != handle)
            return false;
        return LoadOwnData(canvas);
    });
}

int CardObject::GetCanvasHandle(int which, const QRect *, CMetaDraw &) { return which == 2 ? m_handle2 : m_handle1; }

void CardObject::TagCanvasObjects(CMetaDraw &canvas) const
{
    const QString tag = GetCompUID();
    for (int handle : {m_handle1, m_handle2}) {
        if (handle == 0)
            continue;
        canvas.SetCurrentHandle(handle);
        canvas.SetTagname(tag);
    }
}

void CardObject::StoreParentData(CMetaDraw &canvas) const
{
    canvas.SetObjectData(QStringLiteral("Parent"), FormatCompUID(m_parentUID));
}

void CardObject::LoadParentData(CMetaDraw &canvas)
{
    ParseCompUID(canvas.GetObjectData(QStringLiteral("Parent")).toString(), m_parentUID);
}

int CardObject::ParentShapeHandle(CMetaDraw &canvas, const CardObject *remembered) const
{
    if (remembered && remembered->GetHandles() != 0 && canvas.drawing().find(remembered->GetHandles()))
        return remembered->GetHandles();
    if (m_parentUID.uid1 == 0)
        return 0;
    return canvas.FindObjectByData(QStringLiteral("*"), FormatCompUID(m_parentUID), 0);
}

int CardObject::AddIconBeside(CMetaDraw &canvas, const QString &picturePath, int beside) const
{
    using namespace platform::canvas;
    int l = 0, t = 0, r = 0, b = 0;
    canvas.SetCurrentHandle(beside);
    if (beside == 0 || !canvas.GetObjectBounds(l, t, r, b))
        return 0;
    canvas.LoadObjects(picturePath, kLoadInsert, kFormatSniff);
    int icon = canvas.AddObject(kAddPicture, r, t, r + 40, t + 20);
    if (icon == 0) // the picture file is missing or unreadable
        icon = canvas.AddObject(kTypeRectangle, r, t, r + 40, t + 20);
    canvas.PutProperty55(0);
    canvas.SetSecondFillColor(platform::rgb(255, 255, 255));
    canvas.SetSelected(false);
    canvas.SetTagname(GetCompUID());
    return icon;
}
