/*
 * Translates the calls of the card model and the card rules into calls on the controller and its
 * schedule, folders and flags. No answer is cached, so each call sees the program's state at that
 * moment, and the setters write into the same InstanceData that Settings() reads. Apart from the
 * wave player, the class holds no state of its own.
 */
#include "controller/ProgramModelServices.h"

#include "controller/ProgramController.h"

#include <cmath>

ProgramModelServices::ProgramModelServices(ProgramController &controller) : m_controller(controller) {}

CompUID ProgramModelServices::NewUID() { return m_controller.NewUID(); }

std::int32_t ProgramModelServices::intervalMinutes(int index) const { return m_controller.schedule().intervalMinutes(index); }

// Builds a copy field by field: a ModelSettings handed out earlier doesn't follow later changes. A
// setting newly added to the struct needs its line here too, or the model won't get the stored
// value.
ModelSettings ProgramModelServices::Settings() const
{
    const InstanceData &d = m_controller.folders().Data();
    ModelSettings s;
    s.AssocDefaultCurve = d.AssocDefaultCurve;
    // The model draws whole widths; the settings keep the file's reals.
    s.AssocWidth = std::int32_t(std::lround(d.AssocWidth));
    // The settings keep colours as signed 32-bit integers; the casts give them the model's colour
    // type.
    s.AssocColor = platform::COLORREF(d.AssocColor);
    s.IdeaEdgeColor = platform::COLORREF(d.IdeaEdgeColor);
    // Rounded like the association width above: 2.5 gives 3, and 0.4 gives 0.
    s.IdeaEdgeWidth = std::int32_t(std::lround(d.IdeaEdgeWidth));
    s.IdeaBGFillColor = platform::COLORREF(d.IdeaBGFillColor);
    s.IdeaBGColor = platform::COLORREF(d.IdeaBGColor);
    s.IdeaFillStyle = d.IdeaFillStyle;
    s.IdeaShape = d.IdeaShape;
    s.HyperlinkWormhole = d.HyperlinkWormhole;
    s.TextNewIdeaTextFontFace = d.TextNewIdeaTextFontFace;
    s.TextNewIdeaTextSize = d.TextNewIdeaTextSize;
    s.TextNewIdeaTextFontColor = platform::COLORREF(d.TextNewIdeaTextFontColor);
    s.ResizableEdgeToEditTextTF = d.ResizableEdgeToEditTextTF;
    s.PercentagePullForward = d.PercentagePullForward;
    s.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = d.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF;
    return s;
}

// Changes the program's live settings, so the next Settings() carries the new shape.
void ProgramModelServices::setIdeaShape(std::int32_t canvasType) { m_controller.folders().Data().IdeaShape = canvasType; }

bool ProgramModelServices::RepairChapter(Chapter &chapter) { return m_controller.schedule().RepairChapter(chapter); }

bool ProgramModelServices::playAsync(const QString &path) { return m_player.playAsync(path); }

void ProgramModelServices::Stop() { m_player.Stop(); }

platform::CMetaDraw *ProgramModelServices::templateIdeaCanvas()
{
    return m_controller.flags().defaultIdeaCanvas();
}

QString ProgramModelServices::recordOrChooseWave() { return m_controller.runSoundRecorderWindow(); }

// The request's type must be one RequestDispatcher::Handles knows; the dispatcher refuses and logs
// others when it pops them, and the caller isn't told.
void ProgramModelServices::SendRequest(const QString &request) { m_controller.SendRequest(request); }

// The card rules ask from inside the dispatcher (a due card's offer) or from
// a window's handler; either way the run waits until that has returned.
void ProgramModelServices::processRequestsSoon() { m_controller.processRequestsSoon(); }

// The submode argument stays at its null default, so the card rules get the mode number alone,
// such as 2 for Testing.
int ProgramModelServices::Mode() const { return m_controller.GetMode(); }

std::uint32_t ProgramModelServices::TestTime() const { return m_controller.flags().TestTime(); }

bool ProgramModelServices::ForcedTesting() const { return m_controller.flags().ForcedTesting(); }

void ProgramModelServices::setForcedTesting(bool forced) { m_controller.flags().setForcedTesting(forced); }


platform::CMetaDraw *ProgramModelServices::defaultTemplateCardCanvas()
{
    return m_controller.flags().defaultCardCanvas();
}

// RequestDispatcher::ActivateCard reads this flag before offering a test; with false, it opens a
// due card without that offer.
void ProgramModelServices::setReviewBeforeOpeningDueCard(bool ask)
{
    m_controller.folders().Data().ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF = ask;
}

void ProgramModelServices::CountIdeaCreated() { m_controller.schedule().Timer().CountIdeaCreated(); }
void ProgramModelServices::uncountIdeaCreated() { m_controller.schedule().Timer().uncountIdeaCreated(); }

void ProgramModelServices::AddRevisedItems(int count) { m_controller.schedule().Timer().AddRevisedItems(count); }

// The three shifts form a ring: green to orange, orange to red, red to green. The schedule's timer
// does the counting.
void ProgramModelServices::ShiftGreenToOrange() { m_controller.schedule().Timer().ShiftGreenToOrange(); }

void ProgramModelServices::ShiftOrangeToRed() { m_controller.schedule().Timer().ShiftOrangeToRed(); }

void ProgramModelServices::ShiftRedToGreen() { m_controller.schedule().Timer().ShiftRedToGreen(); }
