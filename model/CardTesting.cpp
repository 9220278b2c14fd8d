// The card's test pass: what is under test, what is shown at the start, the
// reveal steps, the end of the pass and the schedules that the advance and
// the learner's marks set. Every schedule change goes through the
// association's setters, which mark it modified, so that a test is never
// lost at exit however the chapter is saved.
#include "model/Card.h"

#include "model/Assoc.h"
#include "model/CardCanvasIndex.h"
#include "model/CardServices.h"
#include "model/Idea.h"
#include "model/ModelServices.h"
#include "model/Requests.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace platform::canvas;
using platform::CMetaDraw;
using cardindex::EventsOff;

namespace {

constexpr int kLastInterval = Assoc::kIntervalCount - 1;
constexpr int kShownFlags = kFlagClickable | kFlagKept;

std::uint32_t scheduleFrom(std::uint32_t base, int index) { return Assoc::dueAfterInterval(base, index); }

// The Kind test is what makes the static_cast valid. A `return` inside `work` ends only the turn
// of that one association, and the callers below use it as a `continue`.
template <typename F>
void forLiveAssocs(const Card &card, F &&work)
{
    for (CardObject *object : card.Objects()) {
        if (!object->IsDeleted() && object->Kind() == CardObject::KindAssoc)
            work(*static_cast<Assoc *>(object));
    }
}

template <typename F>
void forLiveIdeas(const Card &card, F &&work)
{
    for (CardObject *object : card.Objects()) {
        if (!object->IsDeleted() && object->Kind() == CardObject::KindIdea)
            work(*static_cast<Idea *>(object));
    }
}

// Handles of 0 and shapes no longer on the canvas are skipped quietly, so callers pass handle 2
// without asking whether the object has one. A shape that is found stays current afterwards.
void setVisible(CMetaDraw &canvas, int handle, bool visible, int flags)
{
    if (handle == 0 || !canvas.drawing().find(handle))
        return;
    canvas.SetCurrentHandle(handle);
    canvas.SetObjectVisible(visible);
    canvas.PutProperty84(flags);
}

// Events off for the scope, then fully on: the test pass wants every event
// of the canvas once it has set the card up.
class EventsOffThenOn
{
public:
    explicit EventsOffThenOn(CMetaDraw &canvas) : m_canvas(canvas) { canvas.SetEventMask(kEventMaskNone); }
    // Runs when an exception leaves the scope too, so a failed step cannot leave the canvas
    // without events.
    ~EventsOffThenOn() { m_canvas.SetEventMask(kEventMaskAll); }
    EventsOffThenOn(const EventsOffThenOn &) = delete;
    EventsOffThenOn &operator=(const EventsOffThenOn &) = delete;

private:
    CMetaDraw &m_canvas;
};

} // namespace

// The links of a pass, indexed once so that showing a card stays linear in
// its size however its ideas are chained.
struct CardTestLinks
{
    // The index is built from the connector ends that PrepareTestLinks stored in each association,
    // so that must have run first. It holds plain pointers and a snapshot of the handles, so it is
    // built for one operation and not kept.
    explicit CardTestLinks(const Card &card)
    {
        for (CardObject *object : card.Objects()) {
            if (object->IsDeleted())
                continue;
            if (object->Kind() == CardObject::KindIdea)
                cardindex::insertFirst(ideaByShape, object->canvasHandle(1), static_cast<Idea *>(object));
            else if (object->Kind() == CardObject::KindAssoc)
                leaving[static_cast<Assoc *>(object)->test().fromHandle].push_back(static_cast<Assoc *>(object));
            else
                attached[Card::uidKey(object->GetParentUID())].push_back(object);
        }
    }
    // Null when the association does not end at a live idea of this card, so callers check before
    // use.
    Idea *target(const Assoc &assoc) const { return ideaByShape.value(assoc.test().toHandle); }

    QHash<int, Idea *> ideaByShape;
    QHash<int, std::vector<Assoc *>> leaving;         // by the shape they start at
    QHash<quint64, std::vector<CardObject *>> attached; // by parent UID
};

// Clears the shown and revealed flags along with the shapes, because the cascade stops at ideas
// already flagged as shown. The underTest flag is not touched here; MarkTestedItems sets it.
void Card::HideAllObjects(CMetaDraw &canvas)
{
    platform::guarded(1175, [&] {
        EventsOffThenOn events(canvas);
        for (CardObject *object : Objects()) {
            if (object->IsDeleted())
                continue;
            setVisible(canvas, object->canvasHandle(1), false, 0);
            setVisible(canvas, object->canvasHandle(2), false, 0);
            object->scratch().shown = false;
            object->scratch().revealed = false;
        }
    });
}

void Card::ApplyTestingRule2()
{
    platform::guarded(1176, [&] {
        CardProgram &program = CardServices::Program();
        if (program.ForcedTesting())
            return;
        const std::uint32_t t = program.TestTime();
        const int percent = currentModelSettings().PercentagePullForward;
        forLiveAssocs(*this, [&](Assoc &assoc) {
            const double interval = double(assoc.GetIntervalMinutes()) * 60.0;
            // With an interval of 6000 seconds and 10 percent the window is 600 seconds. An item
            // due at t + 500 has its limit at t - 100 and is pulled forward; one due at t + 700
            // has its limit at t + 100 and stays.
            const double limit = std::trunc(double(assoc.getNextTest()) - interval * percent * 0.01);
            // Compared as unsigned values, as the clock is: a limit before
            // 1970 wraps far into the future and never applies.
            const std::uint32_t l = std::uint32_t(std::int64_t(limit));
            if (l <= t && t < assoc.getNextTest()) {
                // One second before t, because an item counts as due only when its time is
                // strictly earlier than the clock.
                assoc.setNextTest(t - 1);
                platform::ui().notice(
                    QStringLiteral("\tApplied testing special rule 2.\r\n\tPull forward next test times if falls "
                                   "within %1 of the time it was due to be tested, and something else is due for "
                                   "testing at that time.\t\r\n")
                        .arg(percent),
                    2000);
            }
        });
    });
}

// Works in two walks: the first resets every live idea and indexes it by its shape, the second
// reads the connectors and adds to the ideas' incoming counts. The counts must all be 0 before the
// second walk starts, or arrows from an earlier pass would be counted again.
void Card::PrepareTestLinks(CMetaDraw &canvas)
{
    platform::guarded(1177, [&] {
        QHash<int, Idea *> ideaByShape;
        forLiveIdeas(*this, [&](Idea &idea) {
            idea.test().incomingCount = 0;
            idea.test().centre = idea.GetCentre(canvas).value_or(QPoint());
            idea.test().markerHandle = 0;
            idea.test().recollectionMark = 0;
            cardindex::insertFirst(ideaByShape, idea.canvasHandle(1), &idea);
        });
        forLiveAssocs(*this, [&](Assoc &assoc) {
            Assoc::TestState &state = assoc.test();
            state = Assoc::TestState{};
            if (const auto *connector = canvas.drawing().find(assoc.canvasHandle(1))) {
                state.fromHandle = connector->connectorEnds[0];
                state.toHandle = connector->connectorEnds[1];
                const auto &b = connector->bounds;
                state.centre = QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
            }
            if (Idea *target = ideaByShape.value(state.toHandle))
                ++target->test().incomingCount;
            // The schedule as it stood before the pass. ApplyRecallMark counts from it, so it must
            // be saved before AdvanceTestedItems changes the live values.
            state.savedNextTest = assoc.getNextTest();
            state.savedIntervalIndex = assoc.getIntervalIndex();
        });
    });
}

void Card::MarkTestedItems(CMetaDraw &canvas)
{
    platform::guarded(1178, [&] {
        EventsOffThenOn events(canvas);
        const std::uint32_t now = NowSeconds();
        for (CardObject *object : Objects()) {
            if (object->IsDeleted())
                continue;
            // First everything but the associations is taken as under test, and an association
            // only when it is due. The second walk then takes out the ideas that an association
            // not under test leads to.
            object->scratch().underTest = object->Kind() != CardObject::KindAssoc
                || static_cast<Assoc *>(object)->getNextTest() < now;
        }
        const CardTestLinks links(*this);
        forLiveAssocs(*this, [&](Assoc &assoc) {
            if (assoc.scratch().underTest)
                return;
            Idea *target = links.target(assoc);
            if (!target)
                return;
            // One such association is enough: an idea with two incoming arrows, one due and one
            // not, ends up not under test, and neither do the objects attached to it.
            target->scratch().underTest = false;
            for (CardObject *child : links.attached.value(uidKey(target->GetUID())))
                child->scratch().underTest = false;
        });
    });
}

namespace {

// Shows `start` and everything that follows from it without being tested,
// depth first in the order of the associations, as a recursion would: the
// last idea shown is the card's focus. The recursion is kept on an explicit
// stack, so a long chain of ideas cannot exhaust the call stack.
void showCascade(Card &card, Idea &start, CMetaDraw &canvas, const CardTestLinks &links, bool forced)
{
    // Gives an idea without leaving associations a list to point at that outlives the call. The
    // other pointers lead into `links`, which is const here and so keeps its lists in place during
    // the walk.
    static const std::vector<Assoc *> none;
    struct Frame
    {
        const std::vector<Assoc *> *leaving;
        std::size_t next; // the next of them to look at
    };
    auto leavingOf = [&](const Idea &idea) {
        const auto found = links.leaving.constFind(idea.canvasHandle(1));
        return found == links.leaving.cend() ? &none : &found.value();
    };
    auto show = [&](Idea &idea) {
        idea.scratch().shown = true;
        setVisible(canvas, idea.canvasHandle(1), true, kShownFlags);
        setVisible(canvas, idea.canvasHandle(2), true, kShownFlags);
        card.scratch().focusObject = &idea;
        card.scratch().focus = idea.GetCentre(canvas).value_or(QPoint());
        for (CardObject *child : links.attached.value(Card::uidKey(idea.GetUID()))) {
            child->scratch().shown = true;
            setVisible(canvas, child->canvasHandle(1), true, kShownFlags);
            setVisible(canvas, child->canvasHandle(2), true, kShownFlags);
        }
    };
    show(start);
    // In a forced test the cascade stops after the first idea and its attached objects, whatever
    // is due, so each further step has to be revealed.
    if (forced)
        return;
    std::vector<Frame> frames{{leavingOf(start), 0}};
    while (!frames.empty()) {
        Frame &frame = frames.back();
        Idea *deeper = nullptr;
        while (frame.next < frame.leaving->size() && !deeper) {
            // The position moves on before going deeper, so when the deeper idea is finished the
            // walk resumes with the next association and not the same one.
            Assoc *assoc = (*frame.leaving)[frame.next++];
            if (assoc->scratch().underTest || assoc->scratch().shown)
                continue;
            assoc->ShowArrow(canvas, true);
            Idea *target = links.target(*assoc);
            // An idea already shown is not entered again, which ends loops. With A to B and B to
            // A, neither under test, A is shown, then B; the arrow back to A is drawn, but A is
            // shown already and the walk ends.
            if (target && !target->scratch().shown)
                deeper = target;
        }
        if (!deeper) {
            frames.pop_back();
            continue;
        }
        show(*deeper);
        frames.push_back({leavingOf(*deeper), 0}); // `frame` is not used after this
    }
}

} // namespace

// Depends on three earlier steps: PrepareTestLinks for the connector ends and incoming counts,
// HideAllObjects for cleared shown flags, and MarkTestedItems for the associations at which a
// cascade stops.
void Card::ShowStartIdeas(CMetaDraw &canvas)
{
    platform::guarded(1180, [&] {
        EventsOffThenOn events(canvas);
        const CardTestLinks links(*this);
        const bool forced = CardServices::Program().ForcedTesting();
        const CardObject *first = GetFirstObject();
        forLiveIdeas(*this, [&](Idea &idea) {
            // Ideas that no arrow leads to are the prompts. The card's first object, when it is an
            // idea, is a start as well, so a card whose ideas form a closed ring still shows
            // something to begin from.
            if (&idea == first || idea.test().incomingCount == 0)
                showCascade(*this, idea, canvas, links, forced);
        });
    });
}

// Only ever sets the revealed flag; HideAllObjects clears it. An association counts as revealed
// once the idea it leads to is shown, and one without such an idea stays unrevealed.
void Card::UpdateRevealState()
{
    platform::guarded(1181, [&] {
        const CardTestLinks links(*this);
        for (CardObject *object : Objects()) {
            if (object->IsDeleted() || object->scratch().revealed)
                continue;
            if (object->Kind() == CardObject::KindAssoc) {
                const Idea *target = links.target(*static_cast<Assoc *>(object));
                object->scratch().revealed = target && target->scratch().shown;
            } else if (object->Kind() == CardObject::KindIdea) {
                const auto leaving = links.leaving.value(object->canvasHandle(1));
                // An idea with no leaving associations gives an empty list, for which all_of is
                // true, so it counts as revealed at once and RevealNearest passes over it.
                object->scratch().revealed = std::all_of(leaving.begin(), leaving.end(),
                                                         [](const Assoc *a) { return a->scratch().shown; });
            }
        }
    });
}

void Card::RevealNearest(const QPoint &point, CMetaDraw &canvas)
{
    platform::guarded(1182, [&] {
        EventsOff events(canvas);
        CardObject *best = nullptr;
        std::int64_t bestDistance = 999999;
        for (CardObject *object : Objects()) {
            // Only what is visible and still has something to reveal can be picked. Ideas and
            // associations are measured from the centres PrepareTestLinks stored; attached objects
            // are never picked.
            if (object->IsDeleted() || !object->scratch().shown || object->scratch().revealed)
                continue;
            QPoint centre;
            if (object->Kind() == CardObject::KindIdea)
                centre = static_cast<Idea *>(object)->test().centre;
            else if (object->Kind() == CardObject::KindAssoc)
                centre = static_cast<Assoc *>(object)->test().centre;
            else
                continue;
            const double dx = double(centre.x()) - point.x();
            const double dy = double(centre.y()) - point.y();
            // The fraction is cut off before comparing: offsets of 3, 4 and of 5, 1 both give 5.
            // On such a tie the object earlier in the card's list wins, since only a smaller
            // distance replaces it.
            const auto distance = std::int64_t(std::sqrt(dx * dx + dy * dy));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = object;
            }
        }
        if (!best)
            return;
        if (best->Kind() == CardObject::KindIdea)
            RevealIdea(*static_cast<Idea *>(best), canvas);
        else
            RevealAssoc(*static_cast<Assoc *>(best), canvas);
    });
}

void Card::RevealIdea(Idea &idea, CMetaDraw &canvas)
{
    platform::guarded(1183, [&] {
        // Read before the flag is set, because the two cases differ. The first reveal of an idea
        // only draws the arrows leaving it; revealing it again follows those arrows to the ideas
        // they lead to.
        const bool wasRevealed = idea.scratch().revealed;
        idea.scratch().revealed = true;
        const CardTestLinks links(*this);
        for (Assoc *assoc : links.leaving.value(idea.canvasHandle(1))) {
            if (wasRevealed)
                RevealAssoc(*assoc, canvas);
            else
                assoc->ShowArrow(canvas, true);
        }
    });
}

// Shows the idea at the arrow's end and, unless the test is forced, all that follows from it
// without being tested. The flag is set before the target is looked up, so an association acts
// once per pass even when it leads to no idea.
void Card::RevealAssoc(Assoc &assoc, CMetaDraw &canvas)
{
    platform::guarded(1184, [&] {
        if (assoc.scratch().revealed)
            return;
        assoc.scratch().revealed = true;
        const CardTestLinks links(*this);
        if (Idea *target = links.target(assoc))
            showCascade(*this, *target, canvas, links, CardServices::Program().ForcedTesting());
    });
}

bool Card::CheckTestPassFinished()
{
    bool finished = false;
    platform::guarded(1185, [&] {
        int hiddenLinks = 0;
        int hiddenOthers = 0;
        for (const CardObject *object : Objects()) {
            if (object->IsDeleted() || object->scratch().shown)
                continue;
            const bool link = object->Kind() == CardObject::KindIdea || object->Kind() == CardObject::KindAssoc;
            // The conditional yields one of the two counters itself, so the increment changes the
            // chosen one.
            ++(link ? hiddenLinks : hiddenOthers);
        }
        if (hiddenLinks > 0)
            return;
        // Attached objects alone do not hold the pass open. With one hidden enhancer and every
        // idea and association shown, the message appears and the result is still true; one hidden
        // idea gives false and no message.
        if (hiddenOthers > 0)
            platform::ui().messageBox(QStringLiteral(
                "There are items that don't appear to have a parent idea - still not visible but finished testing !!"));
        finished = true;
    });
    return finished;
}

void Card::AdvanceTestedItems()
{
    platform::guarded(1186, [&] {
        const std::uint32_t t = CardServices::Program().TestTime();
        m_modified = true;
        int advanced = 0;
        forLiveAssocs(*this, [&](Assoc &assoc) {
            if (!assoc.scratch().underTest)
                return;
            // Moves one step up and stays at the last interval once there. It starts from the live
            // index and leaves underTest set, so a second call in the same pass would move every
            // tested item up again.
            const int index = std::min(assoc.getIntervalIndex() + 1, kLastInterval);
            assoc.setSchedule(scheduleFrom(t, index), index);
            ++advanced;
        });
        CardServices::Statistics().AddRevisedItems(advanced);
    });
}

void Card::MarkRecollection(int handle, CMetaDraw &canvas)
{
    platform::guarded(1187, [&] {
        EventsOff events(canvas);
        CardObject *object = FindObjectByDrawNumber(handle, false);
        if (!object || object->Kind() != CardObject::KindIdea || object->canvasHandle(1) <= kLastReservedHandle)
            return;
        auto &idea = *static_cast<Idea *>(object);
        const int shape = idea.canvasHandle(1);
        const auto *drawn = canvas.drawing().find(shape);
        if (!drawn)
            return;
        // A connector's second end is the shape it leads to, so this asks whether some arrow on
        // the canvas arrives at the idea.
        const bool incoming = std::any_of(drawn->connectors.begin(), drawn->connectors.end(), [&](int connector) {
            const auto *line = canvas.drawing().find(connector);
            return line && line->connectorEnds[1] == shape;
        });
        if (!incoming) {
            platform::ui().notice(QStringLiteral("\n\t\tThis object is one of the Initial prompts / Questions,\t\t\n\t\t "
                                                 "and as such you cannot mark yourself on your recollection of THE "
                                                 "QUESTION... only the answer\t\t\n"),
                                  3000);
            return;
        }
        const std::uint32_t t = CardServices::Program().TestTime();
        StudyStatistics &statistics = CardServices::Statistics();
        const bool underTest = idea.scratch().underTest;
        int &mark = idea.test().recollectionMark;
        // Each call moves the mark from green (0) to orange (1), to red (2) and back to green. For
        // a tested idea whose saved interval index was 3, AdvanceTestedItems has set 4; orange
        // then gives 3, red 2, and green 4 again.
        switch (mark) {
        case 0:
            mark = 1;
            if (!underTest) {
                platform::ui().notice(QStringLiteral("This idea not being tested this time.. so marking Orange does "
                                                     "not change when it will next be tested..."),
                                      2000);
                return;
            }
            statistics.ShiftGreenToOrange();
            ApplyRecallMark(0, t, shape);
            break;
        case 1:
            mark = 2;
            // AdvanceTestedItems did not count an untested idea, and the orange step left the
            // statistics alone. It is therefore added as a revised item and moved to orange first,
            // so that the shift to red has an item to move.
            if (!underTest) {
                statistics.AddRevisedItems(1);
                statistics.ShiftGreenToOrange();
            }
            statistics.ShiftOrangeToRed();
            ApplyRecallMark(-1, t, shape);
            break;
        default:
            mark = 0;
            statistics.ShiftRedToGreen();
            if (underTest) {
                ApplyRecallMark(+1, t, shape);
            } else {
                // Takes back the item that the red step added, and a base of 0 asks
                // ApplyRecallMark to restore the saved schedule, so a full round of marks leaves
                // an untested idea as it began.
                statistics.AddRevisedItems(-1);
                ApplyRecallMark(0, 0, shape);
            }
            break;
        }
        idea.ShowTestingMark(canvas);
    });
}

// Reschedules every live association that leads to the shape, under test or not. A base of 0 is no
// time but the order to put the saved schedule back.
void Card::ApplyRecallMark(int delta, std::uint32_t base, int handle)
{
    platform::guarded(1188, [&] {
        forLiveAssocs(*this, [&](Assoc &assoc) {
            const Assoc::TestState &state = assoc.test();
            if (state.toHandle != handle)
                return;
            if (base == 0) {
                assoc.setSchedule(state.savedNextTest, state.savedIntervalIndex);
                return;
            }
            // Counting from the saved index keeps repeated marks from adding up. The ends hold: a
            // saved index of 0 with -1 stays 0, and the last index with +1 stays the last.
            const int index = std::clamp(state.savedIntervalIndex + delta, 0, kLastInterval);
            assoc.setSchedule(scheduleFrom(base, index), index);
        });
    });
}

void Card::ShowAllObjects(CMetaDraw &canvas)
{
    platform::guarded(1189, [&] {
        for (CardObject *object : Objects()) {
            if (object->IsDeleted())
                continue;
            if (object->Kind() == CardObject::KindAssoc) {
                auto *assoc = static_cast<Assoc *>(object);
                // An association follows its own visibility setting, so one that is normally
                // invisible goes back to hidden even if the test had drawn its arrow.
                assoc->ShowArrow(canvas, !assoc->isNormallyInvisible());
                continue;
            }
            setVisible(canvas, object->canvasHandle(1), true, kShownFlags);
            setVisible(canvas, object->canvasHandle(2), true, kShownFlags);
        }
        canvas.SetRedraw(true);
    });
}

bool Card::HasDueItems() const
{
    const std::uint32_t now = NowSeconds();
    bool due = false;
    // An item never scheduled has a time of 0, which lies before the present, so it counts as due
    // here.
    forLiveAssocs(*this, [&](const Assoc &assoc) { due = due || assoc.getNextTest() < now; });
    return due;
}

bool Card::OfferTestModeOnOpen()
{
    bool testNow = false;
    platform::guarded(1190, [&] {
        CardProgram &program = CardServices::Program();
        if (program.Mode() != CardProgram::kModeNavigation || !HasDueItems())
            return;
        const Assoc *smallest = nullptr;
        forLiveAssocs(*this, [&](const Assoc &assoc) {
            if (!smallest || assoc.getIntervalIndex() < smallest->getIntervalIndex())
                smallest = &assoc;
        });
        const std::int32_t minutes = smallest ? smallest->GetIntervalMinutes() : 0;
        // Splits the minutes into days, hours and minutes: 1530 gives 1 day, 1 hour and 30
        // minutes.
        const DueCardChoice choice = CardServices::DueOffer().Ask(minutes / 1440, (minutes % 1440) / 60, minutes % 60);
        if (choice.result == DueCardChoice::TestNow) {
            program.SendRequest(toRequest(requests::ChangeRevisionAndTestingToTestMode{}));
            // The queue runs only after the present handler has returned, so the forced flag
            // cleared on the next line is already off when the request is carried out.
            program.processRequestsSoon();
            program.setForcedTesting(false);
            testNow = true;
        } else if (choice.result == DueCardChoice::Delay) {
            const std::uint32_t now = NowSeconds();
            // Added in 64 bits and capped at the largest 32-bit time, because a long delay would
            // otherwise wrap round to a time in the past and leave the items due.
            const auto later = std::uint32_t(
                std::min<std::int64_t>(std::int64_t(now) + choice.delaySeconds, std::numeric_limits<std::uint32_t>::max()));
            forLiveAssocs(*this, [&](Assoc &assoc) {
                if (assoc.getNextTest() < now)
                    assoc.setNextTest(later);
            });
        }
        // Written after every choice, Continue included, so the check box counts however the offer
        // was answered.
        program.setReviewBeforeOpeningDueCard(!choice.dontAskAgain);
    });
    return testNow;
}

void Card::ScheduleNewItems()
{
    platform::guarded(1191, [&] {
        const std::uint32_t now = NowSeconds();
        bool any = false;
        forLiveAssocs(*this, [&](Assoc &assoc) {
            // A time of 0 marks an item that was never scheduled. Items that have a time keep it,
            // so opening the card again does not push their tests back.
            if (assoc.getNextTest() != 0)
                return;
            assoc.setNextTest(scheduleFrom(now, assoc.getIntervalIndex()));
            any = true;
        });
        if (any)
            platform::ui().notice(QStringLiteral("Viewing new information - added to testable items"), 1000);
    });
}

// Moves times only forward, never back: an item due at t or later keeps its time, and one never
// scheduled gets t as its first.
void Card::PostponeDueBefore(std::uint32_t t)
{
    forLiveAssocs(*this, [&](Assoc &assoc) {
        if (assoc.getNextTest() < t)
            assoc.setNextTest(t);
    });
}
