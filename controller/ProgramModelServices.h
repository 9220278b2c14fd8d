#pragma once
// The card model's services as the program answers them: UIDs from the
// controller's counter, the interval table and settings of "mcf.ini", the
// controller's chapter repair with its notice, the wave player and the
// Template Ideas window's default idea. ProgramController owns one and puts
// it in force with InstallModelServices.
#include "model/ModelServices.h"
#include "model/WaveSoundPlayer.h"

class ProgramController;

class ProgramModelServices final : public UidService,
                                   public IntervalTable,
                                   public SettingsService,
                                   public ChapterRepair,
                                   public SoundService,
                                   public TemplateIdeaSource
{
public:
    explicit ProgramModelServices(ProgramController &controller);

    CompUID NewUID() override;
    std::int32_t IntervalMinutes(int index) const override;
    // The settings the model reads, taken from the controller's at each call.
    ModelSettings Settings() const override;
    void SetIdeaShape(std::int32_t canvasType) override;
    bool RepairChapter(Chapter &chapter) override;
    bool PlayAsync(const QString &path) override;
    void Stop() override;
    platform::CMetaDraw *TemplateIdeaCanvas() override;

    ModelServices All() { return ModelServices{this, this, this, this, this, this}; }

private:
    ProgramController &m_controller;
    WaveSoundPlayer m_player;
};
