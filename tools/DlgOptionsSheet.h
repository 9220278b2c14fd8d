#pragma once
// The options sheet: the learner's settings on four pages (General, Startup,
// Edit, Testing Options), run modally with OK and Cancel. Each page copies
// the settings into its controls when it is made (load) and back when the
// sheet closes with OK (store), in sheet order, after which the settings
// file is written. The interval table on the Testing Options page is the
// exception: every accepted edit of its list, and Reset, writes the table
// into the controller at once, so Cancel keeps those changes.
//
// Each control carries its number in its object name: "check1619",
// "edit1617", "radio1614", "list1564", "button1634"; the sheet's own buttons
// are "button1" (OK) and "button2" (Cancel).
#include "controller/ProgramJobs.h"
#include "tools/NumberField.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;
namespace platform {
class CTList;
}

// The interval list's cells: whole hours and the minutes left over.
namespace intervalcells {

constexpr std::int64_t kMinMinutes = 1;
constexpr std::int64_t kMaxMinutes = 10000000; // the largest default interval

struct Cells
{
    QString hours;
    QString minutes;
};
// 10000000 minutes shows as "166666" and "40".
Cells split(std::int32_t minutes);
// What each cell takes, by its column's heading.
extern const numberfield::Field kHoursCell, kMinutesCell;
// The minutes of two cells; nothing unless both are whole numbers >= 0 and
// the total lies in kMinMinutes..kMaxMinutes, so a slip never makes items
// fall due at once or overflows.
std::optional<std::int32_t> join(QStringView hours, QStringView minutes);
// Why two cells make no interval, naming the cell and its range; empty
// when they make one.
QString refusal(QStringView hours, QStringView minutes);

} // namespace intervalcells

// The pages, in sheet order. Made for one run of the sheet.
class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    // A text box that holds a whole-number setting: its control, the
    // settings key whose range (the settings file's) it takes, and the words
    // its refusal uses.
    struct NumberBox
    {
        int id;
        const char16_t *key;
        const char *unit;    // "minutes"
        const char *caption; // "Frequency of Auto Save"
    };
    // What every number box says of text that is no whole number.
    static const QString kNotAnInteger;
    // The range a box takes; the whole 32 bits for a key the settings file
    // does not know.
    static std::int64_t minimumOf(const NumberBox &box);
    static std::int64_t maximumOf(const NumberBox &box);
    // What a box says of a number outside its range: "Please enter a number
    // of minutes between 1 and 1440 for the Frequency of Auto Save."
    static QString rangeRefusal(const NumberBox &box);

    explicit OptionsPage(const ProgramJobs &jobs, QWidget *parent = nullptr);
    // Copies the settings into the controls.
    virtual void load() = 0;
    // True when the controls hold values the page can store; otherwise it has
    // said why in a box and put the focus on the control.
    virtual bool check() { return true; }
    // Copies the controls into the settings.
    virtual void store() = 0;

    // The page's check boxes and text boxes by number.
    QCheckBox *checkBox(int id) const { return m_checks.at(id); }
    QLineEdit *lineEdit(int id) const { return m_edits.at(id); }

protected:
    QCheckBox *addCheck(int id, const QString &caption);
    QLineEdit *addEdit(int id);
    // The number in the box when the box holds one its setting takes;
    // otherwise nothing, after the box that says why, with this page in
    // front and the focus on the text.
    std::optional<std::int64_t> checkedNumber(const NumberBox &box);
    // True when every box holds a number it takes; stops at the first that
    // does not, as checkedNumber.
    bool checkNumbers(std::initializer_list<NumberBox> boxes);
    // The number in a box that checkedNumber took.
    std::int64_t number(const NumberBox &box) const;

    ProgramJobs m_jobs;
    std::map<int, QCheckBox *> m_checks;
    std::map<int, QLineEdit *> m_edits;
};

class CPropGeneral final : public OptionsPage
{
    Q_OBJECT
public:
    enum : int { kAmericanDates = 1619 };
    explicit CPropGeneral(const ProgramJobs &jobs, QWidget *parent = nullptr);
    void load() override;
    void store() override;
};

class CPropStartup final : public OptionsPage
{
    Q_OBJECT
public:
    enum : int { kShowTips = 366, kSplash = 363, kKeepBlank = 1614, kLastLayout = 1615, kLibrary = 1616 };
    explicit CPropStartup(const ProgramJobs &jobs, QWidget *parent = nullptr);
    void load() override;
    void store() override;
    QAbstractButton *radio(int id) const;

private:
    QButtonGroup *m_startup;
};

class CPropEdit final : public OptionsPage
{
    Q_OBJECT
public:
    enum : int {
        kFastAssociation = 1617,
        kAutoJoin = 368,
        kInvisibleConnects = 365,
        kCheckAllLinks = 1616,
        kReviewOptions = 1629,
        kAutoSave = 1631,
        kReturnTriggers = 369,
        kResizableEdge = 370,
        kReviewOverdue = 1653,
        kChildWindows = 1004,
    };
    static const NumberBox kFastAssociationBox;
    static const NumberBox kAutoSaveBox;
    static const NumberBox kChildWindowsBox;
    static const QString kAutoSaveRange;

    explicit CPropEdit(const ProgramJobs &jobs, QWidget *parent = nullptr);
    void load() override;
    bool check() override;
    void store() override;
};

class CPropTime final : public OptionsPage
{
    Q_OBJECT
public:
    enum : int { kBreaks = 360, kPracticeAnswer = 1618, kIntervals = 1564, kResetIntervals = 1634, kExplain = 1632 };
    static const QString kExplainText;
    static const QString kCannotDelete;
    static const QString kIntervalRefused;

    static const NumberBox kBreaksBox;

    explicit CPropTime(const ProgramJobs &jobs, QWidget *parent = nullptr);
    // Takes the list into the interval table a last time.
    ~CPropTime() override;
    void load() override;
    bool check() override;
    void store() override;

    // The list from the interval table, and back (rows whose cells do not
    // read keep their entry).
    void FillIntervalTable();
    void ReadIntervalTable();
    void ResetDefaultIntervals();
    void Explain();
    platform::CTList &List() const { return *m_list; }
    QAbstractButton *button(int id) const;

private:
    void onKey(int virtualKey, int shiftState, bool &consumed);
    void onEditAccepting(int row, int column, const QString &text, bool &cancel);
    void onEditCommitted(int row);

    platform::CTList *m_list;
    std::map<int, QAbstractButton *> m_buttons;
};

class DlgOptionsSheet final : public QDialog
{
    Q_OBJECT
public:
    // The pages in sheet order.
    enum Page : int { kGeneral = 0, kStartup = 1, kEdit = 2, kTesting = 3 };

    // `controller` outlives the sheet; it opens on General, or on Testing
    // Options when `startOnGeneral` is false.
    DlgOptionsSheet(const ProgramJobs &jobs, bool startOnGeneral, QWidget *parent = nullptr);
    ~DlgOptionsSheet() override;

    // OK: every page checked, then stored in sheet order, then the settings
    // file written. A page that refuses its values keeps the sheet open.
    void accept() override;

    QTabWidget &Tabs() const { return *m_tabs; }
    OptionsPage &pageAt(int page) const;
    template<class T> T &Page() const;

private:
    ProgramJobs m_jobs;
    QTabWidget *m_tabs;
};

template<class T> T &DlgOptionsSheet::Page() const
{
    for (int i = kGeneral; i <= kTesting; ++i)
        if (auto *page = qobject_cast<T *>(&pageAt(i)))
            return *page;
    throw std::logic_error("no such options page");
}
