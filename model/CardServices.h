#pragma once
// What a card's testing and editing rules need from the program around them,
// beyond the model's own services: the request queue, the program's test
// state, the study statistics and the offer made when a due card is opened.
// The program controller implements them and main() installs them with
// CardServices::Install; tests install the doubles of tests/support.
//
// As with ModelServices, nothing falls back to a substitute: a rule that
// needs a service nobody installed throws MissingModelService naming it.
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {
class CMetaDraw;
}

// The program's shared state and its request queue, as a card sees them.
class CardProgram
{
public:
    static constexpr int kModeNavigation = 1;

    virtual ~CardProgram();
    // Queues a request (tag-text) for the main window's dispatcher.
    virtual void SendRequest(const QString &request) = 0;
    // Has the queued requests run as soon as the handler on the stack has
    // returned (never inside the dispatcher or a window's event).
    virtual void processRequestsSoon() = 0;
    // The program's mode (kModeNavigation, editing, testing).
    virtual int Mode() const = 0;
    // The time the current test pass counts from, in seconds since 1970.
    virtual std::uint32_t TestTime() const = 0;
    // Set when the learner forces a test of a card that is not due.
    virtual bool ForcedTesting() const = 0;
    virtual void setForcedTesting(bool forced) = 0;
    // The Template Cards window's default template card canvas, or null.
    // Not owned.
    virtual platform::CMetaDraw *defaultTemplateCardCanvas() = 0;
    // Writes the setting ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF.
    virtual void setReviewBeforeOpeningDueCard(bool ask) = 0;
};

// The study statistics the card's rules feed.
class StudyStatistics
{
public:
    virtual ~StudyStatistics();
    virtual void CountIdeaCreated() = 0;
    // An idea counted as created that an undo step took away again.
    virtual void uncountIdeaCreated() = 0;
    virtual void AddRevisedItems(int count) = 0;
    virtual void ShiftGreenToOrange() = 0;
    virtual void ShiftOrangeToRed() = 0;
    virtual void ShiftRedToGreen() = 0;
};

// The choice the learner makes when a card that is due is opened.
struct DueCardChoice
{
    enum Result : int { TestNow = 1, Delay = 2, Continue = 3 };
    int result = Continue;
    std::uint32_t delaySeconds = 0; // with Delay: added to now
    bool dontAskAgain = false;      // the check box "don't ask me again"
};

class DueCardOffer
{
public:
    virtual ~DueCardOffer();
    // Shows the offer, preset with the card's smallest interval; the choice
    // made (closing the window is Continue).
    virtual DueCardChoice Ask(std::int32_t days, std::int32_t hours, std::int32_t minutes) = 0;
};

// The installed services; none is owned, each must outlive its use.
struct CardServices
{
    CardProgram *program = nullptr;
    StudyStatistics *statistics = nullptr;
    DueCardOffer *dueOffer = nullptr;

    // Replaces the whole set; gives the set it replaced.
    static CardServices Install(const CardServices &services);
    static const CardServices &Installed();

    // Each gives its service or throws MissingModelService.
    static CardProgram &Program();
    static StudyStatistics &Statistics();
    static DueCardOffer &DueOffer();
};
