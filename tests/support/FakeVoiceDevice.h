#pragma once
// The test double of the voice device: an input that exists or not, whose
// samples the test feeds, and a player that records what it was asked to
// play. No sound hardware is touched.
#include "platform/system/VoiceDevice.h"

#include <QStringList>

class FakeVoiceDevice final : public platform::VoiceDevice
{
public:
    bool hasInput() const override { return input; }
    bool startInput(platform::PcmFormat &format, QString *error) override
    {
        if (!input || failStart) {
            if (error)
                *error = QStringLiteral("The sound input device could not be opened.");
            return false;
        }
        started = format;
        recording = true;
        return true;
    }
    void stopInput() override { recording = false; }
    bool play(const QString &path, QString *) override
    {
        played << path;
        return true;
    }
    void stopPlaying() override {}

    // Delivers `pcm` as the input would while recording.
    void feed(const QByteArray &pcm)
    {
        if (recording)
            Q_EMIT samples(pcm);
    }

    bool input = true;
    bool failStart = false;
    bool recording = false;
    platform::PcmFormat started;
    QStringList played;
};
