#include "model/WaveSoundPlayer.h"

#include "platform/system/UiServices.h"

namespace {

// Loading a recording of a few megabytes takes well under this.
constexpr int kLoadWaitMs = 3000;

} // namespace

WaveSoundPlayer::WaveSoundPlayer() : m_backend(nullptr), m_besideProgram(true) {}

WaveSoundPlayer::WaveSoundPlayer(platform::SoundBackend *backend) : m_backend(backend), m_besideProgram(false) {}

WaveSoundPlayer::~WaveSoundPlayer() = default;

platform::SoundBackend *WaveSoundPlayer::backend()
{
    // The library is looked for at the first sound, not when the program starts.
    if (m_besideProgram) {
        m_backend = platform::soundlibrary::besideProgram();
        m_besideProgram = false;
    }
    return m_backend;
}

bool WaveSoundPlayer::playAsync(const QString &path)
{
    if (m_sound && m_sound->isPlaying())
        return false;
    platform::SoundBackend *sound = backend();
    if (!sound)
        return false; // no sound library: said once on the error stream
    if (!sound->hasOutput()) {
        platform::ui().message(QStringLiteral("No sound device is available to play the recording."));
        return false;
    }
    m_sound = sound->makeEffect();
    if (!m_sound->load(path, kLoadWaitMs)) {
        platform::ui().message(QStringLiteral("The recording '%1' could not be played.").arg(path));
        m_sound.reset();
        return false;
    }
    m_sound->play();
    return true;
}

void WaveSoundPlayer::Stop()
{
    if (m_sound)
        m_sound->stop();
}
