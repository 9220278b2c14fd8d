#pragma once
// A file embedded in the chapter and shown as a small icon beside its idea:
// in this program a recorded sound, played when the icon is activated.
#include "model/CardObject.h"
#include "model/SBuffer.h"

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

    // A file type as stored: a dot and 1 to 10 lower-case letters or digits.
    // Anything else could steer the temporary file's path, so it reads as
    // unknown.
    static bool IsValidFileType(const QString &fileType);
    bool IsPlayable() const { return MajorType == kMajorTypeSound && FileType == u".wav"; }

    // Steps of creation that need no canvas: takes a new UID and the file's
    // bytes and type, refusing (false) a file that cannot be read, a
    // recording under 1000 bytes ("Nothing Recorded") and a file over
    // 500000 bytes that the learner declines to use.
    bool LoadEmbeddedFile(std::int32_t majorType, const QString &path);

    // --- on the canvas
    // Embeds the file at `path` and draws its icon beside `parent`. False,
    // with no object made, when the file is refused or its icon is missing
    // (two boxes: the icon's path, then "missing").
    bool CreateFromFile(CMetaDraw &canvas, CardObject &parent, std::int32_t majorType, const QString &path);
    // Draws the icon again from this object's own type and bytes, keeping
    // its UID (the source file may be gone or hold another recording).
    int GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas) override;
    // The icon picture of a file type: "ce" + the type without its dot +
    // ".bmp" in the program folder.
    QString IconPath() const;

    // Writes the bytes to this object's file in the program's temp folder.
    // Only playable types are written; a failed write is reported. False
    // when no file was written.
    bool PrepareTempFile();
    // Plays the sound, or stops it when one is playing. True unless an
    // exception occurred.
    bool Play();

    std::int32_t MajorType = kMajorTypeSound;
    QString FileType = QStringLiteral(".wav");
    SBuffer DataBuffer;
    QString tempFilePath;
    QString sourceFilePath;
    CardObject *parentObject = nullptr;
    bool playing = false;

protected:
    void WriteOwnElements(QString &out) const override;
    void WriteRecordEnd(QString &out) const override;
    void ReadElement(const QString &tag, const QString &value, LoadReport *report) override;
    void StoreOwnData(CMetaDraw &canvas) const override;
    bool LoadOwnData(CMetaDraw &canvas) override;

private:
    int DrawIcon(CMetaDraw &canvas, int parentShape);
};
