#pragma once
// What the card model needs from the program around it: new UIDs, the
// revision interval table, a few settings, the chapter repair, the shell and
// the sound player. The program controller implements it; until one is
// installed, a BasicModelHost with the defaults serves (and tests use one).
#include "model/CompUID.h"

#include <QString>
#include <cstdint>

class Chapter;
namespace platform {
class CMetaDraw;
}

class ModelHost
{
public:
    virtual ~ModelHost();

    // A fresh UID pair, never given out before in this run.
    virtual CompUID NewUID() = 0;
    // Entry `index` (0 to 11) of the interval table, in minutes.
    virtual std::int32_t IntervalMinutes(int index) = 0;
    // Setting values by their settings-file key (for example "AssocWidth",
    // "HyperlinkWormhole"); an unknown key gives 0 or an empty text.
    virtual std::int32_t SettingInt(const QString &key) = 0;
    virtual QString SettingText(const QString &key) = 0;
    virtual void SetSettingInt(const QString &key, std::int32_t value) = 0;
    // Mends duplicate card UIDs and unknown parents after a load; true when
    // the repair ran.
    virtual bool RepairChapter(Chapter &chapter) = 0;
    // Opens a web address or document with the desktop; false when refused.
    virtual bool OpenWithShell(const QString &target) = 0;
    // Starts playing a wave file without waiting. False when a sound is
    // playing already or the file cannot be played.
    virtual bool PlaySoundAsync(const QString &path) = 0;
    virtual void StopSound() = 0;
    // The canvas of the default template idea (Template Ideas window), or
    // null when there is none. Not owned.
    virtual platform::CMetaDraw *TemplateIdeaCanvas() = 0;

    // The host in force (never null).
    static ModelHost &instance();
    // Installs `host` (not owned); nullptr restores the built-in default.
    static void setInstance(ModelHost *host);
};

inline ModelHost &modelHost() { return ModelHost::instance(); }
