/*
 * Runs recording and playback on a SoundBackend and turns its callbacks into the signals samples,
 * inputFailed and finished. Input and playback are held separately, and starting either one first
 * ends the earlier session of its own kind. With a null backend both starts fail with a message.
 */
#include "platform/system/VoiceDevice.h"

namespace platform {

VoiceDevice::~VoiceDevice() = default;

struct QtVoiceDevice::Private
{
    SoundBackend *backend = nullptr;
    std::unique_ptr<SoundInput> input;
    std::unique_ptr<SoundPlayback> playback;
};

QtVoiceDevice::QtVoiceDevice(QObject *parent) : QtVoiceDevice(soundlibrary::besideProgram(), parent) {}

QtVoiceDevice::QtVoiceDevice(SoundBackend *backend, QObject *parent)
    : VoiceDevice(parent), d(std::make_unique<Private>())
{
    d->backend = backend;
}

QtVoiceDevice::~QtVoiceDevice()
{
    // Stopped here while the QObject base still exists: stopInput() may emit samples(), and the
    // backend's callbacks capture this.
    stopInput();
    stopPlaying();
}

bool QtVoiceDevice::hasInput() const { return d->backend && d->backend->hasInput(); }

bool QtVoiceDevice::startInput(PcmFormat &format, QString *error)
{
    stopInput();
    if (!d->backend) {
        if (error)
            *error = QStringLiteral("No sound input device was found.");
        return false;
    }
    d->input = d->backend->startInput(
        format, error, [this](const QByteArray &pcm) { Q_EMIT samples(pcm); },
        [this](const QString &reason) { Q_EMIT inputFailed(reason); });
    return d->input != nullptr;
}

void QtVoiceDevice::stopInput()
{
    if (!d->input)
        return;
    // What stop() returns goes out as one last samples() signal, so listeners must stay connected
    // until stopInput() has returned.
    const QByteArray rest = d->input->stop();
    if (!rest.isEmpty())
        Q_EMIT samples(rest);
    d->input.reset();
}

bool QtVoiceDevice::play(const QString &path, QString *error)
{
    stopPlaying();
    if (!d->backend) {
        if (error)
            *error = QStringLiteral("No sound output device was found.");
        return false;
    }
    d->playback = d->backend->play(path, error, [this] { Q_EMIT finished(); });
    return d->playback != nullptr;
}

void QtVoiceDevice::stopPlaying() { d->playback.reset(); }

} // namespace platform
