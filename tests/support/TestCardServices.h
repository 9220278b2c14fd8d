#pragma once
// The test double of the card's program services: the request queue, the
// test state and the statistics are recorded, and the due-card offer answers
// from a script. Header only, for the tests and the benchmarks.
#include "model/CardServices.h"
#include "tests/support/ScopedServices.h"

#include <QStringList>

#include <deque>

class TestCardServices final : public CardProgram, public StudyStatistics, public DueCardOffer
{
public:
    void SendRequest(const QString &request) override { requests << request; }
    void processRequestsSoon() override { ++processed; }
    int Mode() const override { return mode; }
    std::uint32_t TestTime() const override { return testTime; }
    bool ForcedTesting() const override { return forced; }
    void setForcedTesting(bool on) override { forced = on; }
    platform::CMetaDraw *defaultTemplateCardCanvas() override { return templateCardCanvas; }
    void setReviewBeforeOpeningDueCard(bool ask) override { reviewBeforeOpening = ask; }

    void CountIdeaCreated() override { ++ideasCreated; }
    void uncountIdeaCreated() override { --ideasCreated; }
    void AddRevisedItems(int count) override { revised += count; }
    void ShiftGreenToOrange() override { statistics << QStringLiteral("GreenToOrange"); }
    void ShiftOrangeToRed() override { statistics << QStringLiteral("OrangeToRed"); }
    void ShiftRedToGreen() override { statistics << QStringLiteral("RedToGreen"); }

    DueCardChoice Ask(std::int32_t days, std::int32_t hours, std::int32_t minutes) override
    {
        offered << QStringLiteral("%1 %2 %3").arg(days).arg(hours).arg(minutes);
        DueCardChoice choice;
        if (!answers.empty()) {
            choice = answers.front();
            answers.pop_front();
        }
        return choice;
    }

    CardServices All() { return CardServices{this, this, this}; }

    QStringList requests;
    int processed = 0;
    int mode = kModeNavigation;
    std::uint32_t testTime = 0;
    bool forced = false;
    platform::CMetaDraw *templateCardCanvas = nullptr;
    std::optional<bool> reviewBeforeOpening;
    int ideasCreated = 0;
    int revised = 0;
    QStringList statistics;
    QStringList offered;
    std::deque<DueCardChoice> answers;
};

// Installs a TestCardServices for the scope and puts back what was before.
class ScopedCardServices : public ScopedServices<TestCardServices, CardServices>
{
};
