// The sound library ("libquillarbor-sound.so"): the default audio devices of
// the desktop through Qt Multimedia, given to the program as the one
// SoundBackend of platform/system/SoundLibrary.h. Only this library links
// Qt Multimedia, so the program loads it at its first sound, not at start.
#include "platform/system/SoundLibrary.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

using platform::PcmFormat;

// Only a depth of 8 gives unsigned bytes, which is how WAV stores 8-bit samples; any other depth
// is recorded as signed 16-bit.
QAudioFormat toQt(const PcmFormat &format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return qt;
}

// The device's own format, when it is one our WAV writer keeps.
bool fromQt(const QAudioFormat &qt, PcmFormat &format)
{
    // Float and 32-bit integer devices are turned away here, before anything is written to the
    // result.
    if (qt.sampleFormat() != QAudioFormat::Int16 && qt.sampleFormat() != QAudioFormat::UInt8)
        return false;
    format.sampleRate = qt.sampleRate();
    format.channels = qt.channelCount();
    format.bitsPerSample = qt.sampleFormat() == QAudioFormat::UInt8 ? 8 : 16;
    // The result is already filled in when a zero rate or channel count is refused, so the caller
    // passes a scratch object and copies it only on success.
    return format.sampleRate > 0 && format.channels > 0;
}

class QtSoundEffect final : public platform::SoundEffect
{
public:
    // Blocks for at most about waitMs while a nested event loop runs. False means the file failed
    // to load or was still loading when the time ran out.
    bool load(const QString &path, int waitMs) override
    {
        m_sound.setSource(QUrl::fromLocalFile(path));
        // The effect loads in the background; until it is Ready, "playing"
        // would be a promise it may not keep.
        if (m_sound.status() == QSoundEffect::Loading) {
            QEventLoop wait;
            QTimer timeout;
            timeout.setSingleShot(true);
            QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
            // With the loop as context object, this connection ends when the loop goes out of
            // scope, so the lambda cannot outlive the locals it holds by reference.
            QObject::connect(&m_sound, &QSoundEffect::statusChanged, &wait, [&] {
                if (m_sound.status() != QSoundEffect::Loading)
                    wait.quit();
            });
            timeout.start(waitMs);
            // Timers and other events still run during the wait, but key presses and clicks are
            // held back, so the user cannot set off another action in the middle of it.
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return m_sound.status() == QSoundEffect::Ready;
    }
    void play() override { m_sound.play(); }
    bool isPlaying() const override { return m_sound.isPlaying(); }
    void stop() override { m_sound.stop(); }

private:
    QSoundEffect m_sound;
};

// A running recording. Samples reach the program in chunks as the device delivers them, and the
// last piece comes back from stop().
class QtSoundInput final : public platform::SoundInput
{
public:
    QtSoundInput(const QAudioDevice &device, const QAudioFormat &format) : m_source(device, format) {}
    ~QtSoundInput() override { stop(); }

    // False when the device does not open.
    bool start(std::function<void(const QByteArray &)> samples, std::function<void(const QString &)> failed)
    {
        m_input = m_source.start();
        if (!m_input || m_source.error() != QAudio::NoError) {
            // A null m_input marks the recording as not running, which makes the stop() in the
            // destructor return at once.
            m_input = nullptr;
            return false;
        }
        QObject::connect(m_input, &QIODevice::readyRead, &m_context, [this, samples = std::move(samples)] {
            if (m_input)
                samples(m_input->readAll());
        });
        // Connected only after a successful start, so a device that fails to open is reported by
        // the return value and not through this callback.
        QObject::connect(&m_source, &QAudioSource::stateChanged, &m_context,
                         [this, failed = std::move(failed)](QAudio::State state) {
                             // A stop without an error is no failure and is not reported.
                             if (state == QAudio::StoppedState && m_source.error() != QAudio::NoError)
                                 failed(QStringLiteral("The sound input device stopped."));
                         });
        return true;
    }

    // Returns the samples that were not yet handed to the callback; the caller must append them or
    // lose the end of the recording. A second call returns an empty array.
    QByteArray stop() override
    {
        if (!m_input)
            return QByteArray();
        // No call back into the program from here on.
        QObject::disconnect(m_input, nullptr, &m_context, nullptr);
        QObject::disconnect(&m_source, nullptr, &m_context, nullptr);
        // Read before the source stops, because the device belongs to the source and is not usable
        // afterwards.
        const QByteArray rest = m_input->readAll();
        m_source.stop();
        m_input = nullptr;
        return rest;
    }

private:
    QAudioSource m_source;
    QIODevice *m_input = nullptr; // owned by the source
    QObject m_context; // the connections to the program's callbacks
};

class QtSoundPlayback final : public platform::SoundPlayback
{
public:
    QtSoundPlayback(const QString &path, std::function<void()> finished)
    {
        m_player.setAudioOutput(&m_output);
        // Connected before the source is set, so that a file rejected early still reaches the
        // callback. Reaching the end and failing both count as finished.
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_context,
                         [finished](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                                 finished();
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_context, [finished] { finished(); });
        m_player.setSource(QUrl::fromLocalFile(path));
        m_player.play();
    }
    ~QtSoundPlayback() override
    {
        QObject::disconnect(&m_player, nullptr, &m_context, nullptr);
        m_player.stop();
    }

private:
    // Members are destroyed in reverse order: context, player, then output, so the player never
    // points to a dead output.
    QAudioOutput m_output;
    QMediaPlayer m_player; // goes before its output
    QObject m_context;
};

class QtSoundBackend final : public platform::SoundBackend
{
public:
    bool hasOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    bool hasInput() const override { return !QMediaDevices::defaultAudioInput().isNull(); }
    std::unique_ptr<platform::SoundEffect> makeEffect() override { return std::make_unique<QtSoundEffect>(); }

    // The format is both request and answer: the caller must save with the values it holds on
    // return. If 8000 Hz mono 8-bit is unsupported and the device prefers 48000 Hz stereo Int16,
    // it comes back as 48000, 2 and 16.
    std::unique_ptr<platform::SoundInput> startInput(PcmFormat &format, QString *error,
                                                     std::function<void(const QByteArray &)> samples,
                                                     std::function<void(const QString &)> failed) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            if (error)
                *error = QStringLiteral("No sound input device was found.");
            return nullptr;
        }
        QAudioFormat qt = toQt(format);
        if (!device.isFormatSupported(qt)) {
            PcmFormat nearest;
            if (!fromQt(device.preferredFormat(), nearest)) {
                if (error)
                    *error = QStringLiteral("The sound input device records in no format that can be saved as a WAV file.");
                return nullptr;
            }
            format = nearest;
            // Built again from the replaced format, so that the device is opened with just what
            // the caller is told.
            qt = toQt(format);
        }
        auto input = std::make_unique<QtSoundInput>(device, qt);
        if (!input->start(std::move(samples), std::move(failed))) {
            if (error)
                *error = QStringLiteral("The sound input device could not be opened.");
            return nullptr;
        }
        return input;
    }

    // The error text covers only a missing output device. A file that cannot be played still
    // yields an object, and the trouble shows up as a call to finished.
    std::unique_ptr<platform::SoundPlayback> play(const QString &path, QString *error,
                                                  std::function<void()> finished) override
    {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            if (error)
                *error = QStringLiteral("No sound output device was found.");
            return nullptr;
        }
        return std::make_unique<QtSoundPlayback>(path, std::move(finished));
    }
};

} // namespace

// C linkage keeps the symbol name unmangled, so that the library's loader can look it up by plain
// name.
extern "C" Q_DECL_EXPORT platform::SoundBackend *quillarborSoundBackend()
{
    // Created on the first call and shared by later ones. The library keeps ownership, so callers
    // must not delete the pointer.
    static QtSoundBackend backend;
    return &backend;
}
