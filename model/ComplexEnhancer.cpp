#include "model/ComplexEnhancer.h"

#include "model/LoadReport.h"
#include "model/ModelHost.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

ComplexEnhancer::~ComplexEnhancer()
{
    if (!tempFilePath.isEmpty())
        QFile::remove(tempFilePath);
}

bool ComplexEnhancer::IsValidFileType(const QString &fileType)
{
    if (fileType.size() < 2 || fileType.size() > 11 || fileType[0] != u'.')
        return false;
    return std::all_of(fileType.begin() + 1, fileType.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

void ComplexEnhancer::WriteOwnElements(QString &out) const
{
    WriteParentElements(out);
    XmlWriteInt(QStringLiteral("MajorType"), MajorType, out);
    XmlWriteText(QStringLiteral("FileType"), FileType, out);
}

void ComplexEnhancer::WriteRecordEnd(QString &out) const
{
    WriteOldTagname(out);
    out += u"\r\n";
    XmlWriteBinary(QStringLiteral("DataBuffer"), DataBuffer.Data(), DataBuffer.Size(), out);
    out += u"\r\n</O>\r\n";
}

void ComplexEnhancer::ReadElement(const QString &tag, const QString &value, LoadReport *report)
{
    if (ReadParentElement(tag, value))
        return;
    if (tag == u"MajorType") {
        MajorType = ReadInt(value);
    } else if (tag == u"FileType") {
        FileType = Unescaped(value);
        if (!IsValidFileType(FileType)) {
            FileType.clear();
            if (report)
                report->note(QStringLiteral("An embedded file of unknown type will not be opened."));
        }
    } else if (tag == u"DataBuffer") {
        if (!DecodeBinary(DataBuffer, value) && report)
            report->note(QStringLiteral("An embedded file could not be decoded and was emptied."));
    }
}



bool ComplexEnhancer::LoadEmbeddedFile(std::int32_t majorType, const QString &path)
{
    AssignNewUID(false);
    SetModified(true);
    MajorType = majorType;
    SetHandle2(0);
    sourceFilePath = path;
    FileType = ExtOfPath(path);
    if (!IsValidFileType(FileType))
        FileType.clear();
    if (!DataBuffer.LoadFile(path))
        return false;
    if (DataBuffer.Size() < kSmallestRecording) {
        platform::ui().notice(QStringLiteral("Nothing Recorded"), 3000);
        return false;
    }
    if (DataBuffer.Size() > kLargestQuietSize) {
        const QString question = QStringLiteral("This file is %1k in size, which means using it as an object in "
                                                "Quillarbor may be very slow.\r\n Are you sure you wish to proceed?")
                                     .arg(DataBuffer.Size() / 1024);
        if (!platform::ui().askYesNo(question))
            return false;
    }
    return true;
}

bool ComplexEnhancer::PrepareTempFile()
{
    if (!IsPlayable())
        return false;
    // The per-user program folder keeps two users' or programs' copies apart.
    const QString path = QDir(platform::AppPaths::tempFolder()).filePath(QStringLiteral("ce") + GetCompUID() + FileType);
    QString error;
    if (!DataBuffer.SaveFile(path, &error)) {
        platform::ui().message(QStringLiteral("Failed to prepare the sound for playing: '%1'\r\n%2").arg(path, error));
        return false;
    }
    tempFilePath = path;
    return true;
}

bool ComplexEnhancer::Play()
{
    return platform::guarded(0, [&] {
        if (!IsPlayable())
            return;
        if (tempFilePath.isEmpty() && !PrepareTempFile())
            return;
        if (modelHost().PlaySoundAsync(tempFilePath)) {
            playing = true;
        } else {
            modelHost().StopSound();
            playing = false;
        }
    });
}

// ---- the canvas ----

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"

void ComplexEnhancer::StoreOwnData(CMetaDraw &canvas) const
{
    StoreParentData(canvas);
    canvas.SetObjectData(QStringLiteral("MajorType"), MajorType);
    canvas.SetObjectData(QStringLiteral("FileType"), FileType);
    QString data;
    XmlWriteBinary(QStringLiteral("DataBuffer"), DataBuffer.Data(), DataBuffer.Size(), data);
    canvas.SetObjectData(QStringLiteral("DataBuffer"), data);
}

bool ComplexEnhancer::LoadOwnData(CMetaDraw &canvas)
{
    LoadParentData(canvas);
    MajorType = canvas.GetObjectData(QStringLiteral("MajorType")).toInt();
    FileType = canvas.GetObjectData(QStringLiteral("FileType")).toString();
    if (!IsValidFileType(FileType))
        FileType.clear(); // canvas data comes from pasted and template drawings too
    QString tag, value;
    qsizetype next = 0;
    if (XmlNextElement(canvas.GetObjectData(QStringLiteral("DataBuffer")).toString(), 0, tag, value, next, false))
        DecodeBinary(DataBuffer, value);
    return true;
}

QString ComplexEnhancer::IconPath() const
{
    return platform::AppPaths::programFolder() + QStringLiteral("ce") + FileType.mid(1) + QStringLiteral(".bmp");
}

int ComplexEnhancer::DrawIcon(CMetaDraw &canvas, int parentShape)
{
    const QString icon = IconPath();
    if (!QFileInfo::exists(icon)) {
        platform::ui().message(icon);
        platform::ui().message(QStringLiteral("missing"));
        return 0;
    }
    const int handle = AddIconBeside(canvas, icon, parentShape);
    SetHandles(handle, 0);
    canvas.Refresh();
    return handle;
}

bool ComplexEnhancer::CreateFromFile(CMetaDraw &canvas, CardObject &parent, std::int32_t majorType, const QString &path)
{
    parentObject = &parent;
    if (!LoadEmbeddedFile(majorType, path))
        return false;
    return OnCanvas(1151, [&] {
        platform::CanvasBatch batch(canvas);
        m_parentUID = parent.GetUID();
        return DrawIcon(canvas, parent.GetHandles()) != 0;
    });
}

int ComplexEnhancer::GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas)
{
    const bool drawn = OnCanvas(1152, [&] {
        platform::CanvasBatch batch(canvas);
        const int parentShape = ParentShapeHandle(canvas, parentObject);
        if (parentShape == 0)
            return false;
        SetModified(true);
        return DrawIcon(canvas, parentShape) != 0;
    });
    return drawn ? CardObject::GetCanvasHandle(which, rect, canvas) : 0;
}
