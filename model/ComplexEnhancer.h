#pragma once
// A file embedded in the chapter and shown as a small icon beside its idea:
// in this program a recorded sound, played when the icon is activated.
#include "model/CardObject.h"
#include "model/SBuffer.h"

struct UnboundCanvasEntry;

class ComplexEnhancer : public CardObject
{
public:
    static constexpr std::int32_t kMajorTypeSound = 1;
    static constexpr std::uint32_t kSmallestRecording = 1000;
    static constexpr std::uint32_t kLargestQuietSize = 500000;

    ComplexEnhancer() : CardObject(KindComplexEnhancer) {}
    // Deletes the temporary copy made for playing, if any.
    ~ComplexEnhancer() override;
    QString TypeName() const override { return QStringLiteral("ComplexEnhancer"); }

    // A file type that may steer a path: a dot and 1 to 10 lower-case
    // letters or digits. Other stored types are kept and written back, but
    // never used for the temporary file or the icon.
    static bool isValidFileType(const QString &fileType);
    bool isPlayable() const { return m_majorType == kMajorTypeSound && m_fileType == u".wav"; }

    // The stored fields; each setter marks the object modified.
    std::int32_t getMajorType() const { return m_majorType; }
    void setMajorType(std::int32_t majorType);
    const QString &getFileType() const { return m_fileType; }
    void setFileType(const QString &fileType);
    const SBuffer &getDataBuffer() const { return m_data; }
    // Replaces the embedded bytes; the temporary copy is made again.
    void SetData(const void *bytes, std::uint32_t size);

    // Not stored: the file the bytes came from, the temporary copy, whether
    // the last play request started a sound.
    const QString &sourceFilePath() const { return m_sourceFile; }
    const QString &tempFilePath() const { return m_tempFile; }
    bool IsPlaying() const { return m_playing; }

    // Steps of creation that need no canvas: takes a new UID and the file's
    // bytes and type, refusing (false) a file that is not a regular file, a
    // recording under 1000 bytes ("Nothing Recorded") and a file over
    // 500000 bytes that the learner declines to use. The size is asked about
    // before the file is read.
    bool loadEmbeddedFile(std::int32_t majorType, const QString &path);
    // True for a file of at most 500000 bytes, else when the learner answers
    // Yes to the question that a file this large may be slow to use.
    static bool confirmLargeFile(qint64 size);

    // --- on the canvas
    // Embeds the file at `path` and draws its icon beside `parent`. False,
    // with no object made, when the file is refused or its icon is missing
    // (two boxes: the icon's path, then "missing").
    bool CreateFromFile(CMetaDraw &canvas, CardObject &parent, std::int32_t majorType, const QString &path);
    // Draws the icon again, in place of the old one and under the same UID,
    // from this object's own type and bytes (the source file may be gone or
    // hold another recording).
    int recreateOnCanvas(int which, const QRect *rect, CMetaDraw &canvas) override;
    // Makes the canvas object `icon` this embedded file (the adoption frame,
    // one handle): the canvas data is read only while ParentUID1 is 0; the
    // parent comes from the entry's Parent text.
    bool AdoptCanvasObject(CMetaDraw &canvas, const UnboundCanvasEntry &icon);
    // The icon picture of the file type: "ce" + the type without its dot +
    // ".bmp" in the program folder; empty for a type that could steer the
    // path.
    QString IconPath() const;

    // Writes the bytes to this object's file in the program's temp folder.
    // Only playable types are written; a failed write is reported. False
    // when no file was written.
    bool PrepareTempFile();
    // Plays the sound, or stops it when one is playing. True unless an
    // exception occurred.
    bool Play();

    void forgetObject(const CardObject *gone) override
    {
        if (m_parentObject == gone)
            m_parentObject = nullptr;
    }

protected:
    void writeOwnElements(QString &out) const override;
    void writeRecordEnd(QString &out) const override;
    void ReadElement(QStringView tag, QStringView value, LoadReport *report) override;
    void storeOwnData(CMetaDraw &canvas) const override;
    bool loadOwnData(CMetaDraw &canvas) override;

private:
    int DrawIcon(CMetaDraw &canvas, int parentShape);
    void dropTempFile();

    std::int32_t m_majorType = kMajorTypeSound;
    QString m_fileType = QStringLiteral(".wav");
    SBuffer m_data;
    QString m_tempFile;
    QString m_sourceFile;
    // The idea the icon was drawn beside in this run; not owned, cleared by
    // forgetObject.
    const CardObject *m_parentObject = nullptr;
    bool m_playing = false;
};
