/*
 * Holds one set of unowned service pointers that the accessors read afresh on each call. Install
 * swaps the whole set, so a pointer left null in the new set makes its accessor throw. The default
 * interval table needs no installed service.
 */
#include "model/ModelServices.h"

#include <QtGlobal>

#include <algorithm>

namespace {

ModelServices g_services;

} // namespace

UidService::~UidService() = default;
IntervalTable::~IntervalTable() = default;

IntervalTable::Minutes IntervalTable::Defaults()
{
    Minutes table{};
    // 64 bits wide because the product keeps growing past the cap: entry 6 is 2621440, entry 7
    // would be 20971520 and becomes 10000000, and by entry 11 the uncapped value no longer fits 32
    // bits.
    std::int64_t minutes = 10;
    for (auto &entry : table) {
        entry = std::int32_t(std::min<std::int64_t>(minutes, 10000000));
        minutes *= 8;
    }
    return table;
}

// An index of -1 gives 0 and 12 gives 11.
int IntervalTable::Clamp(int index) { return std::clamp(index, 0, kCount - 1); }
SettingsService::~SettingsService() = default;
ChapterRepair::~ChapterRepair() = default;
SoundService::~SoundService() = default;
TemplateIdeaSource::~TemplateIdeaSource() = default;
SoundRecorder::~SoundRecorder() = default;

MissingModelService::MissingModelService(const char *service)
    : std::logic_error(std::string("The card model needs the ") + service
                       + " service, and the program installed none (ModelServices::Install).")
{
    // Loud in the log too: the guard that catches this reports only a place.
    qCritical("%s", what());
}

ModelServices ModelServices::Install(const ModelServices &services)
{
    // Copied before the overwrite, so a caller can put the former set back by passing the result
    // to Install again.
    const ModelServices previous = g_services;
    g_services = services;
    return previous;
}

const ModelServices &ModelServices::Installed() { return g_services; }

UidService &ModelServices::Uids() { return requiredService(g_services.uids, "UID"); }
const IntervalTable &ModelServices::Intervals() { return requiredService(g_services.intervals, "interval table"); }
SettingsService &ModelServices::Settings() { return requiredService(g_services.settings, "settings"); }
ChapterRepair &ModelServices::Repair() { return requiredService(g_services.repair, "chapter repair"); }
SoundService &ModelServices::Sound() { return requiredService(g_services.sound, "sound"); }
TemplateIdeaSource &ModelServices::TemplateIdeas() { return requiredService(g_services.templateIdeas, "template idea"); }
SoundRecorder &ModelServices::Recorder() { return requiredService(g_services.recorder, "sound recorder"); }
