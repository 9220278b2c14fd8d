#pragma once
// The sound service over the sound library, for the program controller to
// install: plays one wave file at a time without waiting for it to end.
#include "model/ModelServices.h"

#include "platform/system/SoundLibrary.h"

#include <memory>

class WaveSoundPlayer final : public SoundService
{
public:
    // Plays through the library beside the program, loaded at the first sound.
    WaveSoundPlayer();
    // Plays through `backend`, which outlives the player; null plays nothing.
    explicit WaveSoundPlayer(platform::SoundBackend *backend);
    ~WaveSoundPlayer() override;

    // True only once the file has loaded and playing has started: a file
    // that fails to load is reported ("...could not be played") and gives
    // false. False without a message while a sound is playing, and when
    // there is no sound library.
    bool playAsync(const QString &path) override;
    void Stop() override;

private:
    platform::SoundBackend *backend();

    platform::SoundBackend *m_backend;
    bool m_besideProgram;
    std::unique_ptr<platform::SoundEffect> m_sound;
};
