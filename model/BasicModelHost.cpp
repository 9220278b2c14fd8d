/*
 * Serves the model's requests from memory: an interval table, integer and text settings, and lists
 * of what was opened or played. In record-only mode the shell and sound calls stop at those lists;
 * otherwise they go on to the system shell and a single reused sound effect.
 */
#include "model/BasicModelHost.h"

#include "model/SystemUtils.h"
#include "platform/system/UiServices.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

BasicModelHost::BasicModelHost()
{
    // Entry 0 is ten minutes, each next one eight times longer, capped.
    std::int64_t minutes = 10;
    // Gives 10, 80, 640 and so on up to 2621440 for entry 6; from entry 7 on the cap of 10000000
    // holds. The running value passes 32 bits, hence the 64-bit type.
    for (auto &entry : m_intervals) {
        entry = std::int32_t(std::min<std::int64_t>(minutes, 10000000));
        minutes *= 8;
    }
    m_ints = {{QStringLiteral("AssocDefaultCurve"), 20}, {QStringLiteral("AssocWidth"), 2},
              {QStringLiteral("AssocColor"), 0x000000}, {QStringLiteral("IdeaEdgeColor"), 0x000000},
              {QStringLiteral("IdeaEdgeWidth"), 1}, {QStringLiteral("IdeaBGFillColor"), 0xFFFFFF},
              {QStringLiteral("IdeaBGColor"), 0xFFFFFF}, {QStringLiteral("IdeaFillStyle"), 0},
              {QStringLiteral("IdeaShape"), 2}};
    m_texts = {{QStringLiteral("HyperlinkWormhole"), QStringLiteral("Hole.bmp")}};
}

BasicModelHost::~BasicModelHost() = default;

std::int32_t BasicModelHost::IntervalMinutes(int index)
{
    // Reading clamps the index, while SetInterval ignores one outside 0 to 11.
    return m_intervals[std::size_t(std::clamp(index, 0, 11))];
}

void BasicModelHost::SetInterval(int index, std::int32_t minutes)
{
    if (index >= 0 && index < 12)
        m_intervals[std::size_t(index)] = minutes;
}

bool BasicModelHost::RepairChapter(Chapter &)
{
    // The repair belongs to the program controller; this host only counts.
    ++m_repairs;
    return true;
}

bool BasicModelHost::OpenWithShell(const QString &target)
{
    m_opened << target;
    if (m_recordOnly)
        return true;
    return ::OpenWithShell(target);
}

bool BasicModelHost::PlaySoundAsync(const QString &path)
{
    if (m_recordOnly) {
        if (m_busy)
            return false;
        m_played << path;
        return true;
    }
    // One sound at a time: a request during playback is refused and not listed.
    if (m_sound && m_sound->isPlaying())
        return false;
    if (QMediaDevices::audioOutputs().isEmpty()) {
        platform::ui().message(QStringLiteral("No sound device is available to play the recording."));
        return false;
    }
    if (!m_sound)
        m_sound = std::make_unique<QSoundEffect>();
    m_sound->setSource(QUrl::fromLocalFile(path));
    m_sound->play();
    m_played << path;
    // A sound that is still loading counts as started; only an error already known gives false.
    return m_sound->status() != QSoundEffect::Error;
}

void BasicModelHost::StopSound()
{
    ++m_stops;
    if (m_sound)
        m_sound->stop();
}
