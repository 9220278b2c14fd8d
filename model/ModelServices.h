#pragma once
// What the card model needs from the program around it, as small typed
// services: new UIDs, the revision interval table, the settings it reads, the
// chapter repair, the sound player and recorder, and the template idea. The program
// controller implements them and main() installs them once at start with
// ModelServices::Install; tests install the doubles of tests/support.
//
// The model never falls back to a substitute of its own: a model object that
// needs a service nobody installed throws MissingModelService naming it. A
// private UID counter would hand out UIDs that collide with the program's,
// and a repair that does nothing would pass a damaged chapter as sound.
#include "model/CompUID.h"
#include "platform/system/ColorRef.h"

#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

class Chapter;
namespace platform {
class CMetaDraw;
}

// New identities for chapters, cards and card objects.
class UidService
{
public:
    virtual ~UidService();
    // A fresh UID pair, never given out before in this run.
    virtual CompUID NewUID() = 0;
};

// The twelve revision intervals of the program's settings.
class IntervalTable
{
public:
    static constexpr int kCount = 12;
    using Minutes = std::array<std::int32_t, kCount>;
    virtual ~IntervalTable();
    // Entry `index` (0 to kCount - 1; callers clamp with Clamp) in minutes.
    virtual std::int32_t intervalMinutes(int index) const = 0;

    // The table a new program folder starts with: 10 minutes, then each
    // entry eight times the one before, capped at 10000000.
    static Minutes Defaults();
    // `index` brought into 0 to kCount - 1.
    static int Clamp(int index);
};

// The settings the model reads, by name, with the settings file's defaults.
// A struct rather than string keys: a misspelt name does not compile, where a
// misspelt key silently read 0.
struct ModelSettings
{
    std::int32_t AssocDefaultCurve = 20; // percent
    std::int32_t AssocWidth = 2;
    platform::COLORREF AssocColor = 0x000000;
    platform::COLORREF IdeaEdgeColor = 0x000000;
    std::int32_t IdeaEdgeWidth = 1;
    platform::COLORREF IdeaBGFillColor = 0xFFFFFF;
    platform::COLORREF IdeaBGColor = 0xFFFFFF;
    std::int32_t IdeaFillStyle = 0;
    std::int32_t IdeaShape = 2; // canvas type of new ideas' shape
    // "Hole.bmp" names the program folder's picture; anything else is a path.
    QString HyperlinkWormhole = QStringLiteral("Hole.bmp");
    QString TextNewIdeaTextFontFace;
    std::int32_t TextNewIdeaTextSize = 0; // 0: the renderer's own size
    platform::COLORREF TextNewIdeaTextFontColor = 0x000000;
    bool ResizableEdgeToEditTextTF = false;
    // Testing special rule 2 pulls a test forward within this percentage of
    // its interval.
    std::int32_t PercentagePullForward = 25;
    // Whether opening a due card offers the test first (the card program
    // writes it, CardProgram::setReviewBeforeOpeningDueCard).
    bool ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = true;
};

class SettingsService
{
public:
    virtual ~SettingsService();
    virtual ModelSettings Settings() const = 0;
    // The one setting the model writes: the shape the learner chose last.
    virtual void setIdeaShape(std::int32_t canvasType) = 0;
};

// Mends duplicate card UIDs and unknown parents after a chapter is read.
class ChapterRepair
{
public:
    virtual ~ChapterRepair();
    // True when the repair ran.
    virtual bool RepairChapter(Chapter &chapter) = 0;
};

// Plays embedded recordings.
class SoundService
{
public:
    virtual ~SoundService();
    // Starts playing a wave file without waiting. False when a sound is
    // playing already or the file cannot be played.
    virtual bool playAsync(const QString &path) = 0;
    virtual void Stop() = 0;
};

// Records a voice note, or lets the learner pick a WAV file, for a new sound
// on a card.
class SoundRecorder
{
public:
    virtual ~SoundRecorder();
    // The path of the WAV file to add, or empty when the learner added none
    // (closed the recorder, or a save failed and was reported).
    virtual QString recordOrChooseWave() = 0;
};

// The default template idea of the Template Ideas window.
class TemplateIdeaSource
{
public:
    virtual ~TemplateIdeaSource();
    // Its canvas, or null when there is none. Not owned.
    virtual platform::CMetaDraw *templateIdeaCanvas() = 0;
};

// Thrown when the model needs a service that was not installed: a fault of
// the program's start, not of the learner's data.
class MissingModelService : public std::logic_error
{
public:
    explicit MissingModelService(const char *service);
};

// The installed `service`, or MissingModelService naming it.
template <typename T>
T &requiredService(T *service, const char *name)
{
    if (!service)
        throw MissingModelService(name);
    return *service;
}

// The installed services. None is owned; each must outlive its use, and
// Install again (or with nulls) before destroying one.
struct ModelServices
{
    UidService *uids = nullptr;
    IntervalTable *intervals = nullptr;
    SettingsService *settings = nullptr;
    ChapterRepair *repair = nullptr;
    SoundService *sound = nullptr;
    TemplateIdeaSource *templateIdeas = nullptr;
    SoundRecorder *recorder = nullptr;

    // Replaces the whole set; gives the set it replaced.
    static ModelServices Install(const ModelServices &services);
    static const ModelServices &Installed();

    // Each gives its service or throws MissingModelService.
    static UidService &Uids();
    static const IntervalTable &Intervals();
    static SettingsService &Settings();
    static ChapterRepair &Repair();
    static SoundService &Sound();
    static TemplateIdeaSource &TemplateIdeas();
    static SoundRecorder &Recorder();
};

// Shorthands for the model's own use.
inline CompUID newModelUID() { return ModelServices::Uids().NewUID(); }
inline ModelSettings currentModelSettings() { return ModelServices::Settings().Settings(); }
