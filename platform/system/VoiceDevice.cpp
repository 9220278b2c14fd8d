#include "platform/system/VoiceDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace platform {

VoiceDevice::~VoiceDevice() = default;

struct QtVoiceDevice::Private
{
    std::unique_ptr<QAudioSource> source;
    QIODevice *input = nullptr; // owned by the source
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QAudioOutput> output;
};

namespace {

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
    if (qt.sampleFormat() != QAudioFormat::Int16 && qt.sampleFormat() != QAudioFormat::UInt8)
        return false;
    format.sampleRate = qt.sampleRate();
    format.channels = qt.channelCount();
    format.bitsPerSample = qt.sampleFormat() == QAudioFormat::UInt8 ? 8 : 16;
    return format.sampleRate > 0 && format.channels > 0;
}

} // namespace

QtVoiceDevice::QtVoiceDevice(QObject *parent) : VoiceDevice(parent), d(std::make_unique<Private>()) {}

QtVoiceDevice::~QtVoiceDevice()
{
    stopInput();
    stopPlaying();
}

bool QtVoiceDevice::hasInput() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool QtVoiceDevice::startInput(PcmFormat &format, QString *error)
{
    stopInput();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        if (error)
            *error = QStringLiteral("No sound input device was found.");
        return false;
    }
    QAudioFormat qt = toQt(format);
    if (!device.isFormatSupported(qt)) {
        PcmFormat nearest;
        if (!fromQt(device.preferredFormat(), nearest)) {
            if (error)
                *error = QStringLiteral("The sound input device records in no format that can be saved as a WAV file.");
            return false;
        }
        format = nearest;
        qt = toQt(format);
    }
    d->source = std::make_unique<QAudioSource>(device, qt);
    d->input = d->source->start();
    if (!d->input || d->source->error() != QAudio::NoError) {
        if (error)
            *error = QStringLiteral("The sound input device could not be opened.");
        d->source.reset();
        d->input = nullptr;
        return false;
    }
    connect(d->input, &QIODevice::readyRead, this, [this] {
        if (d->input)
            Q_EMIT samples(d->input->readAll());
    });
    connect(d->source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && d->source && d->source->error() != QAudio::NoError)
            Q_EMIT inputFailed(QStringLiteral("The sound input device stopped."));
    });
    return true;
}

void QtVoiceDevice::stopInput()
{
    if (!d->source)
        return;
    if (d->input) {
        disconnect(d->input, nullptr, this, nullptr);
        const QByteArray rest = d->input->readAll();
        if (!rest.isEmpty())
            Q_EMIT samples(rest);
    }
    disconnect(d->source.get(), nullptr, this, nullptr);
    d->source->stop();
    d->input = nullptr;
    d->source.reset();
}

bool QtVoiceDevice::play(const QString &path, QString *error)
{
    stopPlaying();
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        if (error)
            *error = QStringLiteral("No sound output device was found.");
        return false;
    }
    d->output = std::make_unique<QAudioOutput>();
    d->player = std::make_unique<QMediaPlayer>();
    d->player->setAudioOutput(d->output.get());
    connect(d->player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            Q_EMIT finished();
    });
    connect(d->player.get(), &QMediaPlayer::errorOccurred, this, [this] { Q_EMIT finished(); });
    d->player->setSource(QUrl::fromLocalFile(path));
    d->player->play();
    return true;
}

void QtVoiceDevice::stopPlaying()
{
    if (!d->player)
        return;
    disconnect(d->player.get(), nullptr, this, nullptr);
    d->player->stop();
    d->player.reset();
    d->output.reset();
}

} // namespace platform
