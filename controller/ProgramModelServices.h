#pragma once
// The card model's services as the program answers them: UIDs from the
// controller's counter, the interval table and settings of "mcf.ini", the
// controller's chapter repair with its notice, the wave player and the
// Template Ideas window's default idea; and the card rules' view of the
// program: its request queue, test state, study statistics and the offer made
// when a due card opens. ProgramController owns one and puts it in force with
// installModelServices.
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
    std::int32_t intervalMinutes(int index) const override;
    // The settings the model reads, taken from the controller's at each call.
    ModelSettings Settings() const override;
    void setIdeaShape(std::int32_t canvasType) override;
    bool RepairChapter(Chapter &chapter) override;
    bool playAsync(const QString &path) override;
    void Stop() override;
    platform::CMetaDraw *templateIdeaCanvas() override;
    // The recorder window the program installed on the controller.
    QString recordOrChooseWave() override;

    void SendRequest(const QString &request) override;
    void processRequestsSoon() override;
    int Mode() const override;
    std::uint32_t TestTime() const override;
    bool ForcedTesting() const override;
    void setForcedTesting(bool forced) override;
    platform::CMetaDraw *defaultTemplateCardCanvas() override;
    void setReviewBeforeOpeningDueCard(bool ask) override;

    void CountIdeaCreated() override;
    void uncountIdeaCreated() override;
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
