#pragma once
// The card model's services as the program answers them: UIDs from the
// controller's counter, the interval table and settings of "mcf.ini", the
// controller's chapter repair with its notice, the wave player and the
// Template Ideas window's default idea; and the card rules' view of the
// program: its request queue, test state, study statistics and the offer made
// when a due card opens. ProgramController owns one and puts it in force with
// InstallModelServices.
#include "model/CardServices.h"
#include "model/ModelServices.h"
#include "model/WaveSoundPlayer.h"

class ProgramController;

class ProgramModelServices final : public UidService,
                                   public IntervalTable,
                                   public SettingsService,
                                   public ChapterRepair,
                                   public SoundService,
                                   public TemplateIdeaSource,
                                   public SoundRecorder,
                                   public CardProgram,
                                   public StudyStatistics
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
    // The recorder window the program installed on the controller.
    QString RecordOrChooseWave() override;

    void SendRequest(const QString &request) override;
    void ProcessRequestsSoon() override;
    int Mode() const override;
    std::uint32_t TestTime() const override;
    bool ForcedTesting() const override;
    void SetForcedTesting(bool forced) override;
    bool HoldRedraw() const override;
    platform::CMetaDraw *DefaultTemplateCardCanvas() override;
    void SetReviewBeforeOpeningDueCard(bool ask) override;

    void CountIdeaCreated() override;
    void UncountIdeaCreated() override;
    void AddRevisedItems(int count) override;
    void ShiftGreenToOrange() override;
    void ShiftOrangeToRed() override;
    void ShiftRedToGreen() override;

    ModelServices All() { return ModelServices{this, this, this, this, this, this, this}; }
    // `offer` is not owned and must outlive the installed set.
    CardServices Card(DueCardOffer *offer) { return CardServices{this, this, offer}; }

private:
    ProgramController &m_controller;
    WaveSoundPlayer m_player;
};
