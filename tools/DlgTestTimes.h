#pragma once
// The two test-time dialogs. DlgOperationShiftTNextTests asks how to move the
// next tests of the associations selected in Results and Operations;
// DlgOptionsOpenCardDueTesting offers to test a due card now, to delay it or
// to go on without testing. Both only collect the choice; the callers apply it.
//
// Every box takes a whole number in its range (an empty time box counts 0);
// anything else is refused with a box that names it and its range, and the
// dialog stays open with that box focused. Totals are computed in 64 bits
// and must stay within the 32-bit clock: a shift or a date the clock cannot
// hold is refused too, rather than wrapping into a wrong time.
#include "model/CardServices.h"
#include "tools/NumberField.h"

#include <QDialog>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLineEdit;

// What the time boxes take: as much as the 32-bit clock holds, either way.
namespace testtimes {
extern const numberfield::Field kDays, kHours, kMinutes, kDayInMonth, kMonth, kYear;
} // namespace testtimes

// The seconds of days, hours and minutes (each a whole number its box
// takes), or nothing when one is not or the magnitude does not fit the
// 32-bit clock.
std::optional<std::int64_t> testTimeShiftSeconds(const QString &days, const QString &hours, const QString &minutes);

class DlgOperationShiftTNextTests : public QDialog
{
public:
    explicit DlgOperationShiftTNextTests(QWidget *parent = nullptr);

    // +1 forwards, -1 backwards, 0 an absolute time.
    std::int32_t direction = 0;
    std::uint32_t absoluteTime = 1;
    std::uint32_t shift = 1;

    QLineEdit *days, *hours, *mins, *dayInMonth, *month, *year;

    void onRelativeOk();
    void onAbsoluteOk();
    void onMarkNeverSeen();
};

class DlgOptionsOpenCardDueTesting : public QDialog
{
public:
    explicit DlgOptionsOpenCardDueTesting(QWidget *parent = nullptr);

    std::int32_t presetDays = 0, presetHours = 0, presetMinutes = 0;
    int result = DueCardChoice::Continue;
    std::uint32_t delay = 0;
    bool dontAskAgain = false;

    QLineEdit *days, *hours, *minutes;
    QCheckBox *askAgain;

    // Writes the presets into the edits (0 leaves an edit empty).
    void Preset();
    void onTestNow();
    void onDelay();
    void onContinue();
    void done(int code) override;
};

// The offer the card's open-time rule shows, on the real dialog, owned by
// the parent given, else by the active window.
class DueCardOfferDialog final : public DueCardOffer
{
public:
    explicit DueCardOfferDialog(QWidget *parent = nullptr) : m_parent(parent) {}
    DueCardChoice Ask(std::int32_t days, std::int32_t hours, std::int32_t minutes) override;

private:
    QWidget *m_parent;
};
