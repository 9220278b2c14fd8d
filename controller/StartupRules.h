#pragma once
// The decisions of the study program's start-up, apart from the windows that
// act on them, so each can be checked on its own: what the command line
// asks for, which layout opens first, whether the exception log shows a
// recent error, the main window's title per mode and where the main window
// opens.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace startup {

// Start modes the main window acts on in its first ticks.
constexpr int kStartNone = 0;
constexpr int kStartTest = 1;        // "-C:Test": the latest layout, then a due test
constexpr int kStartPreferences = 2; // "-C:UserPreferences": the options sheet
constexpr int kStartNewChapter = 3;  // "-C:NewChapter": a new chapter

enum class CommandAction { Run, Install, Uninstall };

struct CommandLine
{
    CommandAction action = CommandAction::Run;
    QString tail; // what follows the program on the command line, or the layout to open
    int startMode = kStartNone;
};

// The command tail of the program's arguments (without the program itself):
// the arguments joined by blanks, with double quotes and blanks removed from
// both ends, so one quoted or unquoted path with blanks stays whole.
QString CommandTail(const QStringList &arguments);

// What the command tail asks for. "install" and "uninstall" (any case, blanks
// around) run the installer or uninstaller and no main window. Otherwise the
// first of "-C:Test", "-C:NewChapter" and "-C:UserPreferences" found anywhere
// in the tail (case-sensitive) sets the start mode; "-C:Test" replaces the
// tail by the latest layout in `programFolder`, the other two empty it.
CommandLine readCommandTail(const QString &tail, const QString &programFolder);

// The screen check: the program's pictures are drawn for this many dots per
// inch; another setting is pointed out once at start-up.
constexpr int kExpectedDpi = 96;
constexpr char kScreenCheckTitle[] = "Please alter display settings";
constexpr char kScreenCheckPage[] = "OtherResolutionSettings.asp";
// The question of the screen check for a screen of `dpi` dots per inch;
// nothing at kExpectedDpi. With `withPage` false (the maker's page cannot
// be reached) the text leaves out the webpage and asks nothing.
std::optional<QString> screenCheckText(int dpi, bool withPage);

// One named message to the copy of the program already running on the same
// program folder, with its text (empty for none).
struct HandOverMessage
{
    QString name;
    QString text;
    bool operator==(const HandOverMessage &) const = default;
};

// What a second copy of the program hands to the running one instead of
// starting: a due test, a new chapter or the options as its start switch
// asks, else the chapter or layout named on its command line (none: the
// running copy only comes forward).
QList<HandOverMessage> handOverMessages(const CommandLine &command);

// Layout choices of StartupLoadOption.
constexpr int kLayoutBlank = 0;   // the built-in layout
constexpr int kLayoutLatest = 1;  // the last open layout
constexpr int kLayoutLibrary = 2; // the Layout Library

// The first layout: the setting, a blank start when the learner accepted one
// after a recent error, then the command tail: a ".chp" in it gives the
// built-in layout, a ".qlx" the layout (the ".qlx" test wins when both match).
int chooseFirstLayout(int startupLoadOption, bool blankStartAccepted, const QString &tail);

// The time of the last complete record of the exception log
// ("<time>u%u</time>..."), read from the log's last bytes. Units are counted
// from the file's start (`tailOffset` is where `tail` begins in the file), so
// a torn last write cannot misalign the text. Nothing when no complete
// record is in the tail.
std::optional<std::uint32_t> lastLoggedErrorTime(QByteArrayView tail, qint64 tailOffset);
// The log bytes the check reads: at most this many from the end.
constexpr qint64 kLogTailBytes = 4096;
// True when the error at `logged` is less than 300 seconds before `now`
// (unsigned: a logged time in the future is not recent).
bool isRecentError(std::uint32_t now, std::uint32_t logged);

// The main window's title for a mode; nothing for a mode without one.
std::optional<QString> titleForMode(int mode);

// A window rectangle as the settings keep it: right and bottom exclusive.
struct WinRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const WinRect &, const WinRect &) = default;
};

// Clamps a saved main window rectangle to the desktop's rectangle `desktop`
// (left, top at 0): all zeros become the maximised size, a rectangle left of
// -50 or narrower than 200 the left half (likewise above and shorter), then it
// is cut to the desktop's size and moved inside it.
WinRect FitRectToDesktop(WinRect saved, const WinRect &desktop, int maximizedWidth, int maximizedHeight);

} // namespace startup
