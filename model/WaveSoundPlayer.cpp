#include "model/WaveSoundPlayer.h"

#include "platform/system/UiServices.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

// Loading a recording of a few megabytes takes well under this.
constexpr int kLoadWaitMs = 3000;

} // namespace

WaveSoundPlayer::WaveSoundPlayer() = default;

WaveSoundPlayer::~WaveSoundPlayer() = default;

bool WaveSoundPlayer::playAsync(const QString &path)
{
    if (m_sound && m_sound->isPlaying())
        return false;
    if (QMediaDevices::audioOutputs().isEmpty()) {
        platform::ui().message(QStringLiteral("No sound device is available to play the recording."));
        return false;
    }
    m_sound = std::make_unique<QSoundEffect>();
    m_sound->setSource(QUrl::fromLocalFile(path));
    // The effect loads in the background; until it is Ready, "playing" would
    // be a promise it may not keep.
    if (m_sound->status() == QSoundEffect::Loading) {
        QEventLoop wait;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
        QObject::connect(m_sound.get(), &QSoundEffect::statusChanged, &wait, [&] {
            if (m_sound->status() != QSoundEffect::Loading)
                wait.quit();
        });
        timeout.start(kLoadWaitMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_sound->status() != QSoundEffect::Ready) {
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
