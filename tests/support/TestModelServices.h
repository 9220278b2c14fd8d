#pragma once
// The test double of the model's services: UIDs from a UidSource, the default
// interval table (10 minutes, then eight times longer each step), settings
// held in a struct the test may change, a repair and a sound player that only
// count and record, a recorder that gives what the test scripts. Header only, so that the fuzz targets and benchmarks can
// use it without the test library.
#include "model/CompUID.h"
#include "model/ModelServices.h"
#include "tests/support/ScopedServices.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <array>

class TestModelServices final : public UidService,
                                public IntervalTable,
                                public SettingsService,
                                public ChapterRepair,
                                public SoundService,
                                public TemplateIdeaSource,
                                public SoundRecorder
{
public:
    CompUID NewUID() override { return uidSource.next(); }
    std::int32_t intervalMinutes(int index) const override
    {
        return intervals[std::size_t(Clamp(index))];
    }
    ModelSettings Settings() const override { return settings; }
    void setIdeaShape(std::int32_t canvasType) override { settings.IdeaShape = canvasType; }
    bool RepairChapter(Chapter &) override
    {
        ++repairs;
        return true;
    }
    bool playAsync(const QString &path) override
    {
        if (playerBusy)
            return false;
        played << path;
        return true;
    }
    void Stop() override { ++stops; }
    platform::CMetaDraw *templateIdeaCanvas() override { return templateCanvas; }
    // Runs the scripted recorder (none: the learner added nothing).
    QString recordOrChooseWave() override
    {
        ++recordings;
        return recorder ? recorder() : QString();
    }

    ModelServices All()
    {
        return ModelServices{this, this, this, this, this, this, this};
    }

    UidSource uidSource;
    Minutes intervals = Defaults();
    ModelSettings settings;
    int repairs = 0;
    QStringList played;
    bool playerBusy = false; // the player refuses, as when a sound is playing
    int stops = 0;
    platform::CMetaDraw *templateCanvas = nullptr;
    std::function<QString()> recorder; // what the recorder gives, each time
    int recordings = 0;
};

// Installs a TestModelServices for the lifetime of the scope and puts back
// what was installed before.
class ScopedModelServices : public ScopedServices<TestModelServices, ModelServices>
{
};
