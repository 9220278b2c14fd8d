#pragma once
// Everything the settings file "mcf.ini" holds, as plain values with the
// defaults of a first run. ProgramController owns one ProgramSettings; the
// reader and writer are SettingsFile's.
#include "model/ModelServices.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Drawing defaults and option flags.
struct InstanceData
{
    bool SplashScreen = true;
    bool AutoJoin = true;
    bool ReturnTriggersCtrlMTF = false;
    bool ResizableEdgeToEditTextTF = true;
    bool CheckAllLinked = false;
    bool ShowTipsAtStartup = true;
    bool AutoAddInvisibleConnects = false;
    bool ShowTutorialAtStartupTF = true;
    bool ShowPracticeAnswerBox = false;
    bool ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = true;
    std::uint32_t MaxNoOpenChildWindowsBeforeStartClosingInIdleTime = 6;
    std::int32_t tStandardBackupInMins = 5;
    std::uint32_t TimeBreakIntervalsInMins = 30;
    std::int32_t PercentagePullForward = 25;
    std::int32_t TextFontColor = 0;
    std::int32_t TextNewIdeaTextFontColor = 0;
    QString TextNewIdeaTextFontFace = QStringLiteral("Arial");
    std::int32_t TextNewIdeaTextSize = 16;
    float IdeaEdgeWidth = 2.0f;
    std::int32_t IdeaEdgeColor = 15790335;   // RGB(255,240,240)
    std::int32_t IdeaBGColor = 16777215;     // white
    std::int32_t IdeaBGFillColor = 15794160; // RGB(240,255,240)
    std::int32_t IdeaFillStyle = 0;
    std::int32_t IdeaShape = 0;
    std::int32_t AssocDefaultCurve = 20;
    std::int32_t AssocColor = 0;
    float AssocWidth = 2.0f;
    std::uint16_t AssocStyleEndArrow = 6;
    float EnhancementLineWidth = 2.0f;
    std::int32_t EnhancementLineColor = 0;
    std::int32_t EnhancementFillColor = 0;
    std::uint16_t EnhancementFillStyle = 0;
    QString HyperlinkWormhole = QStringLiteral("Hole.bmp");
    std::uint32_t FastAssociation = 1000;
    std::uint32_t TipNumber = 0;

    friend bool operator==(const InstanceData &, const InstanceData &) = default;
};

// The study statistics that outlive a run (StudyTimer keeps the rest).
struct StudyStats
{
    std::uint32_t inactivityLimit = 300; // seconds
    std::uint32_t studyToday = 0;
    std::uint32_t studyReset = 0;
    std::uint32_t ideasToday = 0;
    std::uint32_t ideasReset = 0;
    std::uint32_t revisedToday = 0;
    std::uint32_t revisedReset = 0;
    std::uint32_t revisionSecondsToday = 0;
    std::uint32_t revisionSecondsReset = 0;
    std::uint32_t green = 0;
    std::uint32_t orange = 0;
    std::uint32_t red = 0;
    std::uint32_t startTomorrow = 0; // 0 until set from the clock
    std::uint32_t dayStartHour = 4;
    std::uint32_t lastReset = 0;

    friend bool operator==(const StudyStats &, const StudyStats &) = default;
};

struct ProgramSettings
{
    static constexpr std::int32_t kVersion = 3007;

    std::int32_t version = -1; // as read; the writer always writes kVersion
    bool AmericanDatesTF = false;
    std::int32_t qwrLeft = 0, qwrTop = 0, qwrRight = 0, qwrBottom = 0; // main window rectangle
    std::uint32_t InstanceObjectCounter = 0;
    QString WorkingDirectory; // the user's home folder until set
    QString LastActiveTemplate;
    StudyStats stats;
    InstanceData data;
    std::int32_t StartupLoadOption = 1; // 0 blank, 1 last layout, 2 layout library
    std::int32_t IsNotFirstTimeOpen = 0;
    IntervalTable::Minutes intervals = IntervalTable::Defaults(); // revision intervals by IntervalIndex
    QStringList recentFiles; // oldest first, no duplicates, the newest ten (SettingsFile::kMaxRecentFiles)

    ProgramSettings();
    // Moves `path` to the newest place, adding it when it is new; the
    // oldest beyond the newest ten goes.
    void AddRecentFile(const QString &path);

    friend bool operator==(const ProgramSettings &, const ProgramSettings &) = default;
};
