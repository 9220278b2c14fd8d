#pragma once
// The sound service on Qt Multimedia, for the program controller to install:
// plays one wave file at a time without waiting for it to end.
#include "model/ModelServices.h"

#include <memory>

class QSoundEffect;

class WaveSoundPlayer final : public SoundService
{
public:
    WaveSoundPlayer();
    ~WaveSoundPlayer() override;

    // True only once the file has loaded and playing has started: a file
    // that fails to load is reported ("...could not be played") and gives
    // false. False without a message while a sound is playing.
    bool playAsync(const QString &path) override;
    void Stop() override;

private:
    std::unique_ptr<QSoundEffect> m_sound;
};
