#pragma once
// Sound in and out lives in a small library of its own, "libquillarbor-sound.so",
// shipped beside the programs and loaded at the first sound: Qt Multimedia
// and the audio and codec libraries under it would otherwise be loaded and
// bound at every start, for sounds the learner plays now and then. This
// header is all that the program and the library share: the library gives
// one SoundBackend, and everything it makes is freed through the backend's
// own virtual destructors. A loaded library stays loaded to the program's end.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// 16-bit or 8-bit integer PCM, interleaved.
struct PcmFormat
{
    int sampleRate = 11025;
    int channels = 1;
    int bitsPerSample = 16;
};

// One wave file played whole, not waiting for its end.
class SoundEffect
{
public:
    virtual ~SoundEffect() = default;
    // Loads the file, waiting at most `waitMs` for it: true once it is
    // ready to play.
    virtual bool load(const QString &path, int waitMs) = 0;
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
};

// The default input device taking samples; it stops when it goes.
class SoundInput
{
public:
    virtual ~SoundInput() = default;
    // Stops taking samples and hands back those not yet delivered.
    virtual QByteArray stop() = 0;
};

// A file playing on the default output; it stops when it goes.
class SoundPlayback
{
public:
    virtual ~SoundPlayback() = default;
};

class SoundBackend
{
public:
    virtual ~SoundBackend() = default;
    virtual bool hasOutput() const = 0;
    virtual bool hasInput() const = 0;
    virtual std::unique_ptr<SoundEffect> makeEffect() = 0;
    // Starts the default input in `format`, or in the nearest format the
    // device takes (in `format` on return). `samples` gets what it records
    // as it comes, `failed` why the device stopped by itself. Null with
    // `error` set when it cannot start.
    virtual std::unique_ptr<SoundInput> startInput(PcmFormat &format, QString *error,
                                                   std::function<void(const QByteArray &)> samples,
                                                   std::function<void(const QString &)> failed) = 0;
    // Plays the file at `path`; `finished` comes at its end or on failure.
    // Null with `error` set when it cannot play at all.
    virtual std::unique_ptr<SoundPlayback> play(const QString &path, QString *error,
                                                std::function<void()> finished) = 0;
};

namespace soundlibrary {

// The library's file name, the same in the build and in an install.
QString fileName();
// The name of the function the library gives its backend by:
// extern "C" platform::SoundBackend *quillarborSoundBackend().
inline constexpr char kEntry[] = "quillarborSoundBackend";
// The backend of the library in `folder` (ending in "/"), loaded at the
// first call for that folder and kept; null when the library is missing or
// not ours, with the reason in `error`.
SoundBackend *load(const QString &folder, QString *error = nullptr);
// The backend of the library beside the running program; null without it,
// which is said once on the error stream: the program then plays and
// records nothing, without a box.
SoundBackend *besideProgram();

} // namespace soundlibrary

} // namespace platform
