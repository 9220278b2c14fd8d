#pragma once
// Sound in and out for the voice recorder: the default input device gives
// PCM samples while recording, and a recorded file plays back. The program
// uses QtVoiceDevice over the sound library; tests give a source of their
// own, so that no test needs sound hardware.
#include "platform/system/SoundLibrary.h"

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class VoiceDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VoiceDevice() override;

    // Whether a sound input device exists at all.
    virtual bool hasInput() const = 0;
    // Starts taking samples from the input in `format` (or the nearest one
    // the device takes, in `format` on return); samples() then carries them.
    // False with `error` set when the input cannot start.
    virtual bool startInput(PcmFormat &format, QString *error) = 0;
    virtual void stopInput() = 0;
    // Plays the WAV file at `path`, not waiting; finished() comes at its end
    // or on failure. False with `error` set when it cannot play at all.
    virtual bool play(const QString &path, QString *error) = 0;
    virtual void stopPlaying() = 0;

Q_SIGNALS:
    void samples(const QByteArray &pcm);
    // The input stopped by itself (the device went away): why.
    void inputFailed(const QString &reason);
    void finished();
};

// The default audio input and output of the desktop, through the sound
// library beside the program; without the library it has no input and
// plays nothing.
class QtVoiceDevice final : public VoiceDevice
{
    Q_OBJECT
public:
    explicit QtVoiceDevice(QObject *parent = nullptr);
    // The device of `backend`, which outlives it; null means none.
    QtVoiceDevice(SoundBackend *backend, QObject *parent);
    ~QtVoiceDevice() override;

    bool hasInput() const override;
    bool startInput(PcmFormat &format, QString *error) override;
    void stopInput() override;
    bool play(const QString &path, QString *error) override;
    void stopPlaying() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
