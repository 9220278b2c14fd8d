/*
 * Holds an embedded file as bytes, a file type and a major type, reads and writes its chapter
 * record, and plays it as a sound. loadEmbeddedFile fills the object from a file on disk after its
 * checks. Play writes a temporary copy through PrepareTempFile when there is none and hands its
 * path to the sound service. That copy mirrors the bytes and the type, so the methods that set
 * these for a new file or a new type drop it.
 */
#include "model/ComplexEnhancer.h"

#include "model/LoadReport.h"
#include "model/ModelServices.h"
#include "model/RegularFile.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

ComplexEnhancer::~ComplexEnhancer() { dropTempFile(); }

void ComplexEnhancer::dropTempFile()
{
    if (!m_tempFile.isEmpty())
        QFile::remove(m_tempFile);
    // The empty path is what makes the next Play write a new copy.
    m_tempFile.clear();
}

bool ComplexEnhancer::isValidFileType(const QString &fileType)
{
    // The size test comes first, so that the first character is not read from an empty text. A
    // size of 2 to 11 is the dot plus 1 to 10 characters: ".wav" passes, while ".WAV" and "."
    // fail.
    if (fileType.size() < 2 || fileType.size() > 11 || fileType[0] != u'.')
        return false;
    return std::all_of(fileType.begin() + 1, fileType.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

void ComplexEnhancer::setMajorType(std::int32_t majorType)
{
    m_majorType = majorType;
    SetModified(true);
}

void ComplexEnhancer::setFileType(const QString &fileType)
{
    m_fileType = fileType;
    dropTempFile();
    SetModified(true);
}

void ComplexEnhancer::SetData(const void *bytes, std::uint32_t size)
{
    m_data.Clear();
    m_data.Append(bytes, size);
    dropTempFile();
    SetModified(true);
}

void ComplexEnhancer::writeOwnElements(QString &out) const
{
    writeParentElements(out);
    XmlWriteInt(QStringLiteral("MajorType"), m_majorType, out);
    XmlWriteText(QStringLiteral("FileType"), m_fileType, out);
}

void ComplexEnhancer::writeRecordEnd(QString &out) const
{
    writeOldTagname(out);
    out += u"\r\n";
    XmlWriteBinary(QStringLiteral("DataBuffer"), m_data.Data(), m_data.Size(), out);
    out += u"\r\n</O>\r\n";
}

void ComplexEnhancer::ReadElement(QStringView tag, QStringView value, LoadReport *report)
{
    // Elements of the parent are taken here and go no further. A tag that matches none of the
    // tests below is passed over without a note.
    if (readParentElement(tag, value))
        return;
    if (tag == u"MajorType") {
        m_majorType = ReadInt(value);
    } else if (tag == u"FileType") {
        // Kept as stored, so that the next save writes it back; only the
        // paths built from it refuse what is no plain suffix.
        m_fileType = Unescaped(value);
        if (!isValidFileType(m_fileType) && report)
            report->note(QStringLiteral("An embedded file of unknown type will not be opened."));
    } else if (tag == u"DataBuffer") {
        if (!decodeBinary(m_data, value) && report)
            report->note(QStringLiteral("An embedded file could not be decoded and was emptied."));
    }
}

bool ComplexEnhancer::loadEmbeddedFile(std::int32_t majorType, const QString &path)
{
    // The UID, the types and the source path are set before the checks, so a false return leaves
    // them changed. A refusal before LoadFile leaves the earlier bytes in place.
    AssignNewUID(false);
    SetModified(true);
    m_majorType = majorType;
    SetHandle2(0);
    m_sourceFile = path;
    m_fileType = ExtOfPath(path);
    // The removal goes by the stored path, so it still finds the old copy although the UID that
    // named it has just been replaced.
    dropTempFile();
    QString error;
    if (!checkRegularFile(path, &error)) {
        platform::ui().message(error);
        return false;
    }
    // The size first: a file the learner declines is never read.
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const qint64 size = info.size();
    if (size < qint64(kSmallestRecording)) {
        platform::ui().notice(QStringLiteral("Nothing Recorded"), 3000);
        return false;
    }
    if (!confirmLargeFile(size))
        return false;
    if (!m_data.LoadFile(path))
        return false;
    // The file may have shrunk since it was measured.
    if (m_data.Size() < kSmallestRecording) {
        platform::ui().notice(QStringLiteral("Nothing Recorded"), 3000);
        return false;
    }
    return true;
}

bool ComplexEnhancer::confirmLargeFile(qint64 size)
{
    if (size <= qint64(kLargestQuietSize))
        return true;
    // Whole kilobytes, rounded down: 600000 bytes are shown as 585k. A file of exactly 500000
    // bytes is not asked about.
    const QString question = QStringLiteral("This file is %1k in size, which means using it as an object in "
                                            "Quillarbor may be very slow.\r\n Are you sure you wish to proceed?")
                                 .arg(size / 1024);
    return platform::ui().askYesNo(question);
}

bool ComplexEnhancer::PrepareTempFile()
{
    // Past this test the type is exactly ".wav", so a stored type cannot bring a path separator
    // into the name built below.
    if (!isPlayable())
        return false;
    // The per-user program folder keeps two users' or programs' copies apart.
    const QString path =
        QDir(platform::AppPaths::tempFolder()).filePath(QStringLiteral("ce") + GetCompUID() + m_fileType);
    QString error;
    if (!m_data.SaveFile(path, &error)) {
        platform::ui().message(QStringLiteral("Failed to prepare the sound for playing: '%1'\r\n%2").arg(path, error));
        return false;
    }
    // Set only once the write has succeeded, so that after a failure the next Play tries again.
    m_tempFile = path;
    return true;
}

bool ComplexEnhancer::Play()
{
    return platform::guarded(1153, [&] {
        if (!isPlayable())
            return;
        if (m_tempFile.isEmpty() && !PrepareTempFile())
            return;
        SoundService &sound = ModelServices::Sound();
        // Only these two branches change m_playing. It stays true after a sound has ended by
        // itself, and an early return above leaves it as it was.
        if (sound.playAsync(m_tempFile)) {
            m_playing = true;
        } else {
            sound.Stop();
            m_playing = false;
        }
    });
}
